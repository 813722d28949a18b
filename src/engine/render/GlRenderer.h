#pragma once
// Rasterises draw frames with OpenGL 3.3 core or OpenGL ES 3.0 (shaders keep to the common
// subset) into its own 4x multisampled framebuffer, resolved into a single-sample one that
// screenshots read and the window is shown from. Needs a current GL context for its whole life.
#include <memory>

#include "engine/render/DrawList.h"
#include "engine/render/RenderBackend.h"

namespace engine {

class GlRenderer {
  public:
    // Null (with the reason logged) when the context cannot run the renderer.
    static std::unique_ptr<GlRenderer> Create(bool gles);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Width of the antialiasing fringe of shape edges, in pixels.
    static constexpr float kFringePixels = 1.0f;
    static constexpr int kSamples = 4;

    void Render(const DrawFrame& frame);
    // Copies the resolved frame onto the window's framebuffer (of the given size).
    void BlitToWindow(int windowWidth, int windowHeight);
    bool ReadPixels(PixelImage& out);

  private:
    struct Impl;
    explicit GlRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
