#pragma once
// Screen-space canvases and the UI service that lays them out, raycasts into them and lists what
// they draw.
//
// A canvas's root stands at the centre of the screen, scaled by its scale factor, so its world
// units are screen pixels (origin bottom left, y up) and its rectangle is the screen size in
// canvas units. Drawing order inside a canvas is the hierarchy's, depth first, children in
// sibling order, later on top; canvases draw by sorting order, ties in the order they were
// enabled.
#include <array>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Runtime.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutInputs.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Canvas : public Component {
  public:
    int sortingOrder = 0;

    float ScaleFactor() const;
    RectTransform& Rect();
    // Objects whose graphics hold the screen point, topmost first. Only raycast targets under
    // groups that block raycasts count, and only inside their masks.
    std::vector<Object*> Raycast(glm::vec2 screen);
    // The first of those, or null.
    Object* RaycastTop(glm::vec2 screen);
    void BuildDrawList(CanvasDrawList& out);
    // Places the root for the screen and runs layout below it.
    void UpdateLayout();
    // The same, skipped when nothing the layout reads changed since the last one: laying out
    // what is already laid out moves nothing.
    void UpdateLayoutIfChanged();

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    // An object a raycast may hit, as the last layout left it.
    struct RaycastTarget {
        Object* object = nullptr;
        std::array<glm::vec2, 4> corners{};
        bool clipped = false;
        UiRect clip;
    };

    bool InputsUnchanged();
    void RememberLayout();
    // What a raycast may hit, or null when something changed since the last layout.
    const std::vector<RaycastTarget>* Targets();
    std::vector<Object*> RaycastByWalk(glm::vec2 screen);

    LayoutInputs inputs_;
    std::vector<RaycastTarget> targets_;
    bool targetsBuilt_ = false;
};

// Scales a canvas for the screen: a constant factor, or the reference resolution matched to the
// screen's width (match 0), height (match 1) or between, on a logarithmic scale.
class CanvasScaler : public Component {
  public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    float scaleFactor = 1.0f;
    glm::vec2 referenceResolution{800.0f, 600.0f};
    float matchWidthOrHeight = 0.0f;

    float ScaleFactorFor(glm::vec2 screen) const;
};

class UiSystem : public RuntimeService {
  public:
    explicit UiSystem(Runtime& runtime) : RuntimeService(runtime) {}

    // Pixels; the platform sets it when the window opens or changes size.
    void SetScreenSize(glm::vec2 size) { screenSize_ = size; }
    glm::vec2 ScreenSize() const { return screenSize_; }

    // Root canvases in drawing order (bottom first).
    std::vector<Canvas*> Canvases() const;
    void UpdateLayout();
    // Over every canvas, topmost first.
    std::vector<Object*> Raycast(glm::vec2 screen);
    Object* RaycastTop(glm::vec2 screen);
    // Lays out and lists every canvas, bottom first.
    const std::vector<CanvasDrawList>& BuildDrawLists();
    const std::vector<CanvasDrawList>& LastDrawLists() const { return drawLists_; }

    // Keeps layouts settled each frame whether or not anything draws them.
    void Draw() override { LayOutForThisFrame(); }

    void Register(Canvas* canvas);
    void Unregister(Canvas* canvas);

  private:
    // Lays out once per frame: the drawing and the frame hook both ask within the same phase.
    void LayOutForThisFrame();

    glm::vec2 screenSize_{1280.0f, 720.0f};
    uint64_t laidOutFrame_ = 0;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<CanvasDrawList> drawLists_;
};

// Lays out the subtree of a rectangle at once (positions are otherwise settled before drawing).
void ForceRebuildLayoutImmediate(RectTransform& rect);

}  // namespace engine
