// Frame cost of the object model and the routine scheduler.
#include <benchmark/benchmark.h>

#include "engine/core/Runtime.h"

namespace {

struct Spinner : engine::Component {
    float angle = 0.0f;
    void Update() override {
        // 90 degrees a second, so a step of 1/60 s adds 1.5 degrees; the angle is not wrapped.
        angle += 90.0f * engine::Time::DeltaTime();
        GetTransform().SetLocalEulerAngles({0.0f, 0.0f, angle});
    }
};

void BM_FrameOf1000UpdatingObjects(benchmark::State& state) {
    engine::Runtime rt;
    for (int i = 0; i < 1000; ++i) rt.CreateObject("o").AddComponent<Spinner>();
    // One step before timing keeps first-frame work out of the measured frames.
    rt.Step();
    for (auto _ : state) rt.Step();
}
BENCHMARK(BM_FrameOf1000UpdatingObjects)->Unit(benchmark::kMicrosecond);

struct Host : engine::Component {};

engine::Routine Waiter() {
    // Never finishes, so each of the 1000 routines is still waiting at every measured step.
    for (;;) co_await engine::NextFrame{};
}

void BM_ResumeOf1000WaitingRoutines(benchmark::State& state) {
    engine::Runtime rt;
    auto& host = rt.CreateObject("host").AddComponent<Host>();
    for (int i = 0; i < 1000; ++i) host.StartRoutine(Waiter());
    // Run before timing, so the loop measures routines that are already under way.
    rt.Step();
    for (auto _ : state) rt.Step();
}
BENCHMARK(BM_ResumeOf1000WaitingRoutines)->Unit(benchmark::kMicrosecond);

}  // namespace
