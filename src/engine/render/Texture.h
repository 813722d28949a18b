#pragma once
// Pixel data the renderer uploads when it first draws with it and again after each change.
// One channel (coverage, as a glyph atlas stores it): drawn colour alpha times the texel. The
// first row is v = 0. The renderer samples it through mip levels, so a glyph drawn smaller than
// it was rasterised stays smooth instead of dropping strokes.
//
// A texture that can make its pixels again (a glyph page, from the glyphs it holds) need not keep
// them between uploads: it gives them on request and lets them go once a renderer has them.
#include <cstdint>
#include <vector>

namespace engine {

struct Texture {
    Texture() = default;
    Texture(const Texture&) = default;
    Texture& operator=(const Texture&) = default;
    virtual ~Texture() = default;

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

    // The width * height bytes to upload now, or null when there are none (the renderer then
    // draws with plain white).
    virtual const uint8_t* PixelsToUpload() const {
        bool whole = width > 0 && height > 0 &&
                     pixels.size() >= static_cast<size_t>(width) * static_cast<size_t>(height);
        return whole ? pixels.data() : nullptr;
    }
    // Told once a renderer has uploaded the pixels PixelsToUpload gave.
    virtual void Uploaded() const {}
};

}  // namespace engine
