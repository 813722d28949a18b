// The boot sequence: what a start writes to and reads from the stores, and the logo sequence's
// timings on a fixed 60 Hz step, with the boot scene as the game builds it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FreshStores.h"
#include "engine/core/Runtime.h"
#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/DataFolder.h"
#include "engine/store/Preferences.h"
#include "engine/store/SaveStore.h"
#include "engine/ui/PanelGroup.h"
#include "frontend/SceneFader.h"
#include "frontend/StartUpManager.h"
#include "scenes/BootScene.h"

namespace start_up_manager_test {
namespace {

constexpr float kStep = 1.0f / 60.0f;

struct StoreCase {
    const char* name;
    std::optional<int> currentLevel;  // with the first-start marker; none: no marker at all
    bool marker;
    std::optional<int> highest;
    std::optional<bool> reviewAsked;
    int world, level;
    nlohmann::json stored;  // the save file afterwards
    int warnings;
};

TEST(StartUpManager, PrepareSaveStore_WritesFirstStartsReadsResumesAndRepairsLostKeys) {
    using nlohmann::json;
    const StoreCase cases[] = {
        {"first",
         std::nullopt,
         false,
         std::nullopt,
         std::nullopt,
         0,
         0,
         {{"FirstTimeStartUpComplete", true},
          {"HighestLevelPassed", -1},
          {"CurrentLevel", 0},
          {"ReviewAsked", false}},
         0},
        {"resume203",
         203,
         true,
         11,
         true,
         2,
         3,
         {{"FirstTimeStartUpComplete", true},
          {"HighestLevelPassed", 11},
          {"CurrentLevel", 203},
          {"ReviewAsked", true}},
         0},
        {"resume9900",
         9900,
         true,
         594,
         false,
         99,
         0,
         {{"FirstTimeStartUpComplete", true},
          {"HighestLevelPassed", 594},
          {"CurrentLevel", 9900},
          {"ReviewAsked", false}},
         0},
        // The marker alone: storage lost the keys written beside it.
        {"markerOnly",
         std::nullopt,
         true,
         std::nullopt,
         std::nullopt,
         0,
         0,
         {{"FirstTimeStartUpComplete", true},
          {"HighestLevelPassed", -1},
          {"CurrentLevel", 0},
          {"ReviewAsked", false}},
         1},
        // Only the position went: the progress that is still there stays.
        {"positionLost",
         std::nullopt,
         true,
         17,
         true,
         0,
         0,
         {{"FirstTimeStartUpComplete", true},
          {"HighestLevelPassed", 17},
          {"CurrentLevel", 0},
          {"ReviewAsked", true}},
         1},
    };
    for (const StoreCase& c : cases) {
        FreshStores stores(c.name);
        if (c.marker) engine::SaveStore::Save("FirstTimeStartUpComplete", true);
        if (c.currentLevel) engine::SaveStore::Save("CurrentLevel", *c.currentLevel);
        if (c.highest) engine::SaveStore::Save("HighestLevelPassed", *c.highest);
        if (c.reviewAsked) engine::SaveStore::Save("ReviewAsked", *c.reviewAsked);
        engine::LogCapture log;
        StartUpManager::Position p = StartUpManager::PrepareSaveStore();
        EXPECT_EQ(p.world, c.world) << c.name;
        EXPECT_EQ(p.level, c.level) << c.name;
        EXPECT_EQ(stores.SaveFile(), c.stored) << c.name;
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), c.warnings) << c.name;
        if (c.warnings > 0) {
            EXPECT_TRUE(log.Contains("CurrentLevel")) << c.name;
        }
        // A second start finds everything in place.
        engine::LogCapture again;
        StartUpManager::PrepareSaveStore();
        EXPECT_EQ(again.Count(engine::LogLevel::Warning), 0) << c.name;
        EXPECT_EQ(stores.SaveFile(), c.stored) << c.name;
    }
}

TEST(StartUpManager, SplitPosition_TruncatesLikeTheGameNumbersLevels) {
    const int values[][3] = {{0, 0, 0}, {203, 2, 3}, {9900, 99, 0}, {105, 1, 5}, {99, 0, 99}};
    for (const auto& v : values) {
        StartUpManager::Position p = StartUpManager::SplitPosition(v[0]);
        EXPECT_EQ(p.world, v[1]) << v[0];
        EXPECT_EQ(p.level, v[2]) << v[0];
    }
}

// The boot scene as the game builds it, handing over to a small stand-in for "Game".
class BootSequence : public ::testing::Test {
  protected:
    explicit BootSequence(const std::string& name = "sequence") : stores_(name) {
        engine::Preferences::DeleteAll();
        BootScene::Register(scenes);
        scenes.Register("Game", [] { engine::CreateObject("Game Thing"); });
        scenes.sceneLoaded.AddListener([this](const std::string& n) { loaded.push_back(n); });
        scenes.LoadSceneImmediate(BootScene::kName);
        loaded.clear();
    }
    // Steps until the frame counter reads this frame after the one in which the boot started.
    void StepTo(int frame) {
        while (static_cast<int>(rt.GetClock().frame) < frame) rt.Step(1, kStep);
    }
    float LogoAlpha() {
        engine::Object* cell = rt.FindObject("Game Logo");
        return cell ? engine::PanelGroup::EffectiveAlpha(*cell) : -1.0f;
    }
    bool StudioMarkShown() {
        engine::Object* mark = rt.FindObject("Studio Mark");
        return mark != nullptr && mark->ActiveInHierarchy();
    }

    FreshStores stores_;
    engine::Runtime rt;
    engine::SceneManager& scenes = rt.Service<engine::SceneManager>();
    std::vector<std::string> loaded;
};

TEST_F(BootSequence, Logos_FirstFadesFromOneSecondTheSecondShowsAtThreeAndGameFollowsAt5_2) {
    engine::Application::SetTargetFrameRate(60);
    engine::SaveStore::Save("FirstTimeStartUpComplete", true);
    engine::SaveStore::Save("CurrentLevel", 102);
    // Frame 1 starts the controller; its routine counts from there.
    StepTo(1);
    EXPECT_EQ(engine::Application::TargetFrameRate(), 61);
    StepTo(60);
    EXPECT_EQ(LogoAlpha(), 1.0f);
    // The fade starts at 1 s from its first value and moves from the next frame on.
    StepTo(62);
    EXPECT_LT(LogoAlpha(), 1.0f) << "the first logo did not start fading at 1 s";
    // In-out-quad over one second: half way at 1.5 s.
    StepTo(91);
    EXPECT_NEAR(LogoAlpha(), 0.5f, 1e-3f);
    StepTo(121);
    EXPECT_EQ(LogoAlpha(), 0.0f);
    StepTo(180);
    EXPECT_FALSE(StudioMarkShown());
    StepTo(181);
    EXPECT_TRUE(StudioMarkShown()) << "the studio's mark is not up at 3 s";
    StepTo(300);
    EXPECT_FALSE(engine::Preferences::HasKey("Current World"));
    StepTo(301);
    EXPECT_EQ(engine::Preferences::GetInt("Current World", -1), 1);
    EXPECT_EQ(engine::Preferences::GetInt("Current Level", -1), 2);
    StepTo(312);
    SceneFader* fader = SceneFader::Instance();
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(fader->CurrentPhase(), SceneFader::Phase::Idle);
    StepTo(313);
    EXPECT_EQ(fader->CurrentPhase(), SceneFader::Phase::Loading) << "no scene change at 5.2 s";
    EXPECT_TRUE(loaded.empty());
    // The boot scene stays up while "Game" loads, then black covers it and "Game" comes in.
    engine::Ref<SceneFader> faderRef(fader);
    while (fader->CurrentPhase() != SceneFader::Phase::Idle && rt.GetClock().frame < 600) {
        rt.Step(1, kStep);
    }
    EXPECT_EQ(loaded, std::vector<std::string>{"Game"});
    EXPECT_TRUE(faderRef) << "the fader went with the boot scene";
    EXPECT_EQ(rt.FindObjectOfType<StartUpManager>(true), nullptr);
    EXPECT_NE(rt.FindObject("Game Thing"), nullptr);
    EXPECT_EQ(fader->_group->alpha, 0.0f);
}

TEST_F(BootSequence, SlowLoad_StillChangesSceneAt5_2AndWaitsForTheLoad) {
    // A load of two seconds.
    scenes.loadFrames = 120;
    StepTo(313);
    SceneFader* fader = SceneFader::Instance();
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(fader->CurrentPhase(), SceneFader::Phase::Loading);
    StepTo(313 + 119);
    EXPECT_EQ(fader->_group->alpha, 0.0f) << "darkened before the load stood at 0.9";
    EXPECT_TRUE(loaded.empty());
    StepTo(313 + 200);
    EXPECT_EQ(loaded, std::vector<std::string>{"Game"});
}

TEST_F(BootSequence, LoadLevelASync_DrivesItsSliderThenLoadsTheSceneOnceThroughTheFader) {
    StartUpManager* startUp = rt.FindObjectOfType<StartUpManager>();
    ASSERT_NE(startUp, nullptr);
    engine::Slider* slider = startUp->loadingSlider.Get();
    ASSERT_NE(slider, nullptr);
    scenes.loadFrames = 3;
    StepTo(1);
    startUp->StartRoutine(startUp->LoadLevelASync("Game"));
    EXPECT_EQ(slider->Value(), 0.0f);
    rt.Step(2, kStep);
    EXPECT_NEAR(slider->Value(), 1.0f / 3.0f, 1e-4f);
    rt.Step(2, kStep);
    EXPECT_EQ(slider->Value(), 1.0f);
    SceneFader* fader = SceneFader::Instance();
    EXPECT_EQ(fader->CurrentPhase(), SceneFader::Phase::FadingOut);
    EXPECT_TRUE(loaded.empty()) << "the held load activated before the screen was covered";
    StepTo(200);
    EXPECT_EQ(loaded, std::vector<std::string>{"Game"});
}

}  // namespace
}  // namespace start_up_manager_test
