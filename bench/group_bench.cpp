// CPU per frame while a finger turns a disc that carries four pieces, from the press through
// the drag to the end of the settle; and the clearance test of a release on the shipped level
// with the most waypoints among those with a turning group.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "TempDir.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/DataFolder.h"
#include "engine/store/Preferences.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"
#include "pieces/RotatableSplineGroup.h"
#include "scenes/Content.h"
#include "scenes/GameScene.h"
#include "track/ContentLoader.h"
#include "track/WaypointMaster.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Builds one straight track as level JSON from two knots at z 0. The group name is stored with the
// track: the disc's own tracks pass "rotatable", the others keep "none".
json Track(float ax, float ay, float bx, float by, const char* group = "none") {
    return {{"knots", {{{"position", {ax, ay, 0}}}, {{"position", {bx, by, 0}}}}},
            {"moveableSplineType", group}};
}

// The game scene on one level, in play, as a launch would open it.
struct GameOnLevel {
    explicit GameOnLevel(const Level& level) {
        // A function-local static, so the first game creates the folder and later games in the
        // process share it. Whatever one game stored is still there for the next, which is why the
        // position is written again below.
        static const TempDir stores("torvy-group-bench");
        engine::SetDataFolder(stores.Path());
        // A fixed seed gives each game the same random sequence, so runs can be compared.
        engine::Random::Seed(1);
        engine::Screen::ReportSize(1080, 2340);
        engine::Preferences::SetInt("Current World", 0);
        engine::Preferences::SetInt("Current Level", 0);
        SceneContent::UseSingleLevel(level);
        // The runtime comes after the data folder, seed, screen size, saved position and content,
        // because the scene loaded into it starts from those settings.
        rt = std::make_unique<engine::Runtime>();
        auto& scenes = rt->Service<engine::SceneManager>();
        GameScene::Register(scenes);
        scenes.LoadSceneImmediate(GameScene::kName);
        // At most 1800 steps of 1/60 s, which is 30 simulated seconds; the loop ends early on the
        // first step that finds the board in play.
        for (int i = 0; i < 1800; ++i) {
            rt->Step(1, 1.0f / 60.0f);
            GameManager* gm = rt->FindObjectOfType<GameManager>();
            if (gm != nullptr && gm->currentBoardState == BoardState::play) break;
        }
        ld = rt->FindObjectOfType<LevelDesigner>();
    }
    // Turns a point on the z 0 plane into screen coordinates, the form in which the benchmark
    // feeds its pointer positions.
    glm::vec2 Screen(glm::vec2 world) const {
        glm::vec3 s = engine::Camera::Main()->WorldToScreenPoint({world, 0.0f});
        return {s.x, s.y};
    }
    std::unique_ptr<engine::Runtime> rt;
    // Borrowed from rt, so it must not be used after rt is gone.
    LevelDesigner* ld = nullptr;
};

Level ParseOne(const json& level) {
    // The level goes through the loader's own parser, so a hand-written level takes the same path
    // as the shipped ones. It also fills the bonus world, though the world list is what gets read
    // back.
    json doc = {{"worlds", {{{"levels", {level}}}}}, {"bonusWorld", {{"levels", {level}}}}};
    WorldContent parsed = ContentLoader::ParseWorlds(doc.dump(), "bench", 8);
    return parsed.worlds.at(0).levels.at(0);
}

// A disc at (0.5, 0.5) with two tracks and a piece on each of its four cells.
Level FourPieceDisc() {
    json pieces = json::array();
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
        pieces.push_back({{"loc", {x, y, -0.08}}, {"size", {1, 1}}, {"pieceShape", "square"}});
    }
    // The 2 by 2 disc centred on (0.5, 0.5) spans -0.5 to 1.5 on both axes and so covers the four
    // piece cells. The two ungrouped tracks meet it at (0, 0) and (1, 1).
    return ParseOne(
        {{"levelName", "bench"},
         {"ringLoc", {-3, 0, 0}},
         {"goalLoc", {-1, 0, -1}},
         {"splineInfoList",
          {Track(0, 0, 1, 0, "rotatable"), Track(0, 1, 1, 1, "rotatable"), Track(-3, 0, 0, 0),
           Track(1, 1, 4, 1)}},
         {"piecesList", pieces},
         {"moveablesList",
          {{{"loc", {0.5, 0.5, 0}}, {"size", {2, 2}}, {"splineGroupType", "rotatable"}}}}});
}

// Each iteration opens a fresh game and reports its median frame as the iteration's time, so
// opening the level is not in the result.
void BM_TurnFourPieceDiscFrameByFrame(benchmark::State& state) {
    std::vector<double> frames;
    double mean = 0, worst = 0, angle = 0;
    for (auto _ : state) {
        GameOnLevel game(FourPieceDisc());
        RotatableSplineGroup& disc = *game.ld->_currentRotationPivots.at(0);
        engine::InputSystem& input = game.rt->Service<engine::InputSystem>();
        // Gives the screen point 0.8 units from the disc's centre, with 0 degrees straight above
        // it: onDisc(0) is world (0.5, 1.3) and onDisc(90) is (-0.3, 0.5).
        auto onDisc = [&](float degrees) {
            float a = glm::radians(90.0f + degrees);
            return game.Screen(glm::vec2(0.5f, 0.5f) + 0.8f * glm::vec2(std::cos(a), std::sin(a)));
        };
        frames.clear();
        // Clocks the step alone; pointer events are fed before it, outside the measured span.
        auto timed = [&] {
            const auto start = Clock::now();
            game.rt->Step(1, 1.0f / 60.0f);
            frames.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        };
        input.FeedPointerDown(onDisc(0));
        timed();
        // A quarter and a half dragged over 40 frames, released short of the quarter.
        for (int i = 1; i <= 40; ++i) {
            // The finger advances 2.5 degrees a frame and reaches 100 on the fortieth.
            input.FeedPointerMove(onDisc(100.0f * static_cast<float>(i) / 40.0f));
            timed();
        }
        input.FeedPointerUp(onDisc(100.0f));
        // This is frame 42 after the press and the 40 moves. The cap of 400 below counts those
        // too, so settling can add at most 358.
        timed();
        while (disc.IsRotating() && frames.size() < 400) timed();
        angle = disc.Angle();
        double sum = 0;
        for (double f : frames) sum += f;
        mean = sum / static_cast<double>(frames.size());
        // Sorting loses the time order, which nothing later needs: the last entry is the slowest
        // frame and the middle one the median.
        std::sort(frames.begin(), frames.end());
        worst = frames.back();
        state.SetIterationTime(frames[frames.size() / 2]);
    }
    // The counters describe the last iteration, since the frames and figures are replaced in each
    // one.
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["mean_us"] = mean * 1e6;
    state.counters["worst_us"] = worst * 1e6;
    // 90 when the disc settled on the quarter.
    state.counters["angle"] = angle;
}
BENCHMARK(BM_TurnFourPieceDiscFrameByFrame)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMicrosecond);

// The shipped level with a turning group and the most waypoints.
Level BiggestGroupLevel(size_t& waypoints) {
    std::ifstream in(TORVY_CONTENT_DIR "/worlds.json");
    json doc = json::parse(in);
    WorldContent content = ContentLoader::ParseWorlds(doc.dump(), "worlds.json", 8);
    Level best;
    waypoints = 0;
    for (const World& w : content.worlds) {
        for (const Level& l : w.levels) {
            // Levels without a turning group are dropped before the costly part, which is opening
            // a whole game.
            bool turns = std::any_of(l.moveablesList.begin(), l.moveablesList.end(), [](auto& m) {
                return m.splineGroupType == SplineGroupType::rotatable;
            });
            if (!turns) continue;
            // Waypoints are counted in a running game, so the level is opened for it. The probe
            // goes at the end of each pass, before the next one opens.
            GameOnLevel probe(l);
            size_t n = WaypointMaster::Instance()->GetAllWaypoints().size();
            // The strict comparison keeps the earlier level on a tie. If nothing qualifies, the
            // result is a default Level with a count of 0.
            if (n > waypoints) {
                waypoints = n;
                best = l;
            }
        }
    }
    return best;
}

void BM_IsRotationClearOnTheBiggestGroupLevel(benchmark::State& state) {
    size_t waypoints = 0;
    Level level = BiggestGroupLevel(waypoints);
    GameOnLevel game(level);
    // The search and the opening happen before the timed loop. The first pivot is measured, and
    // at() throws if the level built none.
    RotatableSplineGroup& disc = *game.ld->_currentRotationPivots.at(0);
    int clear = 0;
    for (auto _ : state) {
        // One iteration covers four tests, so a single test costs about a quarter of the reported
        // time. Summing the answers keeps the calls from being optimised away.
        for (float d : {0.0f, 90.0f, -90.0f, 180.0f}) clear += disc.IsRotationClear(d) ? 1 : 0;
        benchmark::DoNotOptimize(clear);
    }
    state.counters["waypoints"] = static_cast<double>(waypoints);
    state.counters["pieces"] = static_cast<double>(disc.registeredPieces.size());
}
// Four candidates a call, as a release that finds none clear tries them all.
BENCHMARK(BM_IsRotationClearOnTheBiggestGroupLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
