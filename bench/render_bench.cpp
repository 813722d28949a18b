// The CPU side of a frame: collecting, sorting and comparing the draw list of a busy board.
#include <benchmark/benchmark.h>

#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

namespace {

using namespace engine;

// 300 sprites over three sorting layers, as a large board with pieces, tracks and circles has.
void BuildBoard(Runtime& rt) {
    SortingLayers::Define({"Background", "Default", "Pieces"});
    Object& cam = rt.CreateObject("Main Camera");
    cam.tag = "MainCamera";
    cam.GetTransform().SetPosition({0, 0, -10});
    cam.AddComponent<Camera>().orthographicSize = 8;
    const char* sprites[] = {"roundedRect", "circle", "hexagon", "ring", "square_outline"};
    const char* layers[] = {"Background", "Default", "Pieces"};
    for (int i = 0; i < 300; ++i) {
        Object& o = rt.CreateObject("Sprite");
        o.GetTransform().SetPosition({static_cast<float>(i % 20) - 10.0f,
                                      static_cast<float>(i / 20) - 7.0f,
                                      -0.1f * static_cast<float>(i % 7)});
        auto& sr = o.AddComponent<SpriteRenderer>();
        sr.sprite = SpriteLibrary::Get(sprites[i % 5]);
        sr.sortingLayerName = layers[i % 3];
        sr.sortingOrder = i % 9;
        sr.color = Color(0.5f, 0.2f, 0.8f, 1.0f);
        if (i % 4 == 0) {
            sr.drawMode = SpriteDrawMode::Sliced;
            sr.size = {2.25f, 2.0f};
        }
    }
}

void BM_BuildDrawList300Sprites(benchmark::State& state) {
    Runtime rt;
    BuildBoard(rt);
    RenderSystem& renderer = rt.Service<RenderSystem>();
    DrawFrame frame;
    renderer.BuildFrame(frame);
    for (auto _ : state) {
        renderer.BuildFrame(frame);
        benchmark::DoNotOptimize(frame.items.data());
    }
    state.counters["items"] = static_cast<double>(frame.items.size());
}
BENCHMARK(BM_BuildDrawList300Sprites)->Unit(benchmark::kMicrosecond);

// A resting board: build, find it equal to the last frame, draw nothing.
void BM_IdleFrame300Sprites(benchmark::State& state) {
    Runtime rt;
    BuildBoard(rt);
    RenderSystem& renderer = rt.Service<RenderSystem>();
    renderer.Draw();
    for (auto _ : state) renderer.Draw();
    state.counters["skipped"] = static_cast<double>(renderer.SkippedFrames());
}
BENCHMARK(BM_IdleFrame300Sprites)->Unit(benchmark::kMicrosecond);

// One sprite of the 300 moves a little every frame, as a hint's dot does: build the frame, find
// the rectangle that changed, keep the frame for the next comparison.
void BM_DamageOneMovingSprite300Sprites(benchmark::State& state) {
    Runtime rt;
    BuildBoard(rt);
    RenderSystem& renderer = rt.Service<RenderSystem>();
    Object& dot = rt.CreateObject("Dot");
    auto& sr = dot.AddComponent<SpriteRenderer>();
    sr.sprite = SpriteLibrary::Get("circle");
    sr.sortingLayerName = "Pieces";
    DrawFrame before, after;
    renderer.BuildFrame(before);
    ClipRect damage;
    float x = 0.0f;
    for (auto _ : state) {
        x = x > 5.0f ? 0.0f : x + 0.01f;
        dot.GetTransform().SetPosition({x, 0, -1});
        renderer.BuildFrame(after);
        benchmark::DoNotOptimize(RenderSystem::FindDamage(before, after, damage));
        std::swap(before, after);
    }
    state.counters["damage_px"] = static_cast<double>(damage.Area());
}
BENCHMARK(BM_DamageOneMovingSprite300Sprites)->Unit(benchmark::kMicrosecond);

}  // namespace
