#pragma once
// The rectangle of a UI object, kept beside its Transform. The Transform's local position stays
// the truth (so tweens and game code move UI objects as they move anything else); the rectangle
// adds anchors in the parent's rectangle, a pivot and a size.
//
// The pivot sits at the local position. The anchored position is that point measured from the
// anchor reference: the pivot's share of the anchor box in the parent's rectangle. When the
// parent's rectangle changes (a new screen size), the object moves with its anchors.
#include <array>
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/ui/UiFingerprint.h"

namespace engine {

struct UiRect {
    glm::vec2 min{0.0f};
    glm::vec2 size{0.0f};
    glm::vec2 Max() const { return min + size; }
    glm::vec2 Center() const { return min + size * 0.5f; }
    bool Contains(glm::vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
};

class RectTransform : public Component {
  public:
    const glm::vec2& AnchorMin() const { return anchorMin_; }
    const glm::vec2& AnchorMax() const { return anchorMax_; }
    const glm::vec2& Pivot() const { return pivot_; }
    const glm::vec2& SizeDelta() const { return sizeDelta_; }
    // Anchors and pivot change with the anchored position kept, as an editor would not.
    void SetAnchorMin(glm::vec2 v);
    void SetAnchorMax(glm::vec2 v);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    void SetPivot(glm::vec2 v);
    void SetSizeDelta(glm::vec2 v) { sizeDelta_ = v; }

    glm::vec2 AnchoredPosition();
    void SetAnchoredPosition(glm::vec2 p);
    // The rectangle's size (the anchor box plus the size delta).
    glm::vec2 Size() const;
    // Sets sizeDelta so that the rectangle has this size under the current anchors.
    void SetSize(glm::vec2 size);
    // In this object's local space: the pivot is the origin.
    UiRect Rect() const;
    // World corners: bottom left, top left, top right, bottom right. For screen-space canvases
    // world units are screen pixels.
    std::array<glm::vec2, 4> WorldCorners() const;
    bool ContainsWorldPoint(glm::vec2 world) const;
    // The test ContainsWorldPoint makes, on corners already known.
    static bool QuadContains(const std::array<glm::vec2, 4>& corners, glm::vec2 world);

    RectTransform* ParentRect() const;
    // Follows the parent's rectangle if it changed since the last look.
    void Sync();
    // Everything of this rectangle that Sync and the size read, its last look included.
    void AppendLayoutInputs(UiFingerprint& out) const;

  private:
    glm::vec2 AnchorReference() const;

    glm::vec2 anchorMin_{0.5f};
    glm::vec2 anchorMax_{0.5f};
    glm::vec2 pivot_{0.5f};
    glm::vec2 sizeDelta_{100.0f};
    glm::vec2 lastReference_{0.0f};
    uint64_t lastParent_ = 0;
    bool placed_ = false;
};

}  // namespace engine
