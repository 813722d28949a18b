// The driver's scene commands: opening a scene as a launch would, and what it reports of scenes
// and of the fader between them.
#include "driver/Driver.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/HeadlessDisplay.h"
#include "engine/platform/Screen.h"
#include "engine/scene/SceneManager.h"
#include "frontend/DisplaySettings.h"
#include "frontend/SceneFader.h"
#include "frontend/StartUpManager.h"
#include "scenes/BootScene.h"
#include "scenes/GameScene.h"
#include "scenes/Scenes.h"

namespace torvy::drive {

using nlohmann::json;

void Driver::NewRuntime() {
    runtime_.reset();
    engine::Random::Seed(options_.seed);
    // Each runtime is a launch: the window opens filling the display, or as the player chose.
    engine::EventPump::DiscardPosted();
    display_.reset();
    display_ = std::make_unique<engine::HeadlessDisplay>(
        engine::Resolution{options_.screenWidth, options_.screenHeight}, options_.displayModes);
    display_->Install();
    if (std::optional<DisplaySettings::Choice> chosen = DisplaySettings::Saved()) {
        display_->OpenWindow(chosen->width, chosen->height, chosen->fullScreen);
    }
    runtime_ = std::make_unique<engine::Runtime>();
    Scenes::RegisterAll(runtime_->Service<engine::SceneManager>());
}

json Driver::OpenScene(const std::string& scene) {
    if (scene == "boot") {
        NewRuntime();
        // No frame is stepped here, hence "frames" 0; the caller advances the boot scene itself.
        runtime_->Service<engine::SceneManager>().LoadSceneImmediate(BootScene::kName);
        return {{"ok", true}, {"frames", 0}};
    }
    if (scene == "game") {
        StartUpManager::Position position = StartUpManager::PrepareSaveStore();
        return OpenGame(position.world, position.level);
    }
    if (scene == "menu") {
        NewRuntime();
        auto& scenes = runtime_->Service<engine::SceneManager>();
        // Scenes are registered by NewRuntime, so this can be asked only after it. On failure the
        // previous runtime is already gone.
        if (!scenes.HasScene("Menu")) return {{"ok", false}, {"error", "not available yet"}};
        // The boot scene is not loaded on this path, so the fader it provides is built directly,
        // before the menu loads.
        BootScene::BuildSceneFader();
        scenes.LoadSceneImmediate("Menu");
        // The menu's controllers start on the first frame; one more lets the panels settle.
        StepFrames(2);
        return {{"ok", true}, {"frames", 2}};
    }
    return {{"ok", false}, {"error", "\"scene\" " + scene + " is none of boot, game, menu"}};
}

void Driver::AddSceneState(json& state) {
    state["scene"] = Runtime().Service<engine::SceneManager>().ActiveSceneName();
    // The fader is null both when there is none and when it is idle; an object means a fade is
    // running.
    state["fader"] = nullptr;
    SceneFader* fader = SceneFader::Instance();
    if (fader != nullptr && fader->CurrentPhase() != SceneFader::Phase::Idle) {
        state["fader"] = {{"phase", SceneFaderPhaseName(fader->CurrentPhase())},
                          {"alpha", fader->Alpha()}};
    }
}

bool Driver::SceneSettled() {
    SceneFader* fader = SceneFader::Instance();
    if (fader != nullptr && fader->CurrentPhase() != SceneFader::Phase::Idle) return false;
    // A StartUpManager still in the scene means start-up is not over.
    return Runtime().FindObjectOfType<StartUpManager>() == nullptr;
}

}  // namespace torvy::drive
