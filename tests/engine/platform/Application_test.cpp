/*
 * Tests the application from its command line to whole runs. Table cases feed argument lists to
 * the parser and compare the options or the error. The headless tests start and run an Application
 * inside the test process, then read its clock and services. The program tests launch the built
 * binary and judge it by exit status, output and the size of the PNG it writes. Screen size,
 * target frame rate and product names outlive a single test, so the tests that change them put
 * them back.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ProgramRun.h"
#include "engine/core/Product.h"
#include "engine/platform/Application.h"
#include "engine/platform/InstanceLock.h"
#include "engine/render/RenderSystem.h"

namespace engine {
namespace application_test {
namespace {

// One command line and what the parser should make of it. The backend, frames and screenshot are
// compared only when ok is true and errorFragment only when it is false; the other fields of a row
// are fillers.
struct ArgsCase {
    const char* name;
    std::vector<const char*> args;  // after the program name
    bool ok;
    PlatformBackend backend;
    int frames;
    const char* screenshot;
    const char* errorFragment;
};

// GoogleTest finds this overload by the argument's type and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const ArgsCase& c, std::ostream* os) {
    *os << c.name;
}

class ApplicationOptionsTest : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(ApplicationOptionsTest, Parses) {
    const ArgsCase& c = GetParam();
    // A full path goes in so that the check on programName shows that the folders are cut off.
    std::vector<const char*> argv{"/usr/games/torvy"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ApplicationOptions options;
    std::string error;
    bool ok = ParseApplicationOptions(static_cast<int>(argv.size()), argv.data(), options, error);
    ASSERT_EQ(ok, c.ok) << error;
    // A refused line is judged by a fragment of its error, often the offending argument itself, so
    // the words around it are free to change.
    if (!ok) {
        EXPECT_NE(error.find(c.errorFragment), std::string::npos) << error;
        return;
    }
    EXPECT_EQ(options.programName, "torvy");
    EXPECT_EQ(options.backend, c.backend);
    EXPECT_EQ(options.frames, c.frames);
    EXPECT_EQ(options.screenshotPath, c.screenshot);
}

// Without --frames the count stays -1, which keeps "no count" apart from 0, a count the parser
// accepts. "12x" is refused whole, not read as 12. The names at the end become part of the test
// names, so they have to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplicationOptionsTest,
    ::testing::Values(
        ArgsCase{"None", {}, true, PlatformBackend::Real, -1, "", ""},
        ArgsCase{"Screenshot",
                 {"--offscreen", "--frames", "12", "--screenshot", "out.png"},
                 true,
                 PlatformBackend::Offscreen,
                 12,
                 "out.png",
                 ""},
        ArgsCase{"Headless",
                 {"--headless", "--frames", "0"},
                 true,
                 PlatformBackend::Headless,
                 0,
                 "",
                 ""},
        ArgsCase{"BothBackEnds",
                 {"--headless", "--offscreen"},
                 false,
                 PlatformBackend::Real,
                 0,
                 "",
                 "choose one"},
        ArgsCase{"ShotWithoutDrawing",
                 {"--headless", "--screenshot", "x.png"},
                 false,
                 PlatformBackend::Real,
                 0,
                 "",
                 "--screenshot"},
        ArgsCase{
            "MissingValue", {"--frames"}, false, PlatformBackend::Real, 0, "", "needs a value"},
        ArgsCase{"BadCount", {"--frames", "12x"}, false, PlatformBackend::Real, 0, "", "12x"},
        ArgsCase{"NegativeCount", {"--frames", "-3"}, false, PlatformBackend::Real, 0, "", "-3"},
        ArgsCase{
            "BadSize", {"--size", "540by960"}, false, PlatformBackend::Real, 0, "", "540by960"},
        ArgsCase{"Unknown", {"--fast"}, false, PlatformBackend::Real, 0, "", "--fast"},
        ArgsCase{"Help", {"--help"}, true, PlatformBackend::Real, -1, "", ""},
        ArgsCase{"Stats", {"--headless", "--stats"}, true, PlatformBackend::Headless, -1, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ApplicationOptions, SizeSetsTheScreen) {
    const char* argv[] = {"torvy", "--headless", "--size", "1080x2340"};
    ApplicationOptions options;
    std::string error;
    ASSERT_TRUE(ParseApplicationOptions(4, argv, options, error));
    EXPECT_EQ(options.width, 1080);
    EXPECT_EQ(options.height, 2340);
}

// The engine names nothing of its own: the usage text and the lock file take the names the
// program gave.
TEST(ApplicationProduct, UsageAndLockFileTakeTheNamedCommand) {
    // The names are shared by the whole process. Both strings are taken first and the old product
    // is restored before the checks.
    const Product before = CurrentProduct();
    SetProduct({.title = "Other", .command = "other", .organisation = "o", .application = "O"});
    const std::string usage = ApplicationUsage();
    const std::string lockFile = InstanceLock::FileName();
    SetProduct(before);
    // Searching backwards from position 0 can match only at the very start, so this tests how the
    // usage text begins.
    EXPECT_EQ(usage.rfind("Usage: other [options]\n", 0), 0u) << usage;
    EXPECT_EQ(lockFile, "other.lock");
}

// Quits itself from an update after a set number of frames.
class QuitAfter : public Component {
  public:
    int frames = 0;
    int seen = 0;

  protected:
    void Update() override {
        // The count goes up before it is compared, so the first update sees 1: frames = 4 quits in
        // the fourth update, and frames left at 0 does not quit.
        if (++seen == frames) Application::Quit();
    }
};

class HeadlessApplicationTest : public ::testing::Test {
  protected:
    // Runs after a failed assertion too, so a test that stops early does not hand its screen size
    // or frame rate to the next.
    void TearDown() override {
        Screen::ReportSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
        Application::SetTargetFrameRate(-1);
    }
};

TEST_F(HeadlessApplicationTest, RunsTheCountedFramesAtAFixedStep) {
    ApplicationOptions options;
    options.backend = PlatformBackend::Headless;
    options.frames = 30;
    options.width = 300;
    options.height = 500;
    Application::SetTargetFrameRate(60);
    Application app(options);
    ASSERT_TRUE(app.Start());
    EXPECT_EQ(Screen::Width(), 300);
    EXPECT_EQ(Screen::Height(), 500);
    EXPECT_EQ(app.Run(), 0);
    const Clock& clock = app.GetRuntime().GetClock();
    EXPECT_EQ(clock.frame, 30u);
    // 30 frames of 1/60 s make 0.5 s of game time however fast the machine is. 1/60 has no exact
    // binary form, hence the tolerance.
    EXPECT_NEAR(clock.time, 0.5, Clock::kWaitTolerance);
    // Headless still builds the frames; nothing changed after the first, so one was drawn.
    EXPECT_EQ(app.GetRuntime().Service<RenderSystem>().RasterisedFrames(), 1u);
}

TEST_F(HeadlessApplicationTest, QuitEndsTheLoopAfterTheFrameThatAskedForIt) {
    ApplicationOptions options;
    options.backend = PlatformBackend::Headless;
    // Only a backstop: if the quit were ignored, the run would still end, but at frame 1000
    // instead of 4.
    options.frames = 1000;
    Application app(options);
    ASSERT_TRUE(app.Start());
    // The request is read through a static call, so this makes sure that none is standing before
    // the component asks.
    EXPECT_FALSE(Application::IsQuitRequested());
    app.GetRuntime().CreateObject("Quitter").AddComponent<QuitAfter>().frames = 4;
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(Application::IsQuitRequested());
    EXPECT_EQ(app.GetRuntime().GetClock().frame, 4u);
}

const std::string kProgram = TORVY_BINARY_DIR "/torvy";

TEST(ProgramTest, WithoutADisplaySaysSoInOneLine) {
    if (!std::filesystem::exists(kProgram)) GTEST_SKIP() << "torvy is not built";
    // Once with the video driver left open and once with x11 forced. env removes the variables
    // first and then applies the assignment, so the forced driver survives while one set by the
    // caller does not.
    for (const char* driver : {"", "SDL_VIDEODRIVER=x11 "}) {
        ProgramRun run = RunProgram(std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u "
                                                "SDL_VIDEODRIVER ") +
                                    driver + kProgram + " --frames 1");
        EXPECT_EQ(run.status, 1) << driver;
        EXPECT_NE(run.output.find("no display"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("--headless"), std::string::npos) << run.output;
        // A single newline in the whole output means that nothing else was printed beside the
        // message.
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
}

// The width and height in a PNG file's header, or zeros.
std::pair<int, int> PngSize(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return {0, 0};
    // 24 bytes reach just to the end of the height: 8 of signature, 4 of chunk length, 4 of chunk
    // type, then width and height with 4 each.
    std::array<unsigned char, 24> head{};
    size_t got = std::fread(head.data(), 1, head.size(), f);
    std::fclose(f);
    if (got != head.size() || head[1] != 'P' || head[2] != 'N' || head[3] != 'G') return {0, 0};
    // PNG stores numbers with the high byte first: 0, 0, 0, 160 gives 160. The bytes are unsigned,
    // so one of 128 or more does not turn negative.
    auto word = [&](int at) {
        return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
    };
    return {word(16), word(20)};
}

TEST(ProgramTest, OffscreenWritesAScreenshot) {
    if (!std::filesystem::exists(kProgram)) GTEST_SKIP() << "torvy is not built";
    std::string shot = TORVY_BINARY_DIR "/program_offscreen_test.png";
    // A picture left by an earlier run would pass the size check even if this run wrote none.
    std::filesystem::remove(shot);
    ProgramRun run = RunProgram("env -u DISPLAY " + kProgram +
                                " --offscreen --frames 3 --size 90x160 --screenshot " + shot);
    // Only a failure that mentions OpenGL is skipped; one with another cause goes on to the
    // assertion below and fails.
    if (run.status != 0 && run.output.find("OpenGL") != std::string::npos) {
        GTEST_SKIP() << "no offscreen GL here: " << run.output;
    }
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(PngSize(shot), std::make_pair(90, 160));
}

// The start-up phases come out in the order they are reached, and only with --stats.
TEST(ProgramTest, StatsLogsTheStartUpPhasesInOrder) {
    if (!std::filesystem::exists(kProgram)) GTEST_SKIP() << "torvy is not built";
    const std::string command =
        "env -u DISPLAY " + kProgram + " --offscreen --frames 3 --size 90x160";
    ProgramRun run = RunProgram(command + " --stats");
    if (run.status != 0 && run.output.find("OpenGL") != std::string::npos) {
        GTEST_SKIP() << "no offscreen GL here: " << run.output;
    }
    ASSERT_EQ(run.status, 0) << run.output;
    size_t window = run.output.find("stats: window at ");
    size_t context = run.output.find("stats: context at ");
    size_t first = run.output.find("stats: first frame at ");
    // These come before the comparisons because npos is the largest size_t: a missing context line
    // would otherwise pass as "after the window".
    ASSERT_NE(window, std::string::npos) << run.output;
    ASSERT_NE(context, std::string::npos) << run.output;
    ASSERT_NE(first, std::string::npos) << run.output;
    EXPECT_LT(window, context);
    EXPECT_LT(context, first);
    // The search starts one character past the first match, so it can find only a second one.
    EXPECT_EQ(run.output.find("stats: first frame", first + 1), std::string::npos)
        << "a phase is logged once";

    // The same run without the flag. It needs no skip for missing GL, as the run above has already
    // succeeded with it.
    ProgramRun quiet = RunProgram(command);
    ASSERT_EQ(quiet.status, 0) << quiet.output;
    EXPECT_EQ(quiet.output.find("stats:"), std::string::npos) << quiet.output;
}

// The real window path, on a virtual X display.
TEST(ProgramTest, RealWindowRunsUnderAVirtualDisplay) {
    if (!std::filesystem::exists(kProgram)) GTEST_SKIP() << "torvy is not built";
    if (RunProgram("command -v xvfb-run").status != 0) GTEST_SKIP() << "no xvfb-run";
    std::string shot = TORVY_BINARY_DIR "/program_window_test.png";
    std::filesystem::remove(shot);
    // -a lets xvfb-run pick a free display number, so other X servers on the machine do not get in
    // the way. SDL_VIDEODRIVER is removed because a value from the caller could steer the run away
    // from X.
    ProgramRun run = RunProgram("env -u SDL_VIDEODRIVER xvfb-run -a -s '-screen 0 640x480x24' " +
                                kProgram + " --frames 5 --size 120x200 --screenshot " + shot);
    if (run.output.find("Xvfb failed to start") != std::string::npos) {
        GTEST_SKIP() << run.output;
    }
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("x11"), std::string::npos) << run.output;
    EXPECT_EQ(PngSize(shot), std::make_pair(120, 200));
}

}  // namespace
}  // namespace application_test
}  // namespace engine
