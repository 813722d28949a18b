// CPU cost of the checks every level passes at load: the largest level the loader takes
// (200 tracks, 200 pieces), laid and checked as the loader does for each level of the content.
#include <benchmark/benchmark.h>

#include "track/LevelChecks.h"

namespace {

Level LargestLevel() {
    Level level;
    level.levelName = "Largest";
    for (int i = 0; i < static_cast<int>(LevelLimits::kMaxTracks); ++i) {
        Level::SplineInfo track;
        track.knots = {engine::BezierKnot{}, engine::BezierKnot{}};
        track.knots[0].position = {0.0f, static_cast<float>(i), 0.0f};
        track.knots[1].position = {3.0f, static_cast<float>(i), 0.0f};
        level.splineInfoList.push_back(track);
        Level::APiece piece;
        piece.loc = {2.0f, static_cast<float>(i), 0.0f};
        piece.size = {1.0f, 1.0f};
        level.piecesList.push_back(piece);
    }
    return level;
}

void BM_CheckLargestLevel(benchmark::State& state) {
    Level level = LargestLevel();
    for (auto _ : state) benchmark::DoNotOptimize(CheckLevel(level));
}
BENCHMARK(BM_CheckLargestLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
