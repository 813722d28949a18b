/*
 * Defines the colour type and converts it to and from hue, saturation and value. Both directions
 * work in sixths of the hue circle: red sits at 0, green at 2 and blue at 4.
 */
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

namespace engine {

// Hue, saturation and value, each 0..1 (hue 0 and 1 are both red).
struct Hsv {
    float h = 0.0f, s = 0.0f, v = 0.0f;
};

inline Hsv RgbToHsv(Color c) {
    float maxC = glm::max(c.x, glm::max(c.y, c.z));
    float minC = glm::min(c.x, glm::min(c.y, c.z));
    float delta = maxC - minC;
    Hsv out;
    out.v = maxC;
    out.s = maxC > 0.0f ? delta / maxC : 0.0f;
    // Greys have no hue, and the divisions by delta below need it above zero.
    if (delta <= 0.0f) return out;
    float h = 0.0f;
    if (maxC == c.x) {
        h = (c.y - c.z) / delta;
        // Hues between magenta and red come out negative: (1, 0, 0.5) gives -0.5, wrapped to 5.5.
        if (h < 0.0f) h += 6.0f;
    } else if (maxC == c.y) {
        h = (c.z - c.x) / delta + 2.0f;
    } else {
        h = (c.x - c.y) / delta + 4.0f;
    }
    out.h = h / 6.0f;
    return out;
}

// Opaque; the caller keeps its own alpha.
inline Color HsvToRgb(Hsv hsv) {
    float h = (hsv.h - glm::floor(hsv.h)) * 6.0f;
    // A tiny negative hue can round up to a full 6 above; the modulo brings it back to sector 0,
    // red.
    int sector = static_cast<int>(h) % 6;
    float f = h - glm::floor(h);
    float v = hsv.v, s = hsv.s;
    float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
    switch (sector) {
        case 0:
            return {v, t, p, 1.0f};
        case 1:
            return {q, v, p, 1.0f};
        case 2:
            return {p, v, t, 1.0f};
        case 3:
            return {p, q, v, 1.0f};
        case 4:
            return {t, p, v, 1.0f};
        default:
            return {v, p, q, 1.0f};
    }
}

}  // namespace engine
