#pragma once
// Contrast read off a drawn frame the way a reader of the screen meets it: the relative luminance
// of sRGB pixels, the ratio (L1 + 0.05) / (L2 + 0.05) between two of them (1 to 21; 3 is the
// usual floor for large text and for the parts of a graphic that make it out), and the contrast
// of what is drawn in a box against the backdrop it is drawn on.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/RenderBackend.h"

namespace pixels {

// A box of the image in pixel rows and columns, top left origin, ends excluded.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    int Area() const { return Empty() ? 0 : (x1 - x0) * (y1 - y0); }
};

inline double Channel(int byte) {
    double c = byte / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double Luminance(glm::ivec3 rgb) {
    return 0.2126 * Channel(rgb.x) + 0.7152 * Channel(rgb.y) + 0.0722 * Channel(rgb.z);
}

inline double Contrast(glm::ivec3 a, glm::ivec3 b) {
    double la = Luminance(a);
    double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline glm::ivec3 At(const engine::PixelImage& image, int x, int y) {
    size_t at = (static_cast<size_t>(y) * static_cast<size_t>(image.width) + x) * 4;
    return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2]};
}

inline Box Clipped(const engine::PixelImage& image, Box b) {
    return {std::max(b.x0, 0), std::max(b.y0, 0), std::min(b.x1, image.width),
            std::min(b.y1, image.height)};
}

// The colour most pixels of the box have: the backdrop of a mark drawn on a flat surface.
inline glm::ivec3 Backdrop(const engine::PixelImage& image, Box b) {
    b = Clipped(image, b);
    std::map<int, int> counts;
    for (int y = b.y0; y < b.y1; ++y) {
        for (int x = b.x0; x < b.x1; ++x) {
            glm::ivec3 c = At(image, x, y);
            ++counts[(c.x << 16) | (c.y << 8) | c.z];
        }
    }
    int best = 0;
    int key = 0;
    for (const auto& [k, n] : counts) {
        if (n > best) best = n, key = k;
    }
    return {(key >> 16) & 0xff, (key >> 8) & 0xff, key & 0xff};
}

// The contrast against the backdrop that a mark in the box reaches over a solid part of it, not
// only along an antialiased edge: the contrast at least `share` of the box's pixels (and never
// fewer than eight) stand from the backdrop.
inline double MarkContrast(const engine::PixelImage& image, Box b, glm::ivec3 backdrop,
                           double share = 0.005) {
    b = Clipped(image, b);
    std::vector<double> contrasts;
    for (int y = b.y0; y < b.y1; ++y) {
        for (int x = b.x0; x < b.x1; ++x) contrasts.push_back(Contrast(At(image, x, y), backdrop));
    }
    if (contrasts.empty()) return 1.0;
    size_t n = std::max<size_t>(8, static_cast<size_t>(share * b.Area()));
    n = std::min(n, contrasts.size());
    std::nth_element(contrasts.begin(), contrasts.begin() + static_cast<std::ptrdiff_t>(n - 1),
                     contrasts.end(), std::greater<>());
    return contrasts[n - 1];
}

}  // namespace pixels
