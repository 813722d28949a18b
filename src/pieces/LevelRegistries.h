#pragma once
// The level designer's registries of the current level, as the pieces add to and read them: the
// bead chains and links they make, the locators of a chain search, the group parents their
// objects join, the board-state label, the track materials a bolt paints and the palettes. The
// rules lie below the designer and never include it; LevelDesigner implements this over its
// own fields, and a piece holds it through its `levelDesigner` field.
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "track/ColorSet.h"
#include "track/Level.h"

namespace engine {
class Material;
class Text;
}  // namespace engine
class BeadLinkSpline;
class Piece;
class RotatableSplineGroup;
class SlidingSplineGroup;

class LevelRegistries : public engine::Component {
  public:
    using Chain = std::shared_ptr<std::vector<engine::Ref<Piece>>>;

    // The level's pieces, its ring's object and its groups, as level building made them.
    virtual const std::vector<engine::Ref<Piece>>& CurrentPieces() const = 0;
    virtual engine::Object* CurrentRing() const = 0;
    virtual const std::vector<engine::Ref<RotatableSplineGroup>>& CurrentRotationPivots() const = 0;
    virtual const std::vector<engine::Ref<SlidingSplineGroup>>& CurrentSlideablePivots() const = 0;
    virtual std::vector<Chain>& BeadChains() = 0;
    virtual std::vector<engine::Ref<BeadLinkSpline>>& BeadLinks() = 0;
    virtual std::vector<engine::Ref<engine::Object>>& Locators() = 0;
    virtual engine::Object* PiecesGroup() const = 0;
    virtual engine::Object* BeadLinksGroup() const = 0;
    virtual engine::Text* BoardStateText() const = 0;
    virtual const std::shared_ptr<const World>& BonusWorld() const = 0;
    // The level's palettes; null before the content is handed over.
    virtual const std::shared_ptr<const std::vector<ColorSet>>& ColorSets() const = 0;
    virtual const std::shared_ptr<engine::Material>& SplineMaterial() const = 0;
    virtual const std::shared_ptr<engine::Material>& MovingSplineMaterial() const = 0;
};
