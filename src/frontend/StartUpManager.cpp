/*
 * Runs the boot sequence. Start sets the frame-rate target, has PrepareSaveStore fill or read the
 * saved position, keeps it in worldNum and levelNum, then starts LogoStartUp. That timed routine
 * fades one logo, shows the other, copies the position into the preferences and asks SceneFader
 * for "Game". The fade runs through a named tween, so the string given to TweenFade must match the
 * one registered in the constructor.
 */
#include "frontend/StartUpManager.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Preferences.h"
#include "engine/store/SaveStore.h"
#include "frontend/SceneFader.h"
#include "shared/SaveKeys.h"

StartUpManager::StartUpManager() {
    RegisterFloatOperation("FadeLogoCanvas", [this](float f) { FadeLogoCanvas(f); });
}

// The last two decimal digits are the level: 507 gives world 5, level 7, and 42 gives world 0,
// level 42.
StartUpManager::Position StartUpManager::SplitPosition(int currentLevel) {
    return {currentLevel / 100, currentLevel % 100};
}

StartUpManager::Position StartUpManager::PrepareSaveStore() {
    using engine::SaveStore::Exists;
    using engine::SaveStore::Save;
    if (!Exists(SaveKeys::kFirstTimeStartUpComplete)) {
        Save(SaveKeys::kFirstTimeStartUpComplete, true);
        Save(SaveKeys::kHighestLevelPassed, -1);
        Save(SaveKeys::kCurrentLevel, 0);
        Save(SaveKeys::kReviewAsked, false);
        return {0, 0};
    }
    // The marker without the keys written beside it means the store lost part of a first
    // start: those keys take the values a first start gives them.
    std::vector<std::string> missing;
    // Each key is checked on its own, so a value that survived, such as real progress, isn't
    // overwritten when only its neighbour is gone.
    if (!Exists(SaveKeys::kCurrentLevel)) {
        Save(SaveKeys::kCurrentLevel, 0);
        missing.emplace_back(SaveKeys::kCurrentLevel);
    }
    if (!Exists(SaveKeys::kHighestLevelPassed)) {
        Save(SaveKeys::kHighestLevelPassed, -1);
        missing.emplace_back(SaveKeys::kHighestLevelPassed);
    }
    if (!Exists(SaveKeys::kReviewAsked)) {
        Save(SaveKeys::kReviewAsked, false);
        missing.emplace_back(SaveKeys::kReviewAsked);
    }
    if (!missing.empty()) {
        std::string keys;
        for (const std::string& key : missing) keys += (keys.empty() ? "" : ", ") + key;
        engine::Log::Warning(
            "Save store lacks {0} after its first start: wrote the first-start "
            "values back",
            keys);
    }
    return SplitPosition(engine::SaveStore::LoadInt(SaveKeys::kCurrentLevel, 0));
}

void StartUpManager::Start() {
    engine::Application::SetTargetFrameRate(kFrameRate);
    Position position = PrepareSaveStore();
    // Both fields must be set before the routine starts, because LogoStartUp later writes them to
    // the preferences.
    worldNum = position.world;
    levelNum = position.level;
    StartRoutine(LogoStartUp());
}

// Counted from its start, the fade begins at 1 s and lasts 1 s, the studio logo appears at 3 s,
// the preferences are written at 5 s and the scene change is requested at 5.2 s.
engine::Routine StartUpManager::LogoStartUp() {
    co_await engine::WaitForSeconds{1.0f};
    TweenFade("FadeLogoCanvas", 1, 0);
    co_await engine::WaitForSeconds{2.0f};
    if (engine::Object* logo = studioLogo.Get()) logo->SetActive(true);
    co_await engine::WaitForSeconds{2.0f};
    engine::Preferences::SetInt(SaveKeys::kCurrentWorldPref, worldNum);
    engine::Preferences::SetInt(SaveKeys::kCurrentLevelPref, levelNum);
    co_await engine::WaitForSeconds{0.2f};
    SceneFader::FadeToScene("Game", -1.0f, -1.0f, nullptr, std::nullopt, true);
}

void StartUpManager::TweenFade(const std::string& fadeFunction, int from, int to) {
    engine::NamedTweens::ValueTo(GetObject(), {{"from", static_cast<float>(from)},
                                               {"to", static_cast<float>(to)},
                                               {"time", 1.0f},
                                               {"easetype", "easeInOutQuad"},
                                               {"onupdate", fadeFunction}});
}

void StartUpManager::FadeLogoCanvas(float f) {
    if (engine::PanelGroup* group = logoCanvasGroup.Get()) group->alpha = f;
}

// The name is taken by value because the routine reads it again after suspending, when a caller's
// string could be gone.
engine::Routine StartUpManager::LoadLevelASync(std::string levelToLoad) {
    auto op = engine::SceneManager::Get().LoadSceneAsync(levelToLoad);
    if (!op) co_return;
    op->allowSceneActivation = false;
    while (op->Progress() < 0.9f) {
        if (engine::Slider* slider = loadingSlider.Get()) {
            // Loading counts as finished at 0.9 here, so the bar is scaled to that: progress 0.45
            // shows as 0.5.
            slider->SetValue(std::clamp(op->Progress() / 0.9f, 0.0f, 1.0f));
        }
        co_await engine::NextFrame{};
    }
    if (engine::Slider* slider = loadingSlider.Get()) slider->SetValue(1.0f);
    // The fader makes its own load of the scene; the held one would only stand in its way.
    engine::SceneManager::Get().CancelLoad(op);
    SceneFader::FadeToScene(levelToLoad);
}
