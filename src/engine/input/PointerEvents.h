#pragma once
// Pointer events: down, up, click, begin drag, drag, end drag, enter and exit, routed to the
// components of the object under the pointer.
//
// - What is under the pointer: UI first (a raycast into the canvases, topmost first; only
//   graphics under groups that block raycasts), then the world's 2D colliders, triggers too,
//   nearest to the camera first.
// - The event goes to the nearest object, from the hit one up through its ancestors, that has
//   an active and enabled component handling it; every such component of that object hears it.
// - Up, drags and the click go to the object that took the down. A click needs the release
//   over the same click handler; a drag begins once the pointer is a threshold away from where
//   it was pressed.
// - Enter and exit follow the hovered object and its ancestors.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

namespace engine {

struct PointerEventData {
    int64_t pointerId = kMousePointerId;
    glm::vec2 position{0.0f};           // screen pixels, y up
    glm::vec2 delta{0.0f};              // since the last event of this pointer
    glm::vec2 pressPosition{0.0f};      // where the current press began
    Ref<Object> pointerEnter;           // the object hovered
    Ref<Object> pointerPress;           // the object that took the down (or would take the click)
    Ref<Object> pointerDrag;            // the object that handles the drag
    Ref<Object> pointerCurrentRaycast;  // the first hit under the pointer
    bool eligibleForClick = false;
    bool dragging = false;
    bool pressed = false;
    int clickCount = 0;
};

class PointerDownHandler {
  public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class PointerUpHandler {
  public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
class PointerClickHandler {
  public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
class BeginDragHandler {
  public:
    virtual ~BeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class DragHandler {
  public:
    virtual ~DragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class EndDragHandler {
  public:
    virtual ~EndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
class PointerEnterHandler {
  public:
    virtual ~PointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class PointerExitHandler {
  public:
    virtual ~PointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};

class PointerEvents : public RuntimeService {
  public:
    explicit PointerEvents(Runtime& runtime);
    ~PointerEvents() override;

    // Pixels the pointer must travel from the press before a drag begins.
    float dragThreshold = 10.0f;
    // Where world hits are tested for a screen point. It starts as the main camera's
    // conversion at `screenToWorldDepth` from the camera (screen pixels taken as world units
    // while there is no camera); whoever owns another view may replace it.
    std::function<glm::vec2(glm::vec2 screen)> screenToWorld;
    float screenToWorldDepth = 10.0f;
    // An overlay drawn above everything (the authoring panel) that takes the points it covers:
    // nothing under them is hit.
    std::function<bool(glm::vec2 screen)> overlayCovers;

    // Everything under a screen point, in routing order: UI hits, then world hits.
    std::vector<Object*> RaycastAll(glm::vec2 screen);
    // The live data of a pointer, or null when it never reported.
    const PointerEventData* Pointer(int64_t pointerId = kMousePointerId) const;

    // Hover follows a resting mouse too: things may move under it.
    void Input() override;

    // The nearest object from start upwards with an active, enabled handler of type H.
    template <typename H>
    static Object* FindHandler(Object* start);

  private:
    // The first of RaycastAll: the world is asked only where no UI is hit.
    Object* RaycastTop(glm::vec2 screen);
    void OnRaw(const RawPointerEvent& e);
    void UpdateHover(PointerEventData& data, Object* current);
    void Press(PointerEventData& data, Object* current);
    void Release(PointerEventData& data, Object* current);
    void Drag(PointerEventData& data);

    std::map<int64_t, PointerEventData> pointers_;
    // Per pointer, the objects hovered, from the hit one up to its root.
    std::map<int64_t, std::vector<Ref<Object>>> hovered_;
    int listenerId_ = 0;
};

namespace detail {
template <typename H>
bool HasHandler(Object& o) {
    for (Component* c : o.GetComponents<Component>()) {
        if (ComponentCast<H>(c) != nullptr && c->IsActiveAndEnabled()) return true;
    }
    return false;
}
}  // namespace detail

template <typename H>
Object* PointerEvents::FindHandler(Object* start) {
    for (Object* o = start; o != nullptr;) {
        if (o->ActiveInHierarchy() && detail::HasHandler<H>(*o)) return o;
        Transform* parent = o->GetTransform().Parent();
        o = parent ? &parent->GetObject() : nullptr;
    }
    return nullptr;
}

// Calls fn on every active, enabled handler of type H on the object.
template <typename H, typename Fn>
void ExecuteHandlers(Object* object, Fn fn) {
    if (object == nullptr) return;
    Ref<Object> alive(object);
    for (Component* c : object->GetComponents<Component>()) {
        if (!alive) return;
        Ref<Component> comp(c);
        auto* h = ComponentCast<H>(c);
        if (h != nullptr && comp && c->IsActiveAndEnabled()) fn(*h);
    }
}

}  // namespace engine
