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
    // Shows the last rendered frame.
    virtual void Present() = 0;
    // The last rendered frame, resolved; false when there are no pixels to read.
    virtual bool ReadPixels(PixelImage& out) = 0;
};

}  // namespace engine
