// CPU cost of drawing the level grid (40 labelled buttons in 7 columns) through the renderer:
// turning the canvas's draw list into overlay items, for a frame where every item changed and
// for a resting frame where nothing did.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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
        rt.Service<engine::UiSystem>().SetScreenSize({1080, 1920});
        engine::Object& canvasObj = rt.CreateObject("Canvas");
        canvasObj.AddComponent<engine::RectTransform>();
        canvasObj.AddComponent<engine::Canvas>();
        canvasObj.AddComponent<engine::CanvasScaler>().referenceResolution = {1080, 1920};
        engine::Object& gridObj = rt.CreateObject("Grid");
        gridObj.GetTransform().SetParent(&canvasObj.GetTransform(), false);
        gridObj.AddComponent<engine::RectTransform>().SetSizeDelta({1000, 1000});
        auto& grid = gridObj.AddComponent<engine::GridLayoutGroup>();
        grid.constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
        grid.constraintCount = 7;
        grid.cellSize = {120, 120};
        grid.spacing = {20, 20};
        auto font = engine::Font::Find("DejaVu Sans");
        for (int i = 0; i < 40; ++i) {
            engine::Object& b = rt.CreateObject("Level");
            b.GetTransform().SetParent(&gridObj.GetTransform(), false);
            b.AddComponent<engine::RectTransform>();
            auto& image = b.AddComponent<engine::Image>();
            image.sprite = "roundedRect";
            image.type = engine::Image::Type::Sliced;
            b.AddComponent<engine::Button>();
            engine::Object& l = rt.CreateObject("Label");
            l.GetTransform().SetParent(&b.GetTransform(), false);
            auto& lr = l.AddComponent<engine::RectTransform>();
            lr.SetAnchors(glm::vec2(0), glm::vec2(1));
            lr.SetSizeDelta(glm::vec2(0));
            auto& t = l.AddComponent<engine::Text>();
            t.font = font;
            t.text = std::to_string(i + 1);
            t.fontSize = 48;
            t.alignH = engine::TextAlignH::Center;
            t.alignV = engine::TextAlignV::Middle;
        }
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
