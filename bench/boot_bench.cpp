// Launch speed: from a cold start of the program's back end to the boot scene's first drawn
// frame, offscreen with real GL, and beside it what that frame no longer waits for: reading the
// content and building the game scene.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"
#include "scenes/BootScene.h"
#include "scenes/Content.h"
#include "scenes/GameScene.h"
#include "scenes/Scenes.h"

namespace {

// Window, GL context and runtime made, scenes registered, the boot scene built and one frame
// drawn and presented, as `torvy --offscreen` does before its second frame.
void LaunchToFirstFrame(benchmark::State& state, const char* scene) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    for (auto _ : state) {
        SceneContent::UseFolder(SceneContent::Folder());
        engine::ApplicationOptions options;
        options.backend = engine::PlatformBackend::Offscreen;
        options.frames = 1;
        options.width = 540;
        options.height = 1170;
        engine::Application app(options);
        if (!app.Start()) {
            state.SkipWithError("no offscreen GL");
            break;
        }
        auto& scenes = app.GetRuntime().Service<engine::SceneManager>();
        Scenes::RegisterAll(scenes);
        if (scene != BootScene::kName) BootScene::BuildSceneFader();
        scenes.LoadSceneImmediate(scene);
        benchmark::DoNotOptimize(app.Run());
    }
}

void BM_LaunchToBootFirstFrame(benchmark::State& state) {
    LaunchToFirstFrame(state, BootScene::kName);
}
BENCHMARK(BM_LaunchToBootFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same launch straight into "Game", as the program started before it had a boot scene.
void BM_LaunchToGameFirstFrame(benchmark::State& state) {
    LaunchToFirstFrame(state, GameScene::kName);
}
BENCHMARK(BM_LaunchToGameFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// Content read afresh (worlds, palettes, languages, synthesised sounds) and "Game" built,
// headless: the work the boot scene's logos now cover.
void BM_ContentAndGameSceneBuild(benchmark::State& state) {
    for (auto _ : state) {
        SceneContent::UseFolder(SceneContent::Folder());
        engine::Runtime rt;
        auto& scenes = rt.Service<engine::SceneManager>();
        Scenes::RegisterAll(scenes);
        BootScene::BuildSceneFader();
        scenes.LoadSceneImmediate(GameScene::kName);
        benchmark::DoNotOptimize(rt.ObjectCount());
    }
}
BENCHMARK(BM_ContentAndGameSceneBuild)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
