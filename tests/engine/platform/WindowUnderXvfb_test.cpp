// A real window on a virtual X display with no window manager, asked to change size and to go
// full screen: the screen reports the size the window really has once the change has happened
// (as the X server tells it), and a press lands where the window shows it. Without a window
// manager a full-screen request is never carried out, yet SDL reports the display's size from
// then on: a game that believed it laid out for 1080 x 1920 in a 540 x 960 window, and presses
// missed their controls.
//
// The test runs itself again under xvfb-run (the suite runs with no display).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "ProgramRun.h"
#include "XWindowInfo.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace window_under_xvfb_test {
namespace {

constexpr const char* kInner = "TORVY_TEST_UNDER_XVFB";
constexpr const char* kTitle = "Torvy window size test";

// Runs the current test again in a process of its own on a virtual display of 1080 x 1920.
ProgramRun RunAgainUnderVirtualDisplay() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = std::string(info->test_suite_name()) + "." + info->name();
    return RunProgram("env -u SDL_VIDEODRIVER -u DISPLAY " + std::string(kInner) +
                      "=1 ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy xvfb-run -a -s "
                      "'-screen 0 1080x1920x24' " +
                      self + " --gtest_filter=" + filter);
}

// The window's size as the X server has it.
std::pair<int, int> XWindowSize() {
    std::string command = "xwininfo -name '";
    command += kTitle;
    command += "'";
    return XWindowInfoSize(RunProgram(command).output);
}

TEST(WindowUnderXvfb, SizeAndFullScreenRequests_TheScreenReportsTheWindowAsItBecame) {
    if (std::getenv(kInner) == nullptr) {
        if (RunProgram("command -v xvfb-run && command -v xwininfo").status != 0) {
            GTEST_SKIP() << "needs xvfb-run and xwininfo";
        }
        ProgramRun run = RunAgainUnderVirtualDisplay();
        if (run.output.find("Xvfb failed to start") != std::string::npos) {
            GTEST_SKIP() << run.output;
        }
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
        return;
    }

    const int foundWidth = Screen::Width();
    const int foundHeight = Screen::Height();
    const bool foundFullScreen = Screen::FullScreen();
    WindowSettings settings;
    settings.width = 540;
    settings.height = 960;
    settings.title = kTitle;
    std::string error;
    std::shared_ptr<Window> window = Window::Open(settings, error);
    ASSERT_TRUE(window) << error;
    auto runtime = std::make_unique<Runtime>();
    Runtime& rt = *runtime;
    rt.Service<RenderSystem>().SetBackend(window);
    rt.Service<UiSystem>();
    InputSystem& input = rt.Service<InputSystem>();
    // The frame loop's own steps: the events, the window's size read again, the frame.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            EventPump::Pump(rt);
            window->FollowSize();
            rt.Frame(1.0f / 60.0f);
            SDL_Delay(10);
        }
    };
    auto reported = [] { return std::make_pair(Screen::Width(), Screen::Height()); };
    frames(10);
    ASSERT_EQ(XWindowSize(), std::make_pair(540, 960));
    EXPECT_EQ(reported(), XWindowSize());

    struct Step {
        int width, height;
        bool fullScreen;
    };
    // Full screen (which nothing carries out) at the window's own size, then windowed in another
    // shape, full screen from there, windowed again.
    for (Step step : {Step{540, 960, true}, Step{800, 600, false}, Step{800, 600, true},
                      Step{600, 800, false}}) {
        SCOPED_TRACE(std::to_string(step.width) + "x" + std::to_string(step.height) +
                     (step.fullScreen ? " full screen" : ""));
        Screen::SetResolution(step.width, step.height, step.fullScreen);
        frames(20);
        std::pair<int, int> real = XWindowSize();
        EXPECT_EQ(reported(), real);
        EXPECT_EQ(rt.Service<UiSystem>().ScreenSize(),
                  glm::vec2(static_cast<float>(real.first), static_cast<float>(real.second)));
        EXPECT_FALSE(Screen::FullScreen()) << "the window does not fill the display";
        // A press on the window's pixel 10 from the left and 10 from the top lands there, on
        // the screen's pixel rows counted up from the bottom.
        SDL_Event press{};
        press.type = SDL_MOUSEBUTTONDOWN;
        press.button.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        press.button.button = SDL_BUTTON_LEFT;
        press.button.state = SDL_PRESSED;
        press.button.x = 10;
        press.button.y = 10;
        SDL_PushEvent(&press);
        SDL_Event release = press;
        release.type = SDL_MOUSEBUTTONUP;
        release.button.state = SDL_RELEASED;
        SDL_PushEvent(&release);
        frames(1);
        EXPECT_EQ(input.Pointer().position,
                  glm::vec2(10.0f, static_cast<float>(real.second - 1 - 10)));
    }
    runtime.reset();
    window.reset();
    Screen::ReportSize(foundWidth, foundHeight);
    Screen::ReportFullScreen(foundFullScreen);
}

}  // namespace
}  // namespace window_under_xvfb_test
}  // namespace engine
