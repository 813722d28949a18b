#pragma once
#include <glm/glm.hpp>

namespace engine {

// Linear RGBA in 0..1, as palettes store them.
using Color = glm::vec4;

inline Color WithAlpha(Color c, float alpha) {
    c.w = alpha;
    return c;
}

}  // namespace engine
