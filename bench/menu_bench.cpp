// Opening the menu scene with the level grid of every shipped level (buttons, locks, row bars,
// labels in the saved language, the first drawing), and one press of the language button with
// the relayout and drawing that follow it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "TempDir.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/DataFolder.h"
#include "engine/store/SaveStore.h"
#include "engine/text/Text.h"
#include "engine/ui/Canvas.h"
#include "frontend/LanguageManager.h"
#include "frontend/MenuManager.h"
#include "scenes/Content.h"
#include "scenes/GameScene.h"
#include "scenes/MenuScene.h"

namespace {

// The stores of the benchmark, away from the player's own.
struct BenchStores {
    TempDir dir{"torvy-menu-bench"};
    BenchStores() {
        engine::SetDataFolder(dir.Path());
        engine::SaveStore::Save("HighestLevelPassed", 9);
    }
    ~BenchStores() { engine::SetDataFolder({}); }
};

void OpenMenu(engine::Runtime& rt) {
    auto& scenes = rt.Service<engine::SceneManager>();
    GameScene::Register(scenes);
    MenuScene::Register(scenes);
    scenes.LoadSceneImmediate(MenuScene::kName);
    rt.Step();
    benchmark::DoNotOptimize(rt.Service<engine::UiSystem>().BuildDrawLists());
}

void BM_MenuOpen(benchmark::State& state) {
    BenchStores stores;
    engine::Screen::ReportSize(1080, 2340);
    SceneContent::Get();
    {
        // Fonts and content load once per run, as in the game.
        engine::Runtime warm;
        OpenMenu(warm);
    }
    size_t buttons = 0;
    for (auto _ : state) {
        engine::Runtime rt;
        OpenMenu(rt);
        state.PauseTiming();
        buttons = rt.FindObjectOfType<MenuManager>()->levelToggles.size();
        state.ResumeTiming();
    }
    state.counters["levels"] = static_cast<double>(buttons);
}
BENCHMARK(BM_MenuOpen)->Unit(benchmark::kMillisecond);

void BM_LanguageSwitch(benchmark::State& state) {
    BenchStores stores;
    engine::Screen::ReportSize(1080, 2340);
    engine::Runtime rt;
    OpenMenu(rt);
    LanguageManager* lm = rt.FindObjectOfType<LanguageManager>();
    // Every language once first: the glyphs the labels need are rasterised on first use.
    for (int i = 0; i < 11; ++i) {
        lm->LanguageButton();
        benchmark::DoNotOptimize(rt.Service<engine::UiSystem>().BuildDrawLists());
    }
    for (auto _ : state) {
        lm->LanguageButton();
        benchmark::DoNotOptimize(rt.Service<engine::UiSystem>().BuildDrawLists());
    }
}
BENCHMARK(BM_LanguageSwitch)->Unit(benchmark::kMillisecond);

}  // namespace
