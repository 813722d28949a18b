// The shipped program's window at launch, on a virtual X display with no window manager: it opens
// as the player chose it in the settings, and the game lays out for the size the window really
// has. Without a window manager nothing carries a full-screen request out, and the window stays
// as it was made, while SDL reports the display's size; the picture the game draws (its
// screenshot) must be the window's size all the same.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "ProgramRun.h"
#include "TempDir.h"
#include "XWindowInfo.h"

namespace window_launch_test {
namespace {

namespace fs = std::filesystem;

const std::string kProgram = TORVY_BINARY_DIR "/torvy";

std::pair<int, int> PngSize(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, 24> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    if (!in || head[1] != 'P' || head[2] != 'N' || head[3] != 'G') return {0, 0};
    auto word = [&](int at) {
        return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
    };
    return {word(16), word(20)};
}

struct LaunchCase {
    const char* name;
    std::optional<nlohmann::json> kept;  // the save store's display keys, if any were kept
    const char* args;                    // beyond --screenshot
    std::pair<int, int> window;
};

void PrintTo(const LaunchCase& c, std::ostream* os) {
    *os << c.name;
}

class WindowLaunch : public ::testing::TestWithParam<LaunchCase> {};

// The display is 1280 x 1024; the program runs until its window is up and has drawn, then the
// X server is asked how large the window is, and the program is ended as a session's end would.
TEST_P(WindowLaunch, OpensAsChosenAndDrawsAtTheWindowsOwnSize) {
    const LaunchCase& c = GetParam();
    if (!fs::exists(kProgram)) GTEST_SKIP() << "torvy is not built";
    if (RunProgram("command -v xvfb-run && command -v xwininfo").status != 0) {
        GTEST_SKIP() << "needs xvfb-run and xwininfo";
    }
    TempDir home("torvy-window");
    ASSERT_TRUE(home.Made());
    fs::create_directories(home / "torvy" / "Torvy");
    if (c.kept) std::ofstream(home / "torvy" / "Torvy" / "save.json") << c.kept->dump();
    fs::path shot = home / "shot.png";
    fs::path script = home / "run.sh";
    std::ofstream(script) << R"(prog="$1"; shift
"$prog" "$@" > "$LOG" 2>&1 &
pid=$!
i=0
while [ $i -lt 100 ] && ! xwininfo -name Torvy > /dev/null 2>&1; do sleep 0.1; i=$((i+1)); done
sleep 1
xwininfo -name Torvy
kill -TERM $pid
wait $pid
echo "exit=$?"
)";
    std::string command =
        "env -u SDL_VIDEODRIVER -u DISPLAY XDG_DATA_HOME=" + home.Path().string() +
        " HOME=" + home.Path().string() + " LOG=" + (home / "game.log").string() +
        " ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 "
        "1280x1024x24' sh " +
        script.string() + " " + kProgram + " --screenshot " + shot.string() + " " + c.args;
    ProgramRun run = RunProgram(command);
    if (run.output.find("Xvfb failed to start") != std::string::npos) GTEST_SKIP() << run.output;
    ASSERT_NE(run.output.find("exit=0"), std::string::npos) << run.output;
    std::pair<int, int> window = XWindowInfoSize(run.output);
    ASSERT_NE(window.first, 0) << run.output;
    EXPECT_EQ(window, c.window) << "the window as the X server has it";
    EXPECT_EQ(PngSize(shot), window) << "the game drew for another size than its window's";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowLaunch,
    ::testing::Values(
        LaunchCase{"NothingChosen", std::nullopt, "", {540, 960}},
        // Keys the settings wrote without the player applying anything choose nothing.
        LaunchCase{"KeysWithoutAChoice",
                   nlohmann::json{{"FullScreen", true}, {"ScreenRes", 0}},
                   "",
                   {540, 960}},
        LaunchCase{
            "ChosenWindow",
            nlohmann::json{{"FullScreen", false}, {"ScreenWidth", 600}, {"ScreenHeight", 800}},
            "",
            {600, 800}},
        LaunchCase{
            "ChosenFullScreenWithNoWindowManager",
            nlohmann::json{{"FullScreen", true}, {"ScreenWidth", 600}, {"ScreenHeight", 800}},
            "",
            {600, 800}},
        // Kept from a larger display: shrunk to fit this one, keeping its shape.
        LaunchCase{
            "ChosenWindowLargerThanTheDisplay",
            nlohmann::json{{"FullScreen", false}, {"ScreenWidth", 2000}, {"ScreenHeight", 1600}},
            "",
            {1280, 1024}},
        LaunchCase{
            "SizeOnTheCommandLineWins",
            nlohmann::json{{"FullScreen", false}, {"ScreenWidth", 600}, {"ScreenHeight", 800}},
            "--size 300x500",
            {300, 500}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace window_launch_test
