// Every developer tool, run as a shell runs it: `--help` answers with the usage, an unknown
// option is refused, and neither draws or writes anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ProgramRun.h"
#include "TempDir.h"

namespace tool_options_test {
namespace {

namespace fs = std::filesystem;

const char* const kTools[] = {"drive",      "play_shots",  "menu_shot",
                              "win_frames", "piece_sheet", "torvy"};

class ToolOptionsTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        program = (fs::path(TORVY_BINARY_DIR) / GetParam()).string();
        if (!fs::exists(program)) GTEST_SKIP() << GetParam() << " is not built";
        ASSERT_TRUE(dir.Made());
    }
    // Runs the tool in the test's own folder, so that whatever it writes shows up there.
    ProgramRun Run(const std::string& args) {
        return RunProgram("cd '" + dir.Path().string() + "' && timeout -k 2 60 '" + program + "' " +
                          args + " < /dev/null");
    }
    bool FolderEmpty() const { return fs::is_empty(dir.Path()); }

    std::string program;
    TempDir dir{"torvy-tool-options"};
};

// Regression test: menu_shot --help and win_frames --help wrote pictures named "--help".
TEST_P(ToolOptionsTest, Help_PrintsTheUsageAndEndsWithSuccessWritingNothing) {
    for (const char* help : {"--help", "-h"}) {
        ProgramRun run = Run(help);
        EXPECT_EQ(run.status, 0) << help << "\n" << run.output;
        EXPECT_NE(run.output.find("--help"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(std::string("sage: ") + GetParam()), std::string::npos)
            << run.output;
        EXPECT_TRUE(FolderEmpty()) << help;
    }
}

TEST_P(ToolOptionsTest, UnknownOption_IsRefusedWithTheUsageWritingNothing) {
    for (const char* args : {"--bogus", "--bogus out.png", "out.png --colour red"}) {
        ProgramRun run = Run(args);
        EXPECT_EQ(run.status, 2) << args << "\n" << run.output;
        EXPECT_NE(run.output.find("unknown option"), std::string::npos) << args << run.output;
        EXPECT_TRUE(FolderEmpty()) << args;
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolOptionsTest, ::testing::ValuesIn(kTools),
                         [](const auto& info) { return std::string(info.param); });

// The options a tool does know still work: a picture where one is asked for.
TEST(ToolOptions, KnownOptions_StillDoTheirWork) {
    TempDir dir("torvy-tool-options");
    ASSERT_TRUE(dir.Made());
    auto run = [&](const std::string& command) {
        return RunProgram("cd '" + dir.Path().string() + "' && timeout -k 2 120 " +
                          TORVY_BINARY_DIR + "/" + command + " < /dev/null");
    };
    ProgramRun driver = run("drive --seed 3 --screen 540x960");
    EXPECT_EQ(driver.status, 0) << driver.output;

    ProgramRun menu = run("menu_shot menu.png --size 270x585 --frames 3 --panel levels --dark");
    if (menu.output.find("no offscreen") != std::string::npos ||
        menu.output.find("Offscreen") != std::string::npos) {
        GTEST_SKIP() << "no offscreen GL: " << menu.output;
    }
    EXPECT_EQ(menu.status, 0) << menu.output;
    EXPECT_TRUE(fs::is_regular_file(dir / "menu.png")) << menu.output;

    ProgramRun sheet = run("piece_sheet sheet.png 0 -7.5 5");
    EXPECT_EQ(sheet.status, 0) << sheet.output;
    EXPECT_TRUE(fs::is_regular_file(dir / "sheet.png")) << sheet.output;
}

}  // namespace
}  // namespace tool_options_test
