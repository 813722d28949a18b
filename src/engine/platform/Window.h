#pragma once
// The SDL window with its GL context, as a render back end and the screen's driver. Real
// windows need a display; offscreen ones use SDL's offscreen video driver (real GL, nothing on
// any display), which is where screenshots and pixel tests come from.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Screen.h"
#include "engine/render/Color.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/RenderBackend.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

enum class PlatformBackend { Real, Offscreen, Headless };

struct WindowSettings {
    PlatformBackend backend = PlatformBackend::Real;
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
    bool fullScreen = false;
    // A window larger than the display's usable area is shrunk to fit it, keeping its shape.
    bool fitToDisplay = false;
    bool vsync = false;
    // The application gives the product's title (engine/core/Product.h).
    std::string title;
    Multisampling multisampling = Multisampling::ByRenderer;
    // Shown the moment the GL context exists, before the renderer is built: a cleared frame
    // needs no shader, so the window never sits empty while the first real draw is prepared.
    std::optional<Color> firstFrameColor;
};

class Window final : public RenderBackend, public ScreenDriver {
  public:
    // Null, with the reason in `error`, when there is no display (for a real window) or no GL.
    static std::shared_ptr<Window> Open(const WindowSettings& settings, std::string& error);
    // A window with no display at all, of that size: screenshots, pixel tests and tools.
    static std::shared_ptr<Window> OpenOffscreen(
        int width, int height, std::string& error,
        Multisampling multisampling = Multisampling::ByRenderer) {
        WindowSettings settings;
        settings.backend = PlatformBackend::Offscreen;
        settings.width = width;
        settings.height = height;
        settings.multisampling = multisampling;
        return Open(settings, error);
    }
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void Render(const DrawFrame& frame) override;
    bool KeepsLastFrame() const override { return gl_->KeepsLastFrame(); }
    void RenderPart(const DrawFrame& frame, const ClipRect& damage) override;
    void Present() override;
    // The last rendered frame, or, before the renderer has drawn one, what the window shows.
    bool ReadPixels(PixelImage& out) override;

    // Asks for the size and mode; the size that results is reported once the window has it.
    void ApplyResolution(int width, int height, bool fullScreen) override;
    std::vector<Resolution> AvailableResolutions() const override;

    void SetVSync(bool on);
    // Window events: true when what is on screen was lost and must be drawn again.
    bool HandleEvent(const SDL_Event& event) override;
    // Called each frame: for a while after a request or a window event, reads the window's size
    // again, because a window manager may carry a change out later without an event that says
    // so. True when the size or mode changed (what is on screen must be drawn again).
    bool FollowSize();
    bool IsGles() const { return gles_; }
    bool Multisampled() const { return gl_->Multisampled(); }

  private:
    Window() = default;
    // The steps of Open, in the order it takes them; each false, with the reason in `error`, when
    // the window cannot go on.
    bool StartVideo(bool offscreen, std::string& error);
    // The window, hidden, with a GL 3.3 context or else an ES 3.0 one, made current.
    bool CreateContext(const WindowSettings& settings, Resolution size, std::string& error);
    void ShowWithFirstFrame(const WindowSettings& settings);
    bool CreateRenderer(const WindowSettings& settings, std::string& error);
    // The size of what GL draws into, as the window system has it.
    void DrawableSize(int& width, int& height) const;
    // Reports the drawable size and whether the window really fills its display; true when
    // either changed.
    bool ReportSize();
    void WatchSize();
    void PresentColor(const Color& color);
    bool ReadWindowPixels(PixelImage& out);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<GlRenderer> gl_;
    bool gles_ = false;
    bool videoInitialised_ = false;
    bool drivesScreen_ = false;
    std::string videoDriver_;
    int drawableWidth_ = 0;
    int drawableHeight_ = 0;
    // SDL ticks (ms) until which FollowSize reads the size again.
    uint64_t watchUntil_ = 0;
};

}  // namespace engine
