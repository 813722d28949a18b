// CPU cost of drawing the level grid (40 labelled buttons in 7 columns) through the renderer:
// turning the canvas's draw list into overlay items, for a frame where every item changed and
// for a resting frame where nothing did.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "LevelGrid.h"
#include "engine/core/Runtime.h"
#include "engine/render/RenderSystem.h"
#include "engine/text/Font.h"
#include "engine/text/Text.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiRenderBridge.h"

namespace {

struct LevelGrid {
    engine::Runtime rt;

    LevelGrid() {
        bench::LevelGridStyle style;
        style.slicedButtons = true;
        bench::BuildLevelGrid(rt, style);
        rt.Service<engine::RenderSystem>();
        rt.Step();
    }
};

// Every item converted afresh, as when the whole grid moves or recolours.
void BM_LevelGridOverlayChanged(benchmark::State& state) {
    LevelGrid grid;
    const auto& lists = grid.rt.Service<engine::UiSystem>().BuildDrawLists();
    std::vector<engine::DrawItem> overlay;
    for (auto _ : state) {
        engine::UiRenderBridge bridge(grid.rt);
        overlay.clear();
        bridge.AppendOverlay(lists, overlay);
        benchmark::DoNotOptimize(overlay.data());
    }
    state.counters["items"] = static_cast<double>(overlay.size());
}
BENCHMARK(BM_LevelGridOverlayChanged)->Unit(benchmark::kMicrosecond);

// A resting grid: the whole frame (layout, draw lists, overlay, comparison), nothing redrawn.
void BM_LevelGridFrameAtRest(benchmark::State& state) {
    LevelGrid grid;
    grid.rt.Service<engine::UiRenderBridge>();
    auto& render = grid.rt.Service<engine::RenderSystem>();
    grid.rt.Step();
    for (auto _ : state) render.Draw();
    if (render.RasterisedFrames() > 2) state.SkipWithError("a resting grid was drawn again");
}
BENCHMARK(BM_LevelGridFrameAtRest)->Unit(benchmark::kMicrosecond);

}  // namespace
