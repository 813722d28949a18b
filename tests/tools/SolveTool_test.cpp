// The solve tool run as CI runs it, on a content folder of two small levels: the table grades
// every level and the climb names the rule a level breaks; and where no pipe can be made for a
// search, every level is reported failed and the tool still ends.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../ProgramRun.h"
#include "FixtureContent.h"

namespace solve_tool_test {
namespace {

using fixture::Piece;
using fixture::Straight;
using nlohmann::json;

const std::string kSolve = TORVY_BINARY_DIR "/solve";

// Level 0-0: a square on a spur across the ring's way (grade 2.5). Level 1-0: two squares on
// spurs, cleared in either order (grade 3.7). The bonus level repeats 0-0, so it is no harder.
std::vector<json> Levels() {
    return {fixture::Level("Spur", {0, 0}, {3, 0},
                           {Straight({0, 0}, {3, 0}), Straight({2, 0}, {2, 2})}, {Piece({2, 0})}),
            fixture::Level(
                "Two", {0, 0}, {4, 0},
                {Straight({0, 0}, {4, 0}), Straight({1, 0}, {1, 1}), Straight({3, 0}, {3, 1})},
                {Piece({1, 0}), Piece({3, 0})})};
}

void Record(const fixture::Content& content, const std::string& file,
            const std::vector<json>& moves) {
    std::filesystem::create_directories(std::filesystem::path(content.Folder()) / "solutions");
    std::ofstream out(std::filesystem::path(content.Folder()) / "solutions" / (file + ".jsonl"));
    for (const json& m : moves) out << m.dump() << "\n";
}

json Swipe(const json& piece, const char* dir) {
    return {{"cmd", "swipe"}, {"piece", piece}, {"dir", dir}};
}

TEST(SolveTool, AllGradesEveryLevelAndTheClimbNamesTheRuleBroken) {
    fixture::Content content(Levels());
    ASSERT_TRUE(content.Made());
    const std::vector<json> spur = {Swipe(0, "N"), Swipe("ring", "E")};
    Record(content, "0-0", spur);
    Record(content, "1-0", {Swipe(0, "N"), Swipe(1, "N"), Swipe("ring", "E")});
    Record(content, "B-0", spur);

    // Every level solved, only the climb broken.
    ProgramRun run = RunProgram(kSolve + " --all --climb --content '" + content.Folder() + "'");
    EXPECT_EQ(run.status, 3) << run.output;
    for (const char* row : {"0-0    Spur", "1-0    Two", "B-0    Spur"}) {
        EXPECT_NE(run.output.find(row), std::string::npos) << row << "\n" << run.output;
    }
    EXPECT_NE(run.output.find("   2.5 "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("   3.7 "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("B-0: the bonus level grades above every other level (B-0 (2.5) "
                              "not above 0-0 (2.5))"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("2 breaks of the climb"), std::string::npos) << run.output;

    // The table alone passes: every level solved.
    run = RunProgram(kSolve + " --all --content '" + content.Folder() + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("climb"), std::string::npos) << run.output;
}

// The tool run with file descriptors numbered below `limit` only, as a shell's ulimit -n would.
ProgramRun RunWithFileLimit(const std::vector<std::string>& args, rlim_t limit) {
    ProgramRun run;
    int fds[2];
    if (pipe(fds) != 0) return run;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        // Only standard input, output and error stay open, whatever this process holds.
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        const rlimit files{limit, limit};
        if (setrlimit(RLIMIT_NOFILE, &files) == 0) execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        run.output.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    return run;
}

TEST(SolveTool, AllWithRoomForFewSearchesAtATimeSearchesEveryLevel) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' runtime needs file descriptors of its own";
#endif
    fixture::Content content(Levels());
    ASSERT_TRUE(content.Made());
    // Room for two searches' pipes (one end each once started) and what a search opens: the
    // third waits for one to end.
    ProgramRun run = RunWithFileLimit({kSolve, "--all", "--content", content.Folder()}, 6);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("failed"), std::string::npos) << run.output;
}

TEST(SolveTool, AllWithNoPipeForASearchFailsEveryLevelAndEnds) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' runtime needs file descriptors of its own";
#endif
    fixture::Content content(Levels());
    ASSERT_TRUE(content.Made());
    // Standard input, output and error and one more: no pipe's two ends fit.
    ProgramRun run = RunWithFileLimit({kSolve, "--all", "--content", content.Folder()}, 4);
    EXPECT_EQ(run.status, 1) << run.output;
    for (const char* level : {"0-0", "1-0", "B-0"}) {
        EXPECT_NE(run.output.find(std::string(level) +
                                  " failed: no process could be started for its search"),
                  std::string::npos)
            << run.output;
    }
}

}  // namespace
}  // namespace solve_tool_test
