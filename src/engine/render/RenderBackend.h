#pragma once
// Where frames go: a GL window (real or offscreen) or nowhere at all when headless.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"

namespace engine {

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom
};

// Writes the image as an opaque PNG; false (and a logged error) when it cannot.
bool WritePng(const PixelImage& image, const std::string& path);

class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    // Rasterises the frame into the back end's target (multisampled where that is cheap).
    virtual void Render(const DrawFrame& frame) = 0;
    // Whether the back end still holds the last frame it rendered, so that a frame can be drawn
    // over it in part.
    virtual bool KeepsLastFrame() const { return false; }
    // Rasterises only the pixels inside `damage` (from the bottom left) of the frame, over the
    // last frame rendered: where it holds the same pixels as this one outside `damage`, the
    // result equals Render(frame). Back ends that do not keep their frame draw it whole.
    virtual void RenderPart(const DrawFrame& frame, const ClipRect& damage) {
        (void)damage;
        Render(frame);
    }
    // Shows the last rendered frame.
    virtual void Present() = 0;
    // The last rendered frame, resolved; false when there are no pixels to read.
    virtual bool ReadPixels(PixelImage& out) = 0;
};

}  // namespace engine
