/*
 * Builds a canvas, a grid object under it and, for each cell, a button with a label child, all
 * inside a runtime that the caller owns. The style picks the font, label text, text sizing, sprite
 * and alignment, while the geometry stays fixed so that runs differ only by style. BuildLevelGrid
 * returns raw pointers to components of that runtime, so they must not outlive it. It steps no
 * frame itself.
 */
#pragma once
// The level grid the interface benchmarks measure: 40 buttons with labels in 7 columns on a
// 1080 x 1920 canvas.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/text/Font.h"
#include "engine/text/Text.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Selectable.h"

namespace bench {

struct LevelGridStyle {
    std::string fontFamily = "DejaVu Sans";
    // The label of button i (from 0).
    std::function<std::string(int)> label = [](int i) { return std::to_string(i + 1); };
    // Auto-sized labels shrink to fit; otherwise they keep 48 px.
    bool autoSizeLabels = false;
    // Buttons drawn as sliced rounded rectangles rather than plain quads.
    bool slicedButtons = false;
    bool alignUpperCenter = false;
};

struct LevelGridParts {
    engine::RectTransform* gridRect = nullptr;
    std::vector<engine::Text*> labels;
};

inline LevelGridParts BuildLevelGrid(engine::Runtime& rt, const LevelGridStyle& style) {
    LevelGridParts parts;
    // Same size as the scaler's reference resolution below, so the ratio between the two is 1.
    rt.Service<engine::UiSystem>().SetScreenSize({1080, 1920});
    engine::Object& canvasObj = rt.CreateObject("Canvas");
    canvasObj.AddComponent<engine::RectTransform>();
    canvasObj.AddComponent<engine::Canvas>();
    canvasObj.AddComponent<engine::CanvasScaler>().referenceResolution = {1080, 1920};
    engine::Object& gridObj = rt.CreateObject("Grid");
    gridObj.GetTransform().SetParent(&canvasObj.GetTransform(), false);
    parts.gridRect = &gridObj.AddComponent<engine::RectTransform>();
    // Seven cells of 120 with six gaps of 20 take 960 of the 1000 width; 40 buttons make six rows,
    // 820 high, so the grid fits.
    parts.gridRect->SetSizeDelta({1000, 1000});
    auto& grid = gridObj.AddComponent<engine::GridLayoutGroup>();
    grid.constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid.constraintCount = 7;
    grid.cellSize = {120, 120};
    grid.spacing = {20, 20};
    if (style.alignUpperCenter) grid.childAlignment = engine::LayoutAlignment::UpperCenter;
    auto font = engine::Font::Find(style.fontFamily);
    for (int i = 0; i < 40; ++i) {
        engine::Object& b = rt.CreateObject("Level");
        b.GetTransform().SetParent(&gridObj.GetTransform(), false);
        b.AddComponent<engine::RectTransform>();
        auto& image = b.AddComponent<engine::Image>();
        if (style.slicedButtons) {
            image.sprite = "roundedRect";
            image.type = engine::Image::Type::Sliced;
        }
        b.AddComponent<engine::Button>();
        engine::Object& l = rt.CreateObject("Label");
        l.GetTransform().SetParent(&b.GetTransform(), false);
        auto& lr = l.AddComponent<engine::RectTransform>();
        // Anchors from corner to corner with a zero size delta stretch the label over its button,
        // so it follows whatever size the grid gives the cell.
        lr.SetAnchors(glm::vec2(0), glm::vec2(1));
        lr.SetSizeDelta(glm::vec2(0));
        auto& t = l.AddComponent<engine::Text>();
        t.font = font;
        // Called once per button with the index from 0; an empty function would throw here.
        t.text = style.label(i);
        if (style.autoSizeLabels) {
            t.autoSize = true;
            t.fontSizeMin = 12;
            t.fontSizeMax = 48;
        } else {
            t.fontSize = 48;
        }
        t.alignH = engine::TextAlignH::Center;
        t.alignV = engine::TextAlignV::Middle;
        // Index i in labels is the label of button i.
        parts.labels.push_back(&t);
    }
    return parts;
}

}  // namespace bench
