/*
 * Turns a command line into a running game: it parses the options, takes the save folder's
 * instance lock, opens a window or goes without one, builds the runtime with its services, and
 * loops over events, frames and waits until a quit or the frame limit. Main is the whole path, and
 * its order matters: Start must succeed before the boot callback or Run has a runtime to use. The
 * static setters only store wishes in one process-wide record, which Start reads when it opens the
 * window and Run reads again as it loops.
 */
#include "engine/platform/Application.h"

#include "engine/core/Random.h"

#include <SDL.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <thread>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundBankWorker.h"
#include "engine/core/Product.h"
#include "engine/input/Input.h"
#include "engine/input/PointerEvents.h"
#include "engine/log/Log.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/InstanceLock.h"
#include "engine/platform/QuitSignals.h"
#include "engine/render/RenderSystem.h"
#include "engine/store/DataFolder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRenderBridge.h"

namespace engine {
namespace {

// Kept outside Application so that the static setters work before any instance exists. The values
// also outlive an instance, so a second Application in the same process starts with what was last
// set.
struct Settings {
    int targetFrameRate = -1;
    bool vsync = false;
    std::optional<Color> firstFrameColor;
};

// A function-local static is built at the first call, so a setter may be called at any time, even
// while other globals are being initialised.
Settings& Global() {
    static Settings settings;
    return settings;
}

// A driver named in the environment is a deliberate choice, not a missing display.
PlatformBackend BackendInForce(const ApplicationOptions& options) {
    // Only a Real request can change: with SDL_VIDEODRIVER=offscreen it becomes Offscreen, while a
    // Headless request stays Headless whatever the variable holds. Any other driver name leaves
    // Real in force.
    const char* envDriver = std::getenv("SDL_VIDEODRIVER");
    if (options.backend == PlatformBackend::Real && envDriver != nullptr &&
        std::strcmp(envDriver, "offscreen") == 0) {
        return PlatformBackend::Offscreen;
    }
    return options.backend;
}

// The name the program's messages start with.
const char* ProgramName(const ApplicationOptions& options) {
    // The pointer may point into options, so use it while they live and before they are moved
    // from.
    return options.programName.empty() ? CurrentProduct().command.c_str()
                                       : options.programName.c_str();
}

// The whole text must be a number: "12" gives 12, while "12x" stops at the x and fails, as do an
// empty text and a leading space or plus. A minus sign is accepted, so callers check the range
// themselves. After a failure out may still have been written.
bool ParseInt(std::string_view text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

// This text is written by hand, so an option added to ParseApplicationOptions needs its line here
// too.
std::string ApplicationUsage() {
    return "Usage: " + CurrentProduct().command +
           " [options]\n"
           "\n"
           "  --help             show this text and exit\n"
           "  --headless         run without drawing or sound devices (for tests and servers)\n"
           "  --offscreen        draw with real GL into an offscreen buffer, no display needed\n"
           "  --frames N         quit after N frames\n"
           "  --screenshot FILE  write the last frame to FILE as PNG (not with --headless)\n"
           "  --size WxH         the window's size in pixels (unless given: as the game\n"
           "                     chooses, else 540x960)\n"
           "  --stats            log start-up phases, then frame times and CPU once a second\n";
}

// On false, error holds the reason and out may be partly filled: "--frames 12 --bogus" fails with
// frames already 12. A repeated option takes its last value.
bool ParseApplicationOptions(int argc, const char* const* argv, ApplicationOptions& out,
                             std::string& error) {
    // Done before any option is read, so that error messages can already name the program:
    // "/usr/bin/game" gives "game".
    if (argc > 0 && argv[0] != nullptr) {
        std::string_view path = argv[0];
        size_t slash = path.find_last_of('/');
        out.programName =
            std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
    }
    bool headless = false;
    bool offscreen = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Takes the next argument as the option's value. i is captured by reference, so advancing
        // it here also makes the loop step over the value.
        auto value = [&](std::string_view& v) {
            if (i + 1 >= argc) {
                error = fmt::format("{0} needs a value", arg);
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string_view v;
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a bad option further along still makes the whole
            // command line fail.
            out.help = true;
        } else if (arg == "--stats") {
            out.stats = true;
        } else if (arg == "--headless") {
            headless = true;
        } else if (arg == "--offscreen") {
            offscreen = true;
        } else if (arg == "--frames") {
            if (!value(v)) return false;
            if (!ParseInt(v, out.frames) || out.frames < 0) {
                error = fmt::format("--frames needs a whole number of frames, not \"{0}\"", v);
                return false;
            }
        } else if (arg == "--screenshot") {
            if (!value(v)) return false;
            out.screenshotPath = std::string(v);
        } else if (arg == "--size") {
            if (!value(v)) return false;
            size_t x = v.find('x');
            int w = 0;
            int h = 0;
            // "540x960" splits at index 3 into 540 and 960. "540x960x2" fails because "960x2" is
            // not a whole number. The missing-x test has to come first, since the two substr calls
            // rely on a valid index.
            if (x == std::string_view::npos || !ParseInt(v.substr(0, x), w) ||
                !ParseInt(v.substr(x + 1), h) || w <= 0 || h <= 0) {
                error = fmt::format("--size needs WIDTHxHEIGHT in pixels, not \"{0}\"", v);
                return false;
            }
            out.width = w;
            out.height = h;
            out.sizeGiven = true;
        } else {
            error = fmt::format("unknown option \"{0}\"", arg);
            return false;
        }
    }
    // The combinations are checked after the loop, so the order in which the options were given
    // makes no difference.
    if (headless && offscreen) {
        error = "choose one of --headless and --offscreen";
        return false;
    }
    if (headless) out.backend = PlatformBackend::Headless;
    if (offscreen) out.backend = PlatformBackend::Offscreen;
    // Tests the resulting backend rather than the flag, so it also holds when the caller passed in
    // options already set to Headless.
    if (!out.screenshotPath.empty() && out.backend == PlatformBackend::Headless) {
        error = "--screenshot needs a window or --offscreen; a headless run draws nothing";
        return false;
    }
    return true;
}

Application::Application(ApplicationOptions options) : options_(std::move(options)) {}

// Both resets are written out so that this order does not depend on how the members are declared.
// After a failed Start the pointers are null and the resets do nothing.
Application::~Application() {
    // The runtime's renderers go before the window and its GL context.
    runtime_.reset();
    window_.reset();
    // Runtimes made after this program (tests) start silent again.
    AudioSystem::SetDefaultBackend(AudioBackendKind::Null);
    SoundBankWorker::SetSamplesWanted(true);
}

// On false there is no runtime: GetRuntime must not be used, and Run would return 1 at once.
bool Application::Start() {
    if (options_.stats) RunStats::Enable(true);
    // Stored back so that everything after it, including the fixed-step choice in Run, sees the
    // backend really used.
    options_.backend = BackendInForce(options_);
    if (options_.backend != PlatformBackend::Headless) {
        WindowSettings settings;
        settings.backend = options_.backend;
        settings.width = options_.width;
        settings.height = options_.height;
        settings.fullScreen = options_.fullScreen;
        settings.fitToDisplay = options_.fitToDisplay;
        settings.vsync = Global().vsync;
        settings.title = CurrentProduct().title;
        settings.firstFrameColor = Global().firstFrameColor;
        std::string error;
        window_ = Window::Open(settings, error);
        if (!window_) {
            std::fprintf(stderr, "%s: %s\n", ProgramName(options_), error.c_str());
            return false;
        }
        // Remembers what the window was opened with, so that Run calls SetVSync only when the wish
        // changes.
        appliedVSync_ = Global().vsync;
    } else {
        // With no window to take a size from, the requested one is reported by hand; the UI size
        // below and in each frame is read back from Screen.
        Screen::ReportSize(options_.width, options_.height);
        Screen::ReportFullScreen(options_.fullScreen);
    }
    // Sound goes to the device only with a window a player sits at; offscreen and headless runs
    // stay silent (and a machine with no sound card falls back to silence, saying so once).
    AudioSystem::SetDefaultBackend(options_.backend == PlatformBackend::Real
                                       ? AudioBackendKind::Device
                                       : AudioBackendKind::Null);
    // A player's session varies (colour orders and the like); offscreen and headless runs
    // repeat exactly, so their screenshots and recordings can be compared.
    if (options_.backend == PlatformBackend::Real) Random::SeedFromEntropy();
    runtime_ = std::make_unique<Runtime>();
    runtime_->Service<RenderSystem>().SetBackend(window_);
    runtime_->Service<UiRenderBridge>();
    runtime_->Service<UiSystem>().SetScreenSize(
        {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())});
    runtime_->Service<InputSystem>();
    runtime_->Service<PointerEvents>();
    return true;
}

void Application::PumpEvents() {
    EventPump::Pump(*runtime_);
    if (window_ && window_->FollowSize()) runtime_->Service<RenderSystem>().Invalidate();
}

// Returns 0 after a quit or the last counted frame, and 1 when Start did not succeed or the
// screenshot failed. A quit before the frame limit still writes the screenshot.
int Application::Run() {
    if (!runtime_) return 1;
    // Counted runs away from a display step a fixed frame time as fast as they can, so that a
    // screenshot after N frames is the same every time.
    bool fixedStep = options_.frames >= 0 && options_.backend != PlatformBackend::Real;
    auto last = FrameLimiter::Clock::now();
    bool first = true;
    int frames = 0;
    // A negative limit means no limit, 0 runs no frame, and 3 runs at most three.
    while (!IsQuitRequested() && (options_.frames < 0 || frames < options_.frames)) {
        PumpEvents();
        // The pump itself may bring the quit request; leaving here saves running one more frame.
        if (IsQuitRequested()) break;
        if (window_ && appliedVSync_ != Global().vsync) {
            window_->SetVSync(Global().vsync);
            appliedVSync_ = Global().vsync;
        }
        auto now = FrameLimiter::Clock::now();
        float dt = std::chrono::duration<float>(FrameLimiter::Period(TargetFrameRate())).count();
        // The first frame keeps the nominal period, because the time since last would cover only
        // the first event pump. Later frames use the measured time, which includes the previous
        // frame's work and its wait.
        if (!fixedStep && !first) dt = std::chrono::duration<float>(now - last).count();
        last = now;
        first = false;
        // The UI lays out for the screen as it is now, resized or not.
        runtime_->Service<UiSystem>().SetScreenSize(
            {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())});
        // A frame can run without drawing anything, so the counter is compared before and after to
        // tell the two apart in the statistics.
        uint64_t drawnBefore = runtime_->Service<RenderSystem>().RasterisedFrames();
        runtime_->Frame(dt);
        ++frames;
        if (options_.stats) {
            bool drawn = runtime_->Service<RenderSystem>().RasterisedFrames() != drawnBefore;
            frameStats_.Frame(
                std::chrono::duration<double>(FrameLimiter::Clock::now() - now).count(), drawn);
        }
        // A pending quit skips the wait, which at rest could otherwise hold up the exit.
        if (!fixedStep && !IsQuitRequested()) WaitForNextFrame();
    }
    if (!options_.screenshotPath.empty() && !WriteScreenshot()) return 1;
    return 0;
}

// Paces the loop. Say the period is 0.02 s and work is due in 0.5 s, with the cap no lower: until
// is set 0.48 s ahead, the limiter uses up to 0.02 s of that, and the rest is slept. The loop thus
// wakes one period early and returns to normal pacing before the work is due.
void Application::WaitForNextFrame() {
    double period = std::chrono::duration<double>(FrameLimiter::Period(TargetFrameRate())).count();
    double idle = runtime_->SecondsUntilNextWork();
    if (idle <= period) {
        // Leaving rest re-arms the memory trim for the next time the loop settles.
        resting_ = false;
        limiter_.Wait(TargetFrameRate());
        return;
    }
    if (!resting_) {
        resting_ = true;
        GiveBackFreedMemory();
    }
    // At rest: sleep until input arrives or the next scheduled work is due. The wait is capped
    // because a component may count time in its update without telling anyone; music plays on
    // the audio library's own thread meanwhile.
    double seconds = std::min(idle, kMaxIdleWaitSeconds) - period;
    // The cap also keeps this conversion in range however large idle is. If the period is longer
    // than the cap, until already lies in the past and only the limiter's wait is done.
    auto until =
        FrameLimiter::Clock::now() + std::chrono::duration_cast<FrameLimiter::Clock::duration>(
                                         std::chrono::duration<double>(seconds));
    // The limiter comes first even at rest: a steady stream of events ends the SDL wait at once
    // each time, and without this step frames would run faster than the target rate.
    limiter_.Wait(TargetFrameRate());
    auto now = FrameLimiter::Clock::now();
    if (now >= until) return;
    int ms = static_cast<int>(std::chrono::duration<double, std::milli>(until - now).count());
    // Less than a millisecond left truncates to 0, which is not worth a sleep and is not counted
    // as one.
    if (ms <= 0) return;
    ++idleWaits_;
    if (window_) {
        // With a null event SDL leaves the event that woke it in the queue, so the next PumpEvents
        // still receives it.
        SDL_WaitEventTimeout(nullptr, ms);
    } else {
        std::this_thread::sleep_until(until);
    }
}

void Application::GiveBackFreedMemory() {
#if defined(__GLIBC__)
    // Loading a level and animating it free far more than they keep, and the allocator holds on
    // to those pages; a board at rest hands them back, once each time the loop comes to rest.
    malloc_trim(0);
#endif
}

// Must run while the window is still open, since the pixels are read back from it; Run calls it
// right after the loop.
bool Application::WriteScreenshot() {
    PixelImage image;
    if (!window_ || !window_->ReadPixels(image)) {
        Log::Error("No frame was drawn to write to \"{0}\"", options_.screenshotPath);
        return false;
    }
    if (!WritePng(image, options_.screenshotPath)) return false;
    Log::Info("Wrote {0}x{1} screenshot \"{2}\"", image.width, image.height,
              options_.screenshotPath);
    return true;
}

// The exit code is 2 for a bad command line, 0 for help, 1 when the game is already running or
// cannot start, and otherwise what Run returns.
int Application::Main(int argc, char** argv, const std::function<void(Runtime&)>& boot,
                      const std::function<void(ApplicationOptions&)>& prepare) {
    ApplicationOptions options;
    std::string error;
    if (!ParseApplicationOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "%s: %s\n", ProgramName(options), error.c_str());
        return 2;
    }
    // Answered before the lock is taken, so help works while another copy is running.
    if (options.help) {
        std::fputs(ApplicationUsage().c_str(), stdout);
        return 0;
    }
    QuitSignals::Install();
    std::filesystem::path dataFolder = DataFolder();
    if (InstanceLock::Acquire(dataFolder) == InstanceLock::Result::AlreadyRunning) {
        std::fprintf(stderr,
                     "%s: the game is already running (its save folder %s is in use); close it "
                     "before starting another.\n",
                     ProgramName(options), dataFolder.c_str());
        return 1;
    }
    // Runs after parsing and before the window opens, so the game can still change the options,
    // and sizeGiven tells it whether the player chose a size.
    if (prepare) prepare(options);
    Application app(std::move(options));
    if (!app.Start()) return 1;
    if (boot) boot(app.GetRuntime());
    return app.Run();
}

// Answers from the command line alone, without opening anything. It must agree with Start, which
// picks the sound device for the same Real backend.
bool Application::PlaysSound(int argc, const char* const* argv) {
    ApplicationOptions options;
    std::string error;
    if (!ParseApplicationOptions(argc, argv, options, error) || options.help) return false;
    return BackendInForce(options) == PlatformBackend::Real;
}

// Only files a request: the current frame finishes and Run leaves at its next check. With no
// current runtime it does nothing.
void Application::Quit() {
    if (Runtime* runtime = Runtime::CurrentOrNull()) runtime->RequestQuit();
}
// A received signal counts even when there is no runtime.
bool Application::IsQuitRequested() {
    Runtime* runtime = Runtime::CurrentOrNull();
    return (runtime != nullptr && runtime->QuitRequested()) || QuitSignals::Received();
}
void Application::SetTargetFrameRate(int framesPerSecond) {
    Global().targetFrameRate = framesPerSecond;
}
int Application::TargetFrameRate() {
    return Global().targetFrameRate;
}
// Before Start this decides how the window opens; later Run applies the change ahead of its next
// frame.
void Application::SetVSync(bool on) {
    Global().vsync = on;
}
bool Application::VSync() {
    return Global().vsync;
}
// Read only when Start opens the window, so a later call does not affect a window already open.
void Application::SetFirstFrameColor(std::optional<Color> color) {
    Global().firstFrameColor = color;
}

}  // namespace engine
