#pragma once
// Rasterises draw frames with OpenGL 3.3 core or OpenGL ES 3.0 (shaders keep to the common
// subset). Where the GPU multisamples, into its own 4x multisampled framebuffer, resolved into a
// single-sample one that screenshots read and the window is shown from; where GL is software,
// straight into the window's own framebuffer, with the shapes' and tubes' fringes as the only
// antialiasing. Needs a current GL context for its whole life.
#include <memory>
#include <string_view>

#include "engine/render/DrawList.h"
#include "engine/render/RenderBackend.h"

namespace engine {

enum class Multisampling {
    ByRenderer,  // on, unless GL is software (see GlRenderer::MultisamplesOn)
    Off,
    On,
};

class GlRenderer {
  public:
    // Null (with the reason logged) when the context cannot run the renderer.
    static std::unique_ptr<GlRenderer> Create(
        bool gles, Multisampling multisampling = Multisampling::ByRenderer);
    // Whether a context whose GL_RENDERER string is this multisamples by default: not on Mesa's
    // software rasterisers, where every sample is paid for on the CPU and the extra pipeline
    // variants cost the first frame a fifth of a second.
    static bool MultisamplesOn(std::string_view rendererName);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Width of the antialiasing fringe of shape edges, in pixels.
    static constexpr float kFringePixels = 1.0f;
    static constexpr int kSamples = 4;

    void Render(const DrawFrame& frame);
    // Whether the frame last rendered is still in the target: always in the renderer's own
    // multisampled one; in the window's, where a software rasteriser keeps its back buffer
    // through a swap.
    bool KeepsLastFrame() const;
    // Draws only the pixels inside `damage` anew, over the last frame rendered (see
    // RenderBackend::RenderPart); a whole frame when there is none to draw over.
    void RenderPart(const DrawFrame& frame, const ClipRect& damage);
    // Copies the resolved frame onto the window's framebuffer (of the given size).
    void BlitToWindow(int windowWidth, int windowHeight);
    bool ReadPixels(PixelImage& out);
    // Reads the bound read framebuffer's bottom-left width x height into out, top row first.
    static void ReadBoundPixels(int width, int height, PixelImage& out);
    bool Multisampled() const;

  private:
    struct Impl;
    void RenderFrame(const DrawFrame& frame, const ClipRect* damage);
    explicit GlRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
