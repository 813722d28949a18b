#pragma once
// A scroll view: dragging moves the content inside the viewport, clamped so the content never
// leaves a gap at either end. The viewport clips what it shows (give it a RectMask).
#include "engine/input/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class ScrollRect : public Component,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler {
  public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // the scroll view's own rectangle when unset
    bool horizontal = false;
    bool vertical = true;

    // The content's local position in the viewport.
    glm::vec2 ContentPosition() const;
    void SetContentPosition(glm::vec2 p);

    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;

  private:
    glm::vec2 Clamp(glm::vec2 p) const;
    glm::vec2 startContent_{0.0f};
    glm::vec2 startPointer_{0.0f};
};

}  // namespace engine
