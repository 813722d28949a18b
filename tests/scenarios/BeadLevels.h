#pragma once
// The bits of the small bead levels the chain scenarios build: straight tracks and plain beads.
#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

namespace bead_levels {

inline nlohmann::json Track(glm::vec2 from, glm::vec2 to) {
    return {{"knots", {{{"position", {from.x, from.y, 0}}}, {{"position", {to.x, to.y, 0}}}}},
            {"splineType", "Straight"}};
}

inline nlohmann::json Bead(glm::vec2 at) {
    return {{"loc", {at.x, at.y, -0.08f}},
            {"size", {1, 1}},
            {"pieceType", "bead"},
            {"pieceShape", "circle"}};
}

}  // namespace bead_levels
