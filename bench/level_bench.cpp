// CPU cost of the level begin on the biggest authored level (most tracks and pieces): the clear,
// build and board rebuild done in one frame, the rebuild alone as after a group move, and the
// frames of the track draw-on that follows, all on the real game scene run headless.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "TempDir.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/log/Log.h"
#include "engine/platform/Screen.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/DataFolder.h"
#include "engine/store/Preferences.h"
#include "engine/store/SaveStore.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"
#include "scenes/Content.h"
#include "scenes/GameScene.h"
#include "track/CustomSplineExtrude.h"
#include "track/SplineObject.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

// Stores in a folder of their own, removed when the bench is done with them.
class StoresFolder {
  public:
    StoresFolder() { engine::SetDataFolder(path_.Path()); }
    ~StoresFolder() { engine::SetDataFolder({}); }
    StoresFolder(const StoresFolder&) = delete;
    StoresFolder& operator=(const StoresFolder&) = delete;

  private:
    TempDir path_{"torvy-level-bench"};
};

struct Position {
    int world = 0;
    int level = 0;
    int tracks = 0;
    int pieces = 0;
};

// The level of the authored worlds with the most tracks and pieces together.
Position BiggestLevel() {
    const auto& worlds = SceneContent::Get().records.worlds.worlds;
    Position best;
    int bestSize = -1;
    for (size_t w = 0; w < worlds.size(); ++w) {
        for (size_t l = 0; l < worlds[w].levels.size(); ++l) {
            const Level& level = worlds[w].levels[l];
            int tracks = static_cast<int>(level.splineInfoList.size());
            int pieces = static_cast<int>(level.piecesList.size());
            if (tracks + pieces > bestSize) {
                bestSize = tracks + pieces;
                best = {static_cast<int>(w), static_cast<int>(l), tracks, pieces};
            }
        }
    }
    return best;
}

// The game scene opened at the biggest level, as the game opens it.
class OpenGame {
  public:
    OpenGame() {
        // The board rebuild reports every clear; the lines would drown the table.
        engine::Log::SetStderrLevel(engine::LogLevel::Warning);
        SceneContent::UseFolder(TORVY_CONTENT_DIR);
        where = BiggestLevel();
        engine::Random::Seed(1);
        engine::Screen::ReportSize(1080, 2340);
        // What a first start writes, in fresh stores.
        engine::SaveStore::Save("FirstTimeStartUpComplete", true);
        engine::SaveStore::Save("HighestLevelPassed", -1);
        engine::SaveStore::Save("CurrentLevel", 0);
        engine::Preferences::SetInt("Current World", where.world);
        engine::Preferences::SetInt("Current Level", where.level);
        rt = std::make_unique<engine::Runtime>();
        auto& scenes = rt->Service<engine::SceneManager>();
        GameScene::Register(scenes);
        scenes.LoadSceneImmediate(GameScene::kName);
        gm = rt->FindObjectOfType<GameManager>();
        ld = rt->FindObjectOfType<LevelDesigner>();
    }

    bool Ready() const { return gm != nullptr && ld != nullptr; }

    // Steps until the board is in play; false when it never gets there.
    bool StepUntilPlay() {
        for (int i = 0; i < 30 * 60; ++i) {
            if (gm->currentBoardState == BoardState::play) return true;
            rt->Step(1, kStep);
        }
        return gm->currentBoardState == BoardState::play;
    }

    // While a drawn track of the level is still short of its full length.
    bool DrawingOn() const {
        for (const engine::Ref<SplineObject>& ref : ld->_drawableSplines) {
            SplineObject* track = ref.Get();
            if (track == nullptr) continue;
            CustomSplineExtrude* tube = track->_customSplineExtrude.Get();
            if (tube != nullptr && tube->Range().y < 1.0f) return true;
        }
        return false;
    }

    // Starts the level begin afresh and steps through its wait and build into the draw-on.
    bool StepIntoDrawOn() {
        gm->SetCurrentWorldAndLevel();
        for (int i = 0; i < 5 * 60; ++i) {
            rt->Step(1, kStep);
            if (DrawingOn()) return true;
        }
        return false;
    }

    void Count(benchmark::State& state) const {
        state.counters["tracks"] = where.tracks;
        state.counters["pieces"] = where.pieces;
        state.counters["objects"] = static_cast<double>(rt->ObjectCount());
    }

    StoresFolder stores;
    Position where;
    std::unique_ptr<engine::Runtime> rt;
    GameManager* gm = nullptr;
    LevelDesigner* ld = nullptr;
};

void BM_LevelClearBuildRebuild(benchmark::State& state) {
    OpenGame game;
    if (!game.Ready() || !game.StepUntilPlay()) {
        state.SkipWithError("the game scene did not reach play");
        return;
    }
    for (auto _ : state) {
        game.ld->ClearEditor();
        game.ld->LoadLevel();
        game.gm->InitializeGame();
        // A frame passes before the next begin in the game, letting the cleared objects go.
        state.PauseTiming();
        game.rt->Step(1, kStep);
        state.ResumeTiming();
    }
    game.Count(state);
}
BENCHMARK(BM_LevelClearBuildRebuild)->Unit(benchmark::kMicrosecond);

void BM_LevelCalculateBoard(benchmark::State& state) {
    OpenGame game;
    if (!game.Ready() || !game.StepUntilPlay()) {
        state.SkipWithError("the game scene did not reach play");
        return;
    }
    for (auto _ : state) game.gm->CalculateBoard();
    game.Count(state);
}
BENCHMARK(BM_LevelCalculateBoard)->Unit(benchmark::kMicrosecond);

void BM_LevelDrawOnFrame(benchmark::State& state) {
    OpenGame game;
    if (!game.Ready() || !game.StepUntilPlay() || !game.StepIntoDrawOn()) {
        state.SkipWithError("the game scene did not reach the draw-on");
        return;
    }
    int begins = 1;
    for (auto _ : state) {
        if (!game.DrawingOn()) {
            state.PauseTiming();
            if (!game.StepIntoDrawOn()) {
                state.ResumeTiming();
                state.SkipWithError("the reopened level did not draw on");
                break;
            }
            ++begins;
            state.ResumeTiming();
        }
        game.rt->Step(1, kStep);
    }
    game.Count(state);
    state.counters["begins"] = begins;
}
BENCHMARK(BM_LevelDrawOnFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
