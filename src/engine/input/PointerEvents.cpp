/*
 * Turns raw pointer reports into hover, press, drag and click calls on scene objects. A report
 * first updates its pointer's record, then the hit object is found with UI ahead of world
 * colliders, and the report's kind decides the order in which hover, drag, press and release run.
 * The record carries the press and drag targets from the down to the up, while a separate
 * per-pointer list of hovered objects tells enters from exits. Between reports, the per-frame
 * input phase repeats only the mouse's hit test and hover.
 */
#include "engine/input/PointerEvents.h"

#include <algorithm>

#include "engine/physics2d/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

namespace engine {

PointerEvents::PointerEvents(Runtime& runtime) : RuntimeService(runtime) {
    // The input service must exist first, so its input phase runs before this one's.
    listenerId_ = runtime_.Service<InputSystem>().AddPointerListener(
        [this](const RawPointerEvent& e) { OnRaw(e); });
    // The camera and depth are read on each call, so a change to either counts from the next hit
    // test.
    screenToWorld = [this](glm::vec2 screen) {
        const Camera* camera = Camera::Main();
        if (camera == nullptr) return screen;
        return glm::vec2(camera->ScreenToWorldPoint({screen, screenToWorldDepth}));
    };
}

PointerEvents::~PointerEvents() {
    if (auto* input = runtime_.FindService<InputSystem>())
        input->RemovePointerListener(listenerId_);
}

std::vector<Object*> PointerEvents::RaycastAll(glm::vec2 screen) {
    std::vector<Object*> hits;
    if (overlayCovers && overlayCovers(screen)) return hits;
    if (auto* ui = runtime_.FindService<UiSystem>()) hits = ui->Raycast(screen);
    if (auto* physics = runtime_.FindService<Physics2D>()) {
        glm::vec2 world = screenToWorld ? screenToWorld(screen) : screen;
        for (Collider2D* c : physics->OverlapPointAll(world)) hits.push_back(&c->GetObject());
    }
    return hits;
}

// The overlay test and the UI-before-world order must stay in step with RaycastAll, whose first
// entry this stands for.
Object* PointerEvents::RaycastTop(glm::vec2 screen) {
    if (overlayCovers && overlayCovers(screen)) return nullptr;
    if (auto* ui = runtime_.FindService<UiSystem>()) {
        if (Object* hit = ui->RaycastTop(screen)) return hit;
    }
    if (auto* physics = runtime_.FindService<Physics2D>()) {
        glm::vec2 world = screenToWorld ? screenToWorld(screen) : screen;
        std::vector<Collider2D*> hits = physics->OverlapPointAll(world);
        if (!hits.empty()) return &hits.front()->GetObject();
    }
    return nullptr;
}

// The result points into the map; for a touch it dangles once the finger's up has been handled.
const PointerEventData* PointerEvents::Pointer(int64_t pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second;
}

void PointerEvents::Input() {
    auto it = pointers_.find(kMousePointerId);
    // Before the mouse's first report there is no position to test.
    if (it == pointers_.end()) return;
    Object* current = RaycastTop(it->second.position);
    it->second.pointerCurrentRaycast = Ref<Object>(current);
    UpdateHover(it->second, current);
}

void PointerEvents::OnRaw(const RawPointerEvent& e) {
    auto [it, fresh] = pointers_.try_emplace(e.pointerId);
    PointerEventData& data = it->second;
    data.pointerId = e.pointerId;
    // Taken before the position is overwritten: from (100, 50) to (104, 47) gives (4, -3). A new
    // pointer has no earlier position, hence zero.
    data.delta = fresh ? glm::vec2(0.0f) : e.position - data.position;
    data.position = e.position;
    // Routing works on the screen as it is now: lay the UI out first.
    if (auto* ui = runtime_.FindService<UiSystem>()) ui->UpdateLayout();
    Object* current = RaycastTop(e.position);
    data.pointerCurrentRaycast = Ref<Object>(current);
    switch (e.kind) {
        case RawPointerEvent::Kind::Down:
            UpdateHover(data, current);
            // A second down before the up leaves the first press and its targets as they are.
            if (!data.pressed) Press(data, current);
            break;
        case RawPointerEvent::Kind::Move:
            UpdateHover(data, current);
            Drag(data);
            break;
        case RawPointerEvent::Kind::Up:
            // The up may bring a new position, so the drag catches up before it ends. Pressed at
            // (0, 0) and lifted at (12, 0) with no move between, it still begins and moves by (12,
            // 0).
            Drag(data);
            if (data.pressed) Release(data, current);
            // A lifted finger hovers nothing.
            UpdateHover(data, e.pointerId == kMousePointerId ? current : nullptr);
            break;
    }
    // Erasing comes last because data refers into the map. A later touch with the same id then
    // starts fresh.
    if (e.kind == RawPointerEvent::Kind::Up && e.pointerId != kMousePointerId) {
        pointers_.erase(e.pointerId);
        hovered_.erase(e.pointerId);
    }
}

void PointerEvents::UpdateHover(PointerEventData& data, Object* current) {
    std::vector<Ref<Object>> now;
    for (Object* o = current; o != nullptr;) {
        now.emplace_back(o);
        Transform* parent = o->GetTransform().Parent();
        o = parent ? &parent->GetObject() : nullptr;
    }
    std::vector<Ref<Object>>& before = hovered_[data.pointerId];
    auto contains = [](const std::vector<Ref<Object>>& list, const Ref<Object>& o) {
        return std::any_of(list.begin(), list.end(), [&](const Ref<Object>& x) { return x == o; });
    };
    std::vector<Ref<Object>> old = before;
    // Stored before any handler runs. Moving from one child to its sibling exits the first and
    // enters the second; their shared parent is in both lists and hears nothing.
    before = now;
    data.pointerEnter = Ref<Object>(current);
    for (const Ref<Object>& o : old) {
        if (!o || contains(now, o)) continue;
        ExecuteHandlers<PointerExitHandler>(o.Get(),
                                            [&](PointerExitHandler& h) { h.OnPointerExit(data); });
    }
    // Outermost first, as the pointer crosses into the parent before the child.
    for (auto it = now.rbegin(); it != now.rend(); ++it) {
        if (!*it || contains(old, *it)) continue;
        ExecuteHandlers<PointerEnterHandler>(
            it->Get(), [&](PointerEnterHandler& h) { h.OnPointerEnter(data); });
    }
}

void PointerEvents::Press(PointerEventData& data, Object* current) {
    data.pressed = true;
    data.pressPosition = data.position;
    data.eligibleForClick = true;
    data.dragging = false;
    data.delta = glm::vec2(0.0f);
    Object* press = FindHandler<PointerDownHandler>(current);
    // The down goes out before the drag target is chosen: a handler may change the scene.
    ExecuteHandlers<PointerDownHandler>(press,
                                        [&](PointerDownHandler& h) { h.OnPointerDown(data); });
    // With no down handler in the chain, the click handler becomes the press target, so Release
    // can match it.
    if (press == nullptr) press = FindHandler<PointerClickHandler>(current);
    data.pointerPress = Ref<Object>(press);
    Object* drag = FindHandler<DragHandler>(current);
    if (drag == nullptr) drag = FindHandler<BeginDragHandler>(current);
    data.pointerDrag = Ref<Object>(drag);
}

void PointerEvents::Drag(PointerEventData& data) {
    if (!data.pressed || !data.pointerDrag) return;
    if (!data.dragging) {
        glm::vec2 d = data.position - data.pressPosition;
        // Squares avoid a root. With a threshold of 10, an offset of (6, 7) gives 85 and waits,
        // while (6, 8) gives 100 and begins. Measuring from the press lets slow movement add up.
        if (glm::dot(d, d) < dragThreshold * dragThreshold) return;
        data.dragging = true;
        ExecuteHandlers<BeginDragHandler>(data.pointerDrag.Get(),
                                          [&](BeginDragHandler& h) { h.OnBeginDrag(data); });
        // A drag taken by another object than the pressed one ends the press: no click.
        if (data.pointerPress && data.pointerPress != data.pointerDrag) {
            ExecuteHandlers<PointerUpHandler>(data.pointerPress.Get(),
                                              [&](PointerUpHandler& h) { h.OnPointerUp(data); });
            data.pointerPress.Reset();
            data.eligibleForClick = false;
        }
    }
    // A release where the pointer already was moves nothing.
    if (data.pointerDrag && data.delta != glm::vec2(0.0f)) {
        ExecuteHandlers<DragHandler>(data.pointerDrag.Get(),
                                     [&](DragHandler& h) { h.OnDrag(data); });
    }
}

void PointerEvents::Release(PointerEventData& data, Object* current) {
    Ref<Object> press = data.pointerPress;
    ExecuteHandlers<PointerUpHandler>(press.Get(),
                                      [&](PointerUpHandler& h) { h.OnPointerUp(data); });
    Object* clickTarget = FindHandler<PointerClickHandler>(current);
    // A release on another child of the same click handler still clicks. If a child without a
    // click handler took the down, its clickable parent gets no click.
    if (press && data.eligibleForClick && press.Get() == clickTarget) {
        ++data.clickCount;
        ExecuteHandlers<PointerClickHandler>(
            clickTarget, [&](PointerClickHandler& h) { h.OnPointerClick(data); });
    }
    // The drag ends after the up and any click; the state is cleared last, so these handlers still
    // see the press and its targets.
    if (data.dragging && data.pointerDrag) {
        ExecuteHandlers<EndDragHandler>(data.pointerDrag.Get(),
                                        [&](EndDragHandler& h) { h.OnEndDrag(data); });
    }
    data.pressed = false;
    data.dragging = false;
    data.eligibleForClick = false;
    data.pointerPress.Reset();
    data.pointerDrag.Reset();
}

}  // namespace engine
