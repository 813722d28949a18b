#pragma once
// Places the active children of its rectangle in a grid of equal cells, row by row from the top
// left. Each child is anchored at the top left and sized to the cell. The layout runs before
// every drawing; ForceRebuildLayoutImmediate (or RebuildLayout) runs it at once.
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

struct RectOffset {
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
};

// Where the block of cells sits when it is smaller than the rectangle.
enum class LayoutAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class GridLayoutGroup : public Component, public LayoutController {
  public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    RectOffset padding;
    glm::vec2 cellSize{100.0f};
    glm::vec2 spacing{0.0f};
    LayoutAlignment childAlignment = LayoutAlignment::UpperLeft;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void RebuildLayout() override;
    bool AppendLayoutInputs(UiFingerprint& out) const override;
};

}  // namespace engine
