#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "TempDir.h"
#include "engine/core/Runtime.h"
#include "engine/log/Log.h"
#include "engine/platform/Screen.h"
#include "engine/store/DataFolder.h"
#include "engine/store/Preferences.h"
#include "scenes/Content.h"
#include "shared/GameProduct.h"

namespace {

// What the process holds for every test at once. A test may change it while it runs, but must
// leave it as it found it: the whole binary also runs in one process in shuffled order, where a
// test that leaves the content pointed at its deleted folder, or the screen at its own size,
// breaks whichever test happens to come next.
struct ProcessState {
    bool runtimeAlive = false;
    std::string contentFolder;
    bool singleLevel = false;
    std::filesystem::path dataFolder;
    int screenWidth = 0;
    int screenHeight = 0;
    bool fullScreen = false;

    static ProcessState Now() {
        ProcessState s;
        s.runtimeAlive = engine::Runtime::CurrentOrNull() != nullptr;
        s.contentFolder = SceneContent::Folder();
        s.singleLevel = SceneContent::HoldsSingleLevel();
        s.dataFolder = engine::DataFolder();
        s.screenWidth = engine::Screen::Width();
        s.screenHeight = engine::Screen::Height();
        s.fullScreen = engine::Screen::FullScreen();
        return s;
    }

    // One line per difference, empty when the two agree.
    std::string Differences(const ProcessState& after) const {
        std::ostringstream out;
        if (after.runtimeAlive != runtimeAlive) out << "an engine runtime still exists; ";
        if (after.contentFolder != contentFolder || after.singleLevel != singleLevel) {
            out << "the content in force is " << after.contentFolder
                << (after.singleLevel ? " (one level)" : "") << ", was " << contentFolder << "; ";
        }
        if (after.dataFolder != dataFolder) {
            out << "the data folder is " << after.dataFolder << ", was " << dataFolder << "; ";
        }
        if (after.screenWidth != screenWidth || after.screenHeight != screenHeight ||
            after.fullScreen != fullScreen) {
            out << "the screen is " << after.screenWidth << "x" << after.screenHeight
                << (after.fullScreen ? " full screen" : "") << ", was " << screenWidth << "x"
                << screenHeight << (fullScreen ? " full screen" : "") << "; ";
        }
        return out.str();
    }

    // Puts back what a leaking test changed, so the tests after it still run as they would alone.
    void Restore() const {
        if (SceneContent::Folder() != contentFolder || SceneContent::HoldsSingleLevel()) {
            SceneContent::UseFolder(contentFolder);
        }
        if (engine::DataFolder() != dataFolder) engine::SetDataFolder(dataFolder);
        engine::Screen::ReportSize(screenWidth, screenHeight);
        engine::Screen::ReportFullScreen(fullScreen);
    }
};

class LeftBehindCheck : public ::testing::EmptyTestEventListener {
  public:
    void OnTestStart(const ::testing::TestInfo&) override { before_ = ProcessState::Now(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::string left = before_.Differences(ProcessState::Now());
        if (left.empty()) return;
        ADD_FAILURE() << "the test left process-wide state behind: " << left;
        before_.Restore();
    }

  private:
    ProcessState before_;
};

}  // namespace

int main(int argc, char** argv) {
    engine::SetProduct(GameProduct());
    // Tests never reach a sound card or a display.
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Nor the player's own settings and progress: the per-user data folder is a fresh one.
    TempDir dataHome("torvy-tests");
    if (dataHome.Made()) setenv("XDG_DATA_HOME", dataHome.Path().c_str(), 1);
    if (std::getenv("TORVY_TEST_LOG") == nullptr) {
        engine::Log::SetStderrLevel(engine::LogLevel::Error);
    }
    ::testing::InitGoogleTest(&argc, argv);
    // Failures a listener raises must reach the listeners that print, so it goes first.
    auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
    auto* printer = listeners.Release(listeners.default_result_printer());
    listeners.Append(new LeftBehindCheck);
    if (printer != nullptr) listeners.Append(printer);
    int result = RUN_ALL_TESTS();
    // Whatever a test left unsaved goes to the temporary folder now, not at exit.
    engine::Preferences::Save();
    return result;
}
