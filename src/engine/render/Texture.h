#pragma once
// Pixel data the renderer uploads when it first draws with it and again after each change.
// One channel (coverage, as a glyph atlas stores it): drawn colour alpha times the texel. The
// first row is v = 0. The renderer samples it through mip levels, so a glyph drawn smaller than
// it was rasterised stays smooth instead of dropping strokes.
#include <cstdint>
#include <vector>

namespace engine {

struct Texture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height bytes
    // Bumped on every change, so the renderer knows when to upload again.
    uint64_t version = 0;

    void Resize(int w, int h) {
        width = w;
        height = h;
        pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        ++version;
    }
    void MarkChanged() { ++version; }
};

}  // namespace engine
