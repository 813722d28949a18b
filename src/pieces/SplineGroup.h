#pragma once
// The base of the turning and sliding track groups: what level building, piece parenting and
// the colours need to know of any group.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/render/Color.h"
#include "track/Enums.h"

namespace engine {
class Animator;
}
class SplineObject;
class Piece;

class SplineGroup : public engine::Component {
  public:
    SplineGroupType splineGroupType = SplineGroupType::none;
    glm::vec2 size{0.0f};
    int pivotIndex = 0;
    engine::Ref<engine::Animator> animator;
    std::vector<engine::Ref<SplineObject>> splines;
    std::vector<engine::Ref<Piece>> registeredPieces;
    std::vector<engine::Ref<Piece>> previousRegisteredPieces;
    bool isUnlocked = false;
    bool halfStep = false;

    // Bead links follow a moving group: every registered bead refreshes its links.
    void UpdateBeadLinkSplines();

    // What a bolted group's tracks and its octagon slot are painted in, by theme and lock.
    struct LockColors {
        engine::Color levelColor, whitePurple, brightPurple, darkPurple;
    };
    engine::Color LockColor(bool darkMode, const LockColors& colors) const {
        if (darkMode) return isUnlocked ? colors.levelColor : colors.whitePurple;
        return isUnlocked ? colors.brightPurple : colors.darkPurple;
    }
};
