#pragma once
// The program around the game: chooses the back end at start (a real window, an offscreen one
// with real GL and no display, or headless with no drawing at all), runs the frame loop that
// drives the runtime at the frame-rate target, and writes a screenshot at the end when asked.
//
//   <command> [--help] [--headless | --offscreen] [--frames N] [--screenshot out.png]
//             [--size WxH] [--stats]
//
// The command, the window's title and the data folder are the ones the program names
// (engine/core/Product.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/platform/FrameLimiter.h"
#include "engine/platform/RunStats.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"

namespace engine {

struct ApplicationOptions {
    // From the command line; the product's command when it gives none.
    std::string programName;
    PlatformBackend backend = PlatformBackend::Real;
    int frames = -1;  // run this many frames then stop; -1 runs until quit
    std::string screenshotPath;
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
    bool sizeGiven = false;  // --size was on the command line
    bool fullScreen = false;
    // A window larger than the display is shrunk to fit it, keeping its shape (a size kept from
    // an earlier run on another display); a size from the command line is taken as it is.
    bool fitToDisplay = false;
    bool help = false;   // print the usage and stop
    bool stats = false;  // log start-up phases and, once a second, frame times and CPU
};

// The usage text `--help` prints.
std::string ApplicationUsage();

// False, with one line in `error`, for an unknown or malformed argument.
bool ParseApplicationOptions(int argc, const char* const* argv, ApplicationOptions& out,
                             std::string& error);

class Application {
  public:
    explicit Application(ApplicationOptions options);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Opens the back end and makes the runtime; false after one line on stderr when it cannot.
    bool Start();
    Runtime& GetRuntime() { return *runtime_; }
    // Runs frames until quit (or the frame count), then writes the screenshot. The exit code.
    int Run();

    // Parses the arguments, lets `prepare` choose the window (the data folder is the run's by
    // then), starts, lets `boot` build the first scene, and runs.
    static int Main(int argc, char** argv, const std::function<void(Runtime&)>& boot,
                    const std::function<void(ApplicationOptions&)>& prepare = {});
    // Whether a run with these arguments would play through the sound device (a real window);
    // headless, offscreen and malformed runs and --help play nowhere. Known before Main, so
    // work done only for the device (rendering samples) can start or be skipped first thing.
    static bool PlaysSound(int argc, const char* const* argv);

    // --- For game code
    // Asks the running runtime to end after this frame; without a runtime there is nothing to end.
    static void Quit();
    static bool IsQuitRequested();
    // Frames per second; zero or less means the platform's default (60).
    static void SetTargetFrameRate(int framesPerSecond);
    static int TargetFrameRate();
    static void SetVSync(bool on);
    static bool VSync();
    // The colour the window shows the moment it exists, before the renderer is built or any
    // scene is drawn: the first scene's background, so the start looks seamless. Unset, the
    // window shows nothing until the first scene's frame.
    static void SetFirstFrameColor(std::optional<Color> color);

    // Sleeps that ran past one frame's period because nothing was due (for --stats and tests).
    uint64_t IdleWaits() const { return idleWaits_; }
    static constexpr double kMaxIdleWaitSeconds = 0.1;

  private:
    void PumpEvents();
    // Paces to the frame-rate target, or, when nothing animates or is due, sleeps until input
    // arrives or the next routine, tween or timer is due.
    void WaitForNextFrame();
    // Returns the pages the allocator keeps for memory freed since start-up to the system.
    static void GiveBackFreedMemory();
    bool WriteScreenshot();

    ApplicationOptions options_;
    std::shared_ptr<Window> window_;
    std::unique_ptr<Runtime> runtime_;
    FrameLimiter limiter_;
    bool appliedVSync_ = false;
    FrameStats frameStats_;
    uint64_t idleWaits_ = 0;
    bool resting_ = false;  // the loop sleeps between frames: nothing animates or is due
};

}  // namespace engine
