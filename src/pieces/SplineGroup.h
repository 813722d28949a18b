#pragma once
// The base of the turning and sliding track groups: what level building, piece parenting and
// the colours need to know of any group.
#include <string>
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
class BoardController;
class LevelRegistries;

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
    // The decal the group was set up with (empty for none); the authoring save writes it back.
    std::string _decal;

    // Bead links follow a moving group: every registered bead refreshes its links.
    void UpdateBeadLinkSplines();

    // A locked group's refusal shakes its tracks and the pieces on them. The board's waypoints
    // and a moving piece's landing are taken from the tracks as they stand, so the shake of
    // every group ends at rest when a move begins and when the board is rebuilt.
    static void StopShakes(LevelRegistries& ld);

    // What a bolted group's tracks and its octagon slot are painted in, by theme and lock.
    struct LockColors {
        engine::Color levelColor, whitePurple, brightPurple, darkPurple;
    };
    engine::Color LockColor(bool darkMode, const LockColors& colors) const {
        return LockColorFor(isUnlocked, darkMode, colors);
    }
    static engine::Color LockColorFor(bool unlocked, bool darkMode, const LockColors& colors) {
        if (darkMode) return unlocked ? colors.levelColor : colors.whitePurple;
        return unlocked ? colors.brightPurple : colors.darkPurple;
    }

  protected:
    // A press or drag start that the group accepts takes the board from play to dragging. A
    // group carries its pieces by their pivots, while a bump's nudge still under way holds a
    // body's place in the world: every nudge ends at its rest first, so that no body is left
    // off its cell when the group moves and the board is rebuilt.
    static void TakeBoard(BoardController& gm);

    // A piece that keeps the group where it is: one the group does not carry with a cell where
    // only the group's tracks pass (a wide piece half on the group, a chained bead that rides
    // another track), which a move would leave on no track; one it carries with a cell off its
    // tracks (a chain that rides the group with a bead beyond it), which a move would carry
    // off; or a bead of a chain the group carries only in part, or whose beads hang together
    // only along a track the group does not carry (round a static curve), which a move would
    // tear apart. None when the group is free to move.
    Piece* HeldBackBy() const;
    // Whether the beads of a chain stay neighbours when the group moves them all: one cell apart
    // along x or y, or along the group's own tracks.
    bool HangsTogetherOnMine(const std::vector<engine::Ref<Piece>>& chain) const;
    bool Carries(const Piece* p) const;
};
