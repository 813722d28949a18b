/*
 * Gathers the active children that have a rectangle, settles a column count, aligns the block of
 * cells inside the padding and writes anchors, size and position to each child. Skipped children
 * leave no hole in the grid. AppendLayoutInputs must report every setting the placement reads, or
 * a change to it would not trigger a new layout.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

namespace engine {

void GridLayoutGroup::RebuildLayout() {
    RectTransform* rect = GetComponent<RectTransform>();
    if (rect == nullptr) return;
    std::vector<RectTransform*> children;
    for (Transform* t : GetTransform().Children()) {
        Object& o = t->GetObject();
        if (!o.ActiveSelf() || o.IsDestroyed()) continue;
        if (RectTransform* r = o.GetComponent<RectTransform>()) children.push_back(r);
    }
    int count = static_cast<int>(children.size());
    if (count == 0) return;

    glm::vec2 size = rect->Size();
    glm::vec2 step = cellSize + spacing;
    int columns = 1;
    if (constraint == Constraint::FixedColumnCount) {
        columns = std::max(1, constraintCount);
    } else if (constraint == Constraint::FixedRowCount) {
        int rows = std::max(1, constraintCount);
        // Rounded up: 7 children in 3 rows take (7 + 2) / 3 = 3 columns.
        columns = (count + rows - 1) / rows;
    } else {
        // The last column has no gap after it, so one spacing is added back: a width of 320 with
        // cells of 100 and gaps of 10 gives 330 / 110 = 3 columns. The 0.001 keeps a rounding
        // error from losing the third.
        float width = size.x - padding.left - padding.right + spacing.x;
        columns = step.x > 0.0f ? std::max(1, static_cast<int>(std::floor(width / step.x + 0.001f)))
                                : count;
    }
    int usedColumns = std::clamp(columns, 1, count);
    int usedRows = (count + columns - 1) / columns;
    glm::vec2 block{usedColumns * cellSize.x + (usedColumns - 1) * spacing.x,
                    usedRows * cellSize.y + (usedRows - 1) * spacing.y};
    glm::vec2 available{size.x - padding.left - padding.right,
                        size.y - padding.top - padding.bottom};
    int a = static_cast<int>(childAlignment);
    // Depends on the order of LayoutAlignment, three to a row: MiddleRight is 5, so alignX is 2 *
    // 0.5 = 1 and alignY is 1 * 0.5.
    float alignX = static_cast<float>(a % 3) * 0.5f;
    float alignY = static_cast<float>(a / 3) * 0.5f;
    // Offsets from the rectangle's top left corner, x right and y down.
    glm::vec2 start{padding.left + (available.x - block.x) * alignX,
                    padding.top + (available.y - block.y) * alignY};
    for (int i = 0; i < count; ++i) {
        RectTransform* child = children[static_cast<size_t>(i)];
        int col = i % columns;
        int row = i / columns;
        // With both anchors on one point the size is just sizeDelta. They are set before the
        // position, which is measured from them.
        child->SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
        child->SetSizeDelta(cellSize);
        glm::vec2 pivot = child->Pivot();
        float x = start.x + step.x * static_cast<float>(col) + cellSize.x * pivot.x;
        float y = start.y + step.y * static_cast<float>(row) + cellSize.y * (1.0f - pivot.y);
        child->SetAnchoredPosition({x, -y});
    }
}

bool GridLayoutGroup::AppendLayoutInputs(UiFingerprint& out) const {
    out.Add(padding.left);
    out.Add(padding.right);
    out.Add(padding.top);
    out.Add(padding.bottom);
    out.Add(cellSize);
    out.Add(spacing);
    out.Add(childAlignment);
    out.Add(constraint);
    out.Add(constraintCount);
    return true;
}

}  // namespace engine
