// CPU cost of laying out the level grid: 40 buttons with labels in 7 columns, and the glyph
// atlas memory that CJK labels take.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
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
        rt.Service<engine::UiSystem>().SetScreenSize({1080, 1920});
        engine::Object& canvasObj = rt.CreateObject("Canvas");
        canvasObj.AddComponent<engine::RectTransform>();
        canvasObj.AddComponent<engine::Canvas>();
        auto& scaler = canvasObj.AddComponent<engine::CanvasScaler>();
        scaler.referenceResolution = {1080, 1920};
        engine::Object& gridObj = rt.CreateObject("Grid");
        gridObj.GetTransform().SetParent(&canvasObj.GetTransform(), false);
        gridRect = &gridObj.AddComponent<engine::RectTransform>();
        gridRect->SetSizeDelta({1000, 1000});
        auto& grid = gridObj.AddComponent<engine::GridLayoutGroup>();
        grid.constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
        grid.constraintCount = 7;
        grid.cellSize = {120, 120};
        grid.spacing = {20, 20};
        grid.childAlignment = engine::LayoutAlignment::UpperCenter;
        auto font = engine::Font::Find(family);
        for (int i = 0; i < 40; ++i) {
            engine::Object& b = rt.CreateObject("Level");
            b.GetTransform().SetParent(&gridObj.GetTransform(), false);
            b.AddComponent<engine::RectTransform>();
            b.AddComponent<engine::Image>();
            b.AddComponent<engine::Button>();
            engine::Object& l = rt.CreateObject("Label");
            l.GetTransform().SetParent(&b.GetTransform(), false);
            auto& lr = l.AddComponent<engine::RectTransform>();
            lr.SetAnchors(glm::vec2(0), glm::vec2(1));
            lr.SetSizeDelta(glm::vec2(0));
            auto& t = l.AddComponent<engine::Text>();
            t.font = font;
            t.text = words[static_cast<size_t>(i) % words.size()] + std::to_string(i + 1);
            t.autoSize = true;
            t.fontSizeMin = 12;
            t.fontSizeMax = 48;
            t.alignH = engine::TextAlignH::Center;
            t.alignV = engine::TextAlignV::Middle;
            labels.push_back(&t);
        }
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

}  // namespace
