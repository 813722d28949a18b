// CPU cost of laying out the level grid: 40 buttons with labels in 7 columns, and the glyph
// atlas memory that CJK labels take.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "LevelGrid.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/PointerEvents.h"
#include "engine/text/Font.h"
#include "engine/text/Text.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Selectable.h"

namespace {

struct Grid {
    engine::Runtime rt;
    engine::RectTransform* gridRect = nullptr;
    std::vector<engine::Text*> labels;

    Grid(const char* family, const std::vector<std::string>& words) {
        bench::LevelGridStyle style;
        style.fontFamily = family;
        style.label = [&words](int i) {
            return words[static_cast<size_t>(i) % words.size()] + std::to_string(i + 1);
        };
        style.autoSizeLabels = true;
        style.alignUpperCenter = true;
        bench::LevelGridParts parts = bench::BuildLevelGrid(rt, style);
        gridRect = parts.gridRect;
        labels = std::move(parts.labels);
    }

    void LayOut() {
        engine::ForceRebuildLayoutImmediate(*gridRect);
        for (engine::Text* t : labels) t->ForceMeshUpdate(true);
        benchmark::DoNotOptimize(rt.Service<engine::UiSystem>().BuildDrawLists());
    }
};

void BM_LevelGridLayout(benchmark::State& state) {
    Grid grid("DejaVu Sans", {"", "Level ", "Ниво ", "Επίπεδο "});
    for (auto _ : state) grid.LayOut();
}
BENCHMARK(BM_LevelGridLayout)->Unit(benchmark::kMicrosecond);

void BM_LevelGridLayoutCjk(benchmark::State& state) {
    Grid grid("Noto Sans CJK SC", {"关卡", "第关", "世界关卡", "简体中文"});
    Grid more("Noto Sans CJK JP", {"レベル", "ステージ", "日本語"});
    Grid korean("Noto Sans CJK KR", {"레벨", "단계", "한국어"});
    // Three CJK fonts in use at once, more than the game ever shows.
    more.LayOut();
    korean.LayOut();
    for (auto _ : state) grid.LayOut();
    state.counters["atlas_MB"] =
        static_cast<double>(engine::Font::TotalAtlasBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LevelGridLayoutCjk)->Unit(benchmark::kMicrosecond);

// A frame of the level grid when nothing in it changes, with the mouse resting over a button:
// the frame's layout and the pointer's hover raycast.
void BM_LevelGridIdleFrame(benchmark::State& state) {
    engine::Runtime rt;
    rt.Service<engine::PointerEvents>();
    bench::BuildLevelGrid(rt, bench::LevelGridStyle{});
    rt.Service<engine::InputSystem>().FeedPointerMove({540, 1300});
    rt.Step(2);
    for (auto _ : state) rt.Step();
}
BENCHMARK(BM_LevelGridIdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
