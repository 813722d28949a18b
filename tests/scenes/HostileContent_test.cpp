// Content folders as a tester leaves them: each file the game reads swapped for a pipe, a link to
// an endless device or a huge file, played through the headless driver as a separate process.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ProgramRun.h"
#include "TempDir.h"

namespace hostile_content_test {
namespace {

namespace fs = std::filesystem;

const std::string kDriver = TORVY_BINARY_DIR "/drive";

// Opens the game at the first level and then the menu (which reads the credits), and quits. A
// run that hangs is ended by `timeout`, whose status then shows.
ProgramRun PlayThrough(const fs::path& content) {
    return RunProgram(
        "printf '%s\\n' '{\"cmd\": \"open\", \"world\": 0, \"level\": 0}' "
        "'{\"cmd\": \"open\", \"scene\": \"menu\"}' '{\"cmd\": \"step\", "
        "\"frames\": 30}' '{\"cmd\": \"quit\"}' | timeout -k 2 30 " +
        kDriver + " --content '" + content.string() + "'");
}

// Whether one line of the run's log names `file` and gives `reason`.
bool Complains(const std::string& output, const std::string& file, const std::string& reason) {
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(start, end - start);
        if (line.find(file) != std::string::npos && line.find(reason) != std::string::npos) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

class HostileContentTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        if (!fs::exists(kDriver)) GTEST_SKIP() << "the driver is not built";
        ASSERT_TRUE(dir.Made());
        fs::copy(TORVY_SOURCE_DIR "/content", content, fs::copy_options::recursive);
    }
    TempDir dir{"torvy-hostile-content"};
    fs::path content = dir / "content";
};

// Regression test: each of these files as a pipe hung the game for good, deaf to SIGTERM.
TEST_P(HostileContentTest, APipeInPlaceOfTheFile_IsRefusedAtOnceAndTheRunEnds) {
    fs::path file = content / GetParam();
    fs::remove(file);
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    ProgramRun run = PlayThrough(content);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Complains(run.output, GetParam(), "cannot be read (not a regular file)"))
        << run.output;
}

// Regression test: a link to /dev/zero ate 2.1 GB, a 300 MB worlds file 1.3 GB.
TEST_P(HostileContentTest, AnEndlessOrHugeFile_IsRefusedBeforeItIsRead) {
    fs::path file = content / GetParam();
    fs::remove(file);
    fs::create_symlink("/dev/zero", file);
    ProgramRun endless = PlayThrough(content);
    EXPECT_EQ(endless.status, 0) << endless.output;
    EXPECT_TRUE(Complains(endless.output, GetParam(), "cannot be read (not a regular file)"))
        << endless.output;

    // A sparse file: 300 MB long, no disk used.
    fs::remove(file);
    std::ofstream(file).close();
    ASSERT_EQ(::truncate(file.c_str(), 300L * 1024 * 1024), 0);
    ProgramRun huge = PlayThrough(content);
    EXPECT_EQ(huge.status, 0) << huge.output;
    EXPECT_TRUE(Complains(huge.output, GetParam(), "cannot be read (larger than 8388608 bytes)"))
        << huge.output;
}

INSTANTIATE_TEST_SUITE_P(ContentFiles, HostileContentTest,
                         ::testing::Values("worlds.json", "palettes.json", "credits.json",
                                           "input_actions.json", "sounds.json", "instruments.json",
                                           "languages/00_english.json"),
                         [](const auto& info) {
                             std::string name = fs::path(info.param).stem().string();
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

// The same files as they ship: the run reads them all and complains of none.
TEST(HostileContent, TheShippedContent_IsReadWithoutAComplaint) {
    if (!fs::exists(kDriver)) GTEST_SKIP() << "the driver is not built";
    ProgramRun run = PlayThrough(TORVY_SOURCE_DIR "/content");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("cannot be read"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace hostile_content_test
