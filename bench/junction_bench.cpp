// The authoring tools' junction search on the biggest shipped level (most tracks), pair by pair
// and through bounds and sample grids.
#include <benchmark/benchmark.h>

#include "engine/core/Runtime.h"
#include "engine/curve/Spline.h"
#include "game/JunctionSearch.h"
#include "track/ContentLoader.h"

namespace {

// Gives one list of points per track, in the level's track order, each with kIncrement points.
// Both benchmarks call it before their timed loop, so they search the same input and neither
// measures the sampling.
JunctionSearch::Samples BiggestLevelSamples() {
    Content content = ContentLoader::LoadContent(TORVY_CONTENT_DIR);
    // Points into content, which lives until the function returns.
    const Level* biggest = nullptr;
    for (const World& w : content.worlds.worlds) {
        for (const Level& l : w.levels) {
            // Strictly more tracks are needed to replace the choice, so a tie keeps the first
            // level.
            if (biggest == nullptr || l.splineInfoList.size() > biggest->splineInfoList.size())
                biggest = &l;
        }
    }
    JunctionSearch::Samples samples;
    if (biggest == nullptr) return samples;
    // Needed only to host the spline components; the samples are kept as points, so they survive
    // its end.
    engine::Runtime rt;
    for (const Level::SplineInfo& info : biggest->splineInfoList) {
        auto& holder = rt.CreateObject("Spline").AddComponent<engine::SplineContainer>();
        for (const auto& k : info.knots) holder.GetSpline().Add(k);
        auto& points = samples.emplace_back();
        for (int a = 0; a < JunctionSearch::kIncrement; ++a) {
            // The cast avoids integer division, which would give 0 for each a. The parameter
            // starts at 0 and stops one step short of 1, so the track's very end is not sampled.
            points.push_back(
                holder.EvaluatePosition(static_cast<float>(a) / JunctionSearch::kIncrement));
        }
    }
    return samples;
}

void BM_JunctionSearchExhaustive(benchmark::State& state) {
    JunctionSearch::Samples samples = BiggestLevelSamples();
    for (auto _ : state) benchmark::DoNotOptimize(JunctionSearch::Exhaustive(samples));
}
BENCHMARK(BM_JunctionSearchExhaustive)->Unit(benchmark::kMillisecond);

void BM_JunctionSearchFast(benchmark::State& state) {
    JunctionSearch::Samples samples = BiggestLevelSamples();
    for (auto _ : state) benchmark::DoNotOptimize(JunctionSearch::Fast(samples));
}
BENCHMARK(BM_JunctionSearchFast)->Unit(benchmark::kMillisecond);

}  // namespace
