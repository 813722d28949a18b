#pragma once
// Drawable UI elements. A graphic is also what UI raycasts hit.
#include <string>

#include "engine/core/Object.h"
#include "engine/render/Color.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Where a graphic is drawn from: the groups' alpha and the masks above it.
struct UiDrawContext {
    float alpha = 1.0f;
    bool clipped = false;
    UiRect clip;
};

class Graphic : public Component {
  public:
    Color color{1.0f};
    bool raycastTarget = true;

    RectTransform* Rect() const { return GetComponent<RectTransform>(); }
    virtual void AppendDrawItems(const UiDrawContext& ctx, std::vector<UiDrawItem>& out) = 0;
    // Hit by a raycast at this world point (screen pixels for screen-space canvases): inside
    // the rectangle. Canvases keep the rectangles between layouts, so a hit reads nothing else.
    bool HitTest(glm::vec2 world) const;
};

class Image : public Graphic {
  public:
    enum class Type {
        Simple,  // the sprite stretched over the rectangle
        Sliced,  // the sprite built at the rectangle's size: corners and outlines keep their width
    };
    // Canvas units to one unit of a sliced sprite, before the multiplier.
    static constexpr float kPixelsPerUnit = 100.0f;

    // The sprite's name; empty draws a plain quad of the colour.
    std::string sprite;
    Type type = Type::Simple;
    float pixelsPerUnitMultiplier = 1.0f;

    void AppendDrawItems(const UiDrawContext& ctx, std::vector<UiDrawItem>& out) override;
};

// Components that place their children (layout groups); run by the canvas's layout pass, top
// down, before the children are looked at.
class LayoutController {
  public:
    virtual ~LayoutController() = default;
    virtual void RebuildLayout() = 0;
    // Adds every setting RebuildLayout reads beyond the hierarchy and the rectangles, so that a
    // canvas lays out again when one changes. A controller that cannot tell returns false, and
    // its canvas then lays out every time.
    virtual bool AppendLayoutInputs(UiFingerprint& out) const {
        (void)out;
        return false;
    }
};

}  // namespace engine
