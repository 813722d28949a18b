#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/log/Log.h"
#include "engine/store/Preferences.h"

int main(int argc, char** argv) {
    // Tests never reach a sound card or a display.
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Nor the player's own settings and progress: the per-user data folder is a fresh one.
    std::string dataHome = (std::filesystem::temp_directory_path() / "torvy-tests-XXXXXX").string();
    bool haveDataHome = mkdtemp(dataHome.data()) != nullptr;
    if (haveDataHome) setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    if (std::getenv("TORVY_TEST_LOG") == nullptr) {
        engine::Log::SetStderrLevel(engine::LogLevel::Error);
    }
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    // Whatever a test left unsaved goes to the temporary folder now, not at exit.
    engine::Preferences::Save();
    if (haveDataHome) {
        std::error_code ec;
        std::filesystem::remove_all(dataHome, ec);
    }
    return result;
}
