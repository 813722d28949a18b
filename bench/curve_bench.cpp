// Costs of the curve work done while a level plays: a track's tube rebuilt on every frame of
// its draw-on, and points looked up by arc length.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Runtime.h"
#include "engine/curve/Spline.h"
#include "engine/curve/TubeExtrude.h"
#include "engine/render/Mesh.h"
#include "track/CustomSplineExtrude.h"

namespace {

engine::BezierKnot Knot(float x, float y) {
    engine::BezierKnot k;
    k.position = glm::vec3(x, y, 0.0f);
    return k;
}

// A 3-unit straight as levels store it: two knots, zero tangents.
engine::Spline Straight3() {
    return engine::Spline({Knot(0, 0), Knot(3, 0)});
}

// A big U-turn, about 3.16 units: three curved segments.
engine::Spline BigUturn() {
    auto knot = [](float x, float y, float in, float out) {
        engine::BezierKnot k = Knot(x, y);
        k.tangentIn = glm::vec3(in, 0, 0);
        k.tangentOut = glm::vec3(out, 0, 0);
        k.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
        return k;
    };
    engine::BezierKnot apex = knot(1, 1, 0, 0);
    apex.tangentIn = glm::vec3(0, 0.65f, 0);
    apex.tangentOut = glm::vec3(0, -0.65f, 0);
    return engine::Spline({knot(0, 0, -0.5f, 0.5f), apex, knot(2, 0, 0.5f, -0.5f)});
}

engine::TubeSettings TrackTube(float end) {
    engine::TubeSettings s;
    s.radius = 0.04f;
    s.sides = 8;
    s.segmentsPerUnit = 50.0f;
    s.capped = true;
    s.range = {0.0f, end};
    return s;
}

void BM_ExtrudeStraight3(benchmark::State& state) {
    engine::Spline spline = Straight3();
    engine::Mesh mesh;
    for (auto _ : state) {
        engine::ExtrudeTube(mesh, spline, TrackTube(1.0f));
        benchmark::DoNotOptimize(mesh.positions.data());
    }
    state.counters["vertices"] = double(mesh.positions.size());
}
BENCHMARK(BM_ExtrudeStraight3);

void BM_ExtrudeBigUturn(benchmark::State& state) {
    engine::Spline spline = BigUturn();
    engine::Mesh mesh;
    for (auto _ : state) {
        engine::ExtrudeTube(mesh, spline, TrackTube(1.0f));
        benchmark::DoNotOptimize(mesh.positions.data());
    }
}
BENCHMARK(BM_ExtrudeBigUturn);

// The curve changed since the last rebuild, so its length table is rebuilt as well.
void BM_ExtrudeStraight3AfterEdit(benchmark::State& state) {
    engine::Spline spline = Straight3();
    engine::Mesh mesh;
    for (auto _ : state) {
        spline.SetKnot(1, Knot(3, 0));
        engine::ExtrudeTube(mesh, spline, TrackTube(1.0f));
        benchmark::DoNotOptimize(mesh.positions.data());
    }
}
BENCHMARK(BM_ExtrudeStraight3AfterEdit);

// The component's whole rebuild, as the draw-on tween calls it each frame.
void BM_ComponentRebuildStraight3(benchmark::State& state) {
    engine::Runtime rt;
    engine::Object& object = rt.CreateObject("track");
    auto& holder = object.AddComponent<engine::SplineContainer>();
    holder.GetSpline() = Straight3();
    auto& tube = object.AddComponent<CustomSplineExtrude>();
    tube.m_Container = &holder;
    tube.SetRadius(0.04f);
    tube.SetSegmentsPerUnit(50.0f);
    float end = 0.0f;
    for (auto _ : state) {
        end = end >= 1.0f ? 0.01f : end + 0.01f;
        tube.SetRange({0.0f, end});
        tube.Rebuild();
    }
}
BENCHMARK(BM_ComponentRebuildStraight3);

template <engine::Spline (*Make)()>
void BM_Evaluate10000ByArcLength(benchmark::State& state) {
    engine::Spline spline = Make();
    spline.Length();
    for (auto _ : state) {
        glm::vec3 sum(0.0f);
        for (int i = 0; i < 10000; ++i) sum += spline.EvaluatePosition(float(i) / 9999.0f);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Evaluate10000ByArcLength<Straight3>);
BENCHMARK(BM_Evaluate10000ByArcLength<BigUturn>);

}  // namespace
