// The shipped program as separate processes: one game per save folder, and the signals that end
// a session saving the position.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "TempDir.h"

extern char** environ;

namespace process_test {
namespace {

namespace fs = std::filesystem;

const std::string kProgram = TORVY_BINARY_DIR "/torvy";

// A data home of its own, so the program's stores are the test's to read.
class ProgramProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists(kProgram)) GTEST_SKIP() << "torvy is not built";
        ASSERT_TRUE(sandbox_.Made());
        home_ = sandbox_.Path();
        stores_ = home_ / "torvy" / "Torvy";
    }
    void TearDown() override {
        for (pid_t pid : running_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    // Starts `torvy --headless` with these arguments; its output goes to `log`.
    pid_t Start(const std::vector<std::string>& args, const std::string& log) {
        std::vector<std::string> argv = {kProgram, "--headless"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        for (std::string& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);

        std::vector<std::string> env = {"XDG_DATA_HOME=" + home_.string(), "HOME=" + home_.string(),
                                        "ALSOFT_DRIVERS=null", "SDL_AUDIODRIVER=dummy"};
        env.insert(env.end(), extraEnv_.begin(), extraEnv_.end());
        std::vector<char*> rawEnv;
        for (std::string& e : env) rawEnv.push_back(e.data());
        rawEnv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        std::string logPath = (home_ / log).string();
        posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = -1;
        int rc = posix_spawn(&pid, kProgram.c_str(), &actions, nullptr, raw.data(), rawEnv.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return -1;
        running_.push_back(pid);
        return pid;
    }

    // The exit status, or 128 + the signal that ended it; -1 when it is still running after
    // `seconds`.
    int Wait(pid_t pid, double seconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                std::erase(running_, pid);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    // Waits until the program has written its first-start save (it is then in its frame loop).
    // Until the game scene has built its level: the boot sequence comes first.
    bool WaitUntilPlaying(double seconds, const std::string& log = "game.log") {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (Read(log).find("begins") != std::string::npos) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    std::string Read(const std::string& log) {
        std::ifstream in(home_ / log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    nlohmann::json Store(const char* name) {
        std::ifstream in(stores_ / name);
        nlohmann::json values = nlohmann::json::parse(in, nullptr, false);
        return values.is_object() ? values : nlohmann::json::object();
    }

    TempDir sandbox_{"torvy-process"};
    fs::path home_;
    fs::path stores_;
    std::vector<pid_t> running_;
    std::vector<std::string> extraEnv_;
};

// Regression test: a second game on the same save folder saved its stale copy over the first's.
TEST_F(ProgramProcessTest, SecondGameOnTheSameSaveFolder_SaysSoAndExitsWithFailure) {
    pid_t first = Start({}, "first.log");
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitUntilPlaying(20.0, "first.log")) << Read("first.log");
    std::string before = Read("first.log");

    pid_t second = Start({"--frames", "5"}, "second.log");
    ASSERT_GT(second, 0);
    EXPECT_EQ(Wait(second, 20.0), 1);
    EXPECT_NE(Read("second.log").find("already running"), std::string::npos) << Read("second.log");
    EXPECT_EQ(Wait(first, 0.1), -1) << "the first game goes on";

    ::kill(first, SIGTERM);
    EXPECT_EQ(Wait(first, 20.0), 0) << Read("first.log");
    // With the first game gone, the folder is free again.
    pid_t third = Start({"--frames", "5"}, "third.log");
    EXPECT_EQ(Wait(third, 20.0), 0) << Read("third.log");
    EXPECT_EQ(Store("save.json")["HighestLevelPassed"], -1);
}

// Regression test: SIGHUP (the terminal or session going away) ended the game without saving
// the position, where SIGTERM and SIGINT saved it.
TEST_F(ProgramProcessTest, EndingSignals_EndTheGameNormallyAndSaveThePosition) {
    for (int signal : {SIGHUP, SIGTERM, SIGINT}) {
        fs::remove_all(stores_);
        pid_t game = Start({}, "game.log");
        ASSERT_GT(game, 0);
        ASSERT_TRUE(WaitUntilPlaying(20.0)) << Read("game.log");
        EXPECT_FALSE(fs::exists(stores_ / "preferences.json")) << "saved before the signal";
        ::kill(game, signal);
        EXPECT_EQ(Wait(game, 20.0), 0) << strsignal(signal) << "\n" << Read("game.log");
        nlohmann::json prefs = Store("preferences.json");
        EXPECT_EQ(prefs["Current World"], 0) << strsignal(signal);
        EXPECT_EQ(prefs["Current Level"], 0) << strsignal(signal);
    }
}

// Regression test: the game once went on for 95 s after SIGTERM during a long entry animation.
// The largest level the loader takes (200 tracks, 200 pieces) draws itself on for over 20 s.
TEST_F(ProgramProcessTest, QuitSignalDuringTheLongestEntryAnimation_EndsTheGameAndSaves) {
    fs::path content = home_ / "content";
    fs::copy(TORVY_SOURCE_DIR "/content", content, fs::copy_options::recursive);
    nlohmann::json level = {
        {"levelName", "Largest"}, {"ringLoc", {0, 0, 0}}, {"goalLoc", {3, 0, -1}}};
    for (int i = 0; i < 200; ++i) {
        level["splineInfoList"].push_back(
            {{"knots", {{{"position", {0, i, 0}}}, {{"position", {3, i, 0}}}}}});
        level["piecesList"].push_back({{"loc", {2, i, 0}}, {"size", {1, 1}}});
    }
    std::ofstream(content / "worlds.json") << nlohmann::json{
        {"worlds", {{{"levels", {level}}}}},
        {"bonusWorld", {{"levels", {level}}}}}.dump();
    extraEnv_ = {"TORVY_CONTENT=" + content.string()};

    pid_t game = Start({}, "game.log");
    ASSERT_GT(game, 0);
    ASSERT_TRUE(WaitUntilPlaying(20.0)) << Read("game.log");
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    ::kill(game, SIGTERM);
    EXPECT_EQ(Wait(game, 20.0), 0) << Read("game.log");
    EXPECT_EQ(Store("preferences.json")["Current World"], 0);
}

// Regression test: content that left nothing to play gave a blank screen for ever and a run that
// exited 0.
TEST_F(ProgramProcessTest, ContentWithNoWorld_EndsWithFailureAndKeepsTheMessages) {
    fs::path content = home_ / "content";
    fs::copy(TORVY_SOURCE_DIR "/content", content, fs::copy_options::recursive);
    std::ofstream(content / "worlds.json") << R"({"worlds": [], "bonusWorld": {"levels": []}})";
    extraEnv_ = {"TORVY_CONTENT=" + content.string()};

    // Past the boot sequence, into the game scene that shows the refusal.
    pid_t game = Start({"--frames", "600"}, "game.log");
    ASSERT_GT(game, 0);
    EXPECT_EQ(Wait(game, 30.0), 1) << Read("game.log");
    EXPECT_NE(Read("game.log").find("worlds: needs at least one world"), std::string::npos)
        << Read("game.log");
    std::ifstream kept(stores_ / "content-errors.log");
    std::stringstream messages;
    messages << kept.rdbuf();
    EXPECT_NE(messages.str().find("worlds.json: worlds: needs at least one world"),
              std::string::npos)
        << messages.str();
    EXPECT_NE(messages.str().find("bonusWorld.levels: a world needs at least one level"),
              std::string::npos)
        << messages.str();
}

// Regression test: content-errors.log as a link had its target overwritten, and as a pipe it
// hung the game for good.
TEST_F(ProgramProcessTest, ContentErrorsLogThatIsALinkOrAPipe_IsReplacedNeverWrittenThrough) {
    fs::path content = home_ / "content";
    fs::copy(TORVY_SOURCE_DIR "/content", content, fs::copy_options::recursive);
    std::ofstream(content / "worlds.json") << R"({"worlds": [], "bonusWorld": {"levels": []}})";
    extraEnv_ = {"TORVY_CONTENT=" + content.string()};
    const fs::path log = stores_ / "content-errors.log";
    const fs::path outside = home_ / "someone-elses-file";
    for (bool pipe : {false, true}) {
        fs::create_directories(stores_);
        fs::remove(log);
        std::ofstream(outside) << "keep me";
        if (pipe) {
            ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
        } else {
            fs::create_symlink(outside, log);
        }
        pid_t game = Start({"--frames", "600"}, "game.log");
        ASSERT_GT(game, 0);
        EXPECT_EQ(Wait(game, 30.0), 1) << (pipe ? "pipe " : "link ") << Read("game.log");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(log))) << (pipe ? "pipe" : "link");
        std::ifstream kept(log);
        std::stringstream messages;
        messages << kept.rdbuf();
        EXPECT_NE(messages.str().find("worlds: needs at least one world"), std::string::npos);
        std::ifstream untouched(outside);
        std::stringstream before;
        before << untouched.rdbuf();
        EXPECT_EQ(before.str(), "keep me");
    }
}

// Regression test: `torvy --author` played on the player's own save folder, so a play-test
// changed real progress. Authoring keeps a save folder of its own, beside the player's, and
// runs while the player's game runs.
TEST_F(ProgramProcessTest, Authoring_KeepsASaveFolderOfItsOwnBesideThePlayers) {
    fs::create_directories(stores_);
    const std::string progress =
        R"({"FirstTimeStartUpComplete": true, "CurrentLevel": 102, "HighestLevelPassed": 20})";
    std::ofstream(stores_ / "save.json") << progress;
    pid_t player = Start({}, "player.log");
    ASSERT_GT(player, 0);
    // The player's game holds its folder from its first moment, before the boot screen.
    for (int i = 0; i < 1000 && !fs::exists(stores_ / "torvy.lock"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(Wait(player, 0.0), -1) << Read("player.log");

    pid_t author = Start({"--author", "--frames", "300"}, "author.log");
    ASSERT_GT(author, 0);
    EXPECT_EQ(Wait(author, 30.0), 0) << Read("author.log");
    EXPECT_TRUE(fs::is_regular_file(stores_ / "authoring" / "save.json")) << Read("author.log");
    std::ifstream own(stores_ / "authoring" / "save.json");
    nlohmann::json authoring = nlohmann::json::parse(own, nullptr, false);
    EXPECT_EQ(authoring["HighestLevelPassed"], -1) << "a first start of its own";

    ::kill(player, SIGTERM);
    EXPECT_EQ(Wait(player, 20.0), 0) << Read("player.log");
    EXPECT_EQ(Store("save.json")["HighestLevelPassed"], 20);
    EXPECT_EQ(Store("save.json")["CurrentLevel"], 102);

    // Something else planted at its name is no save folder: authoring refuses to start.
    fs::remove_all(stores_ / "authoring");
    fs::create_directories(home_ / "elsewhere");
    fs::create_symlink(home_ / "elsewhere", stores_ / "authoring");
    pid_t refused = Start({"--author", "--frames", "30"}, "refused.log");
    EXPECT_EQ(Wait(refused, 30.0), 1) << Read("refused.log");
    EXPECT_NE(Read("refused.log").find("no save folder for authoring"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(home_ / "elsewhere"));
}

// Regression test: one nested value ("Sound": [true]) dropped the whole save store and a first
// start overwrote 20 levels of progress, keeping no copy of the file.
TEST_F(ProgramProcessTest, DamagedSaveStore_KeepsItsGoodKeysAndACopyOfTheFile) {
    fs::create_directories(stores_);
    const std::string damaged =
        R"({"FirstTimeStartUpComplete": true, "CurrentLevel": 102, "HighestLevelPassed": 20,)"
        R"( "Sound": [true]})";
    std::ofstream(stores_ / "save.json") << damaged;
    pid_t game = Start({"--frames", "400"}, "game.log");
    ASSERT_GT(game, 0);
    EXPECT_EQ(Wait(game, 30.0), 0) << Read("game.log");
    nlohmann::json save = Store("save.json");
    EXPECT_EQ(save["HighestLevelPassed"], 20) << save.dump();
    EXPECT_EQ(save["CurrentLevel"], 102) << save.dump();
    EXPECT_EQ(save["Sound"], true) << "the bad key alone takes its default";
    std::vector<std::string> copies;
    for (const auto& entry : fs::directory_iterator(stores_)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("save.json.damaged-", 0) != 0) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        copies.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_EQ(copies, std::vector<std::string>{damaged});
    EXPECT_NE(Read("game.log").find("\"Sound\"; that key is skipped"), std::string::npos)
        << Read("game.log");
}

}  // namespace
}  // namespace process_test
