/*
 * Measures the tween service alone: the load is started once, before timing, and each iteration
 * then moves the clock and updates the service directly instead of stepping the whole runtime.
 */
#include <benchmark/benchmark.h>

#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"

namespace {

// A busy board: a thousand tweens running at once, advanced one frame per iteration.
void BM_ThousandRunningTweens(benchmark::State& state) {
    engine::Runtime rt;
    std::vector<engine::Object*> objects;
    for (int i = 0; i < 100; ++i) objects.push_back(&rt.CreateObject("o"));
    auto& service = rt.Service<engine::TweenService>();
    auto refill = [&] {
        for (int i = 0; i < 1000; ++i) {
            // Since 100 is a multiple of 4, tweens sharing an object are of one kind: object 1
            // gets i = 1, 101 up to 901, all scales.
            engine::Transform& t = objects[static_cast<size_t>(i % 100)]->GetTransform();
            switch (i % 4) {
                case 0:
                    // At 1/60 a step, a length of 1e6 takes about 60 million iterations, so the
                    // load stays constant while timed.
                    engine::Tweens::LocalMove(t, glm::vec3(static_cast<float>(i), 1, 0), 1e6f);
                    break;
                case 1:
                    engine::Tweens::LocalScale(t, glm::vec3(2.0f), 1e6f)
                        .SetEase(engine::Ease::InOutQuad);
                    break;
                case 2:
                    engine::Tweens::LocalRotate(t, glm::vec3(0, 0, 600), 1e6f,
                                                engine::RotateMode::LongWay);
                    break;
                default:
                    engine::Tweens::Float(0, 1, 1e6f, [](float) {}).SetEase(engine::Ease::OutBack);
                    break;
            }
        }
    };
    refill();
    engine::Clock& clock = rt.GetClock();
    for (auto _ : state) {
        clock.Advance(1.0f / 60.0f);
        service.Update();
    }
    // Read after the loop, so a figure below 1000 reveals tweens that did not stay active.
    state.counters["tweens"] = static_cast<double>(service.ActiveCount());
    state.SetLabel("aim: under 0.1 ms a frame");
}
BENCHMARK(BM_ThousandRunningTweens)->Unit(benchmark::kMicrosecond);

}  // namespace
