#include "engine/platform/Window.h"

#include "engine/platform/GlLibraries.h"
#include "engine/platform/RunStats.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/log/Log.h"
#include "engine/platform/DrawableSize.h"
#include "engine/render/ForeignAllocations.h"

namespace engine {
namespace {

// Drivers SDL falls back to when there is no display at all.
bool IsDisplaylessDriver(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy";
}

// SDL reads these when the window and context are created, so they must be set before both. Asks
// for desktop core 3.3, or ES 3.0 when `gles` is true.
void SetContextAttributes(bool gles) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Multisampling, where used, happens in the renderer's own framebuffer; the window's stays
    // plain, so that a software renderer can draw into it directly.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

// How long after a request or a window event the size is read again each frame: window managers
// answer within a frame or two; a second is generous.
constexpr uint64_t kWatchMilliseconds = 1500;

// SDL sends the shown event from inside SDL_ShowWindow, once the display has mapped the window.
int MarkWindowShown(void* /*userdata*/, SDL_Event* event) {
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_SHOWN) {
        RunStats::Mark("window mapped");
    }
    // SDL ignores what an event watch returns, so the event is still queued as usual.
    return 0;
}

const char* const kNoDisplay = "no display found; run with --headless or --offscreen";

// The size asked for, shrunk to the display's usable area, keeping its shape, where the settings
// ask a window to fit it.
Resolution SizeToOpen(const WindowSettings& settings) {
    const Resolution size{settings.width, settings.height};
    SDL_Rect usable{};
    if (settings.fitToDisplay && !settings.fullScreen &&
        SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        return ShrunkToFit(size, {usable.w, usable.h});
    }
    return size;
}

}  // namespace

std::shared_ptr<Window> Window::Open(const WindowSettings& settings, std::string& error) {
    if (settings.backend == PlatformBackend::Headless) {
        error = "a headless run has no window";
        return nullptr;
    }
    bool offscreen = settings.backend == PlatformBackend::Offscreen;
#if defined(__linux__)
    // Probing for a display without one makes the Wayland library print noise of its own.
    if (!offscreen && std::getenv("DISPLAY") == nullptr &&
        std::getenv("WAYLAND_DISPLAY") == nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr) {
        error = kNoDisplay;
        return nullptr;
    }
#endif
    // Loads beside the display's start, which needs none of it.
    GlLibraryPreload glLibraries(offscreen);
    std::shared_ptr<Window> w(new Window());
    if (!w->StartVideo(offscreen, error)) return nullptr;
    const Resolution size = SizeToOpen(settings);
    glLibraries.Wait();
    if (!w->CreateContext(settings, size, error)) return nullptr;
    w->ShowWithFirstFrame(settings);
    if (!w->CreateRenderer(settings, error)) return nullptr;
    Screen::SetDriver(w.get());
    w->drivesScreen_ = true;
    w->ReportSize();
    w->WatchSize();
    return w;
}

bool Window::StartVideo(bool offscreen, std::string& error) {
    if (offscreen) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    } else {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    int started = 0;
    {
        ForeignAllocations foreign;
        started = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    if (started != 0) {
        error = offscreen ? fmt::format("cannot start offscreen video: {0}", SDL_GetError())
                          : fmt::format(
                                "no display found ({0}); run with --headless or "
                                "--offscreen",
                                SDL_GetError());
        return false;
    }
    videoInitialised_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    videoDriver_ = driver != nullptr ? driver : "";
    // With no display SDL quietly picks its offscreen driver, and the game would run unseen.
    if (!offscreen && IsDisplaylessDriver(videoDriver_)) {
        error = kNoDisplay;
        return false;
    }
    return true;
}

bool Window::CreateContext(const WindowSettings& settings, Resolution size, std::string& error) {
    // Shown once its context exists, so that it is never on screen empty.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    if (settings.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    for (bool gles : {false, true}) {
        ForeignAllocations foreign;
        SetContextAttributes(gles);
        window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, size.width, size.height, flags);
        if (window_ == nullptr) continue;
        RunStats::Mark("window");
        context_ = SDL_GL_CreateContext(window_);
        if (context_ != nullptr) {
            gles_ = gles;
            break;
        }
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (context_ == nullptr) {
        error = fmt::format("cannot create an OpenGL 3.3 or ES 3.0 context: {0}", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    SetVSync(settings.vsync);
    RunStats::Mark("context");
    return true;
}

void Window::ShowWithFirstFrame(const WindowSettings& settings) {
    // One clear and swap, right after the mapping: a second one paid while the window was still
    // hidden would make the colour come later from the spawn, for the few milliseconds it saves
    // between the mapping and the colour.
    if (RunStats::Enabled()) SDL_AddEventWatch(MarkWindowShown, nullptr);
    SDL_ShowWindow(window_);
    if (RunStats::Enabled()) SDL_DelEventWatch(MarkWindowShown, nullptr);
    if (settings.firstFrameColor) {
        PresentColor(*settings.firstFrameColor);
        RunStats::Mark("first frame");
    }
}

bool Window::CreateRenderer(const WindowSettings& settings, std::string& error) {
    gl_ = GlRenderer::Create(gles_, settings.multisampling);
    if (!gl_) {
        error = "the OpenGL context cannot run the renderer";
        return false;
    }
    RunStats::Mark("renderer");
    Log::Info("Video: {0}, {1} ({2}), {3}", videoDriver_,
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              gl_->Multisampled() ? "multisampled" : "drawn straight into the window");
    return true;
}

Window::~Window() {
    if (drivesScreen_) Screen::SetDriver(nullptr);
    // The renderer frees its GL objects in reset, which needs their context current and still
    // alive; hence the renderer goes first, then the context, the window and the video subsystem.
    if (context_ != nullptr) SDL_GL_MakeCurrent(window_, context_);
    gl_.reset();
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    ForeignAllocations foreign;
    if (videoInitialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::DrawableSize(int& width, int& height) const {
    if (QueryDrawableSize(videoDriver_, width, height)) return;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    if (width <= 0 || height <= 0) SDL_GetWindowSize(window_, &width, &height);
}

bool Window::ReportSize() {
    int w = 0;
    int h = 0;
    DrawableSize(w, h);
    // Full screen is what the window is, not what was asked: SDL keeps its full-screen flag when
    // no window manager carried the request out, and the window then does not fill the display.
    bool fullScreen = false;
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_Rect bounds{};
        int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
        fullScreen = SDL_GetDisplayBounds(display, &bounds) == 0 && bounds.w == w && bounds.h == h;
    }
    bool changed =
        w != drawableWidth_ || h != drawableHeight_ || fullScreen != Screen::FullScreen();
    drawableWidth_ = w;
    drawableHeight_ = h;
    Screen::ReportSize(w, h);
    Screen::ReportFullScreen(fullScreen);
    return changed;
}

void Window::WatchSize() {
    watchUntil_ = SDL_GetTicks64() + kWatchMilliseconds;
}

bool Window::FollowSize() {
    if (SDL_GetTicks64() >= watchUntil_) return false;
    return ReportSize();
}

void Window::Render(const DrawFrame& frame) {
    gl_->Render(frame);
}

void Window::RenderPart(const DrawFrame& frame, const ClipRect& damage) {
    gl_->RenderPart(frame, damage);
}

void Window::Present() {
    gl_->BlitToWindow(drawableWidth_, drawableHeight_);
    ForeignAllocations foreign;
    SDL_GL_SwapWindow(window_);
    RunStats::Mark("first frame");
    RunStats::Mark("first drawn frame");
}

void Window::PresentColor(const Color& color) {
    int w = 0;
    int h = 0;
    DrawableSize(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(color.x, color.y, color.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ForeignAllocations foreign;
    SDL_GL_SwapWindow(window_);
}

bool Window::ReadPixels(PixelImage& out) {
    // The window's own framebuffer is read only when the renderer cannot supply the pixels.
    return gl_->ReadPixels(out) || ReadWindowPixels(out);
}

bool Window::ReadWindowPixels(PixelImage& out) {
    int w = drawableWidth_;
    int h = drawableHeight_;
    if (w <= 0 || h <= 0) return false;
    // Earlier errors are not this read's; a lost context would report one for ever.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    PixelImage read;
    GlRenderer::ReadBoundPixels(w, h, read);
    if (glGetError() != GL_NO_ERROR) return false;
    out = std::move(read);
    return true;
}

void Window::ApplyResolution(int width, int height, bool fullScreen) {
    if (fullScreen) {
        SDL_SetWindowSize(window_, width, height);
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowSize(window_, width, height);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    // What the window has now, which may still be the old size: the platform answers in its own
    // time, and the answer is read as it comes.
    ReportSize();
    WatchSize();
}

std::vector<Resolution> Window::AvailableResolutions() const {
    std::vector<Resolution> out;
    // A failed lookup gives a negative index, which becomes display 0. A failed mode count is
    // negative too, so the loop is skipped and the current size is returned.
    int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
        Resolution r{mode.w, mode.h};
        // SDL lists a mode once per refresh rate and pixel format, so 1920x1080 at 60 and 144 Hz
        // is kept once. The first is kept, which preserves SDL's largest-first order.
        if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
    }
    if (out.empty()) out.push_back({Screen::Width(), Screen::Height()});
    return out;
}

// Acts on the current context, so it must follow SDL_GL_MakeCurrent. A refusal is logged and
// otherwise ignored.
void Window::SetVSync(bool on) {
    // Not every driver can change it (Xvfb cannot); the frame limiter paces frames anyway.
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) {
        Log::Info("Cannot set vertical sync {0}: {1}", on ? "on" : "off", SDL_GetError());
    }
}

bool Window::HandleEvent(const SDL_Event& event) {
    if (event.type != SDL_WINDOWEVENT || event.window.windowID != SDL_GetWindowID(window_)) {
        return false;
    }
    // SDL's own size in a window event can differ from the window's (see DrawableSize.h):
    // every window event is a reason to read the size again, now and for a while.
    bool changed = ReportSize();
    WatchSize();
    switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            return true;
        default:
            return changed;
    }
}

}  // namespace engine
