/*
 * Drags the content by the pointer's whole travel since the press, not by steps between events.
 * OnBeginDrag stores the content's position and the press point, and OnDrag reads both, so a begin
 * has to come before the drags. OnDrag passes its target through Clamp; a direct
 * SetContentPosition is not clamped.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>

namespace engine {

glm::vec2 ScrollRect::ContentPosition() const {
    const RectTransform* c = content.Get();
    return c ? glm::vec2(c->GetTransform().LocalPosition()) : glm::vec2(0.0f);
}

void ScrollRect::SetContentPosition(glm::vec2 p) {
    if (RectTransform* c = content.Get()) {
        float z = c->GetTransform().LocalPosition().z;
        // Only x and y move; the content keeps its depth.
        c->GetTransform().SetLocalPosition({p, z});
    }
}

glm::vec2 ScrollRect::Clamp(glm::vec2 p) const {
    const RectTransform* c = content.Get();
    const RectTransform* v = viewport ? viewport.Get() : GetComponent<RectTransform>();
    if (c == nullptr || v == nullptr) return p;
    // Both rectangles in the viewport's space; the content's rectangle moves with p.
    UiRect view = v->Rect();
    UiRect own = c->Rect();
    for (int axis = 0; axis < 2; ++axis) {
        float lo = own.min[axis] + p[axis];
        float hi = lo + own.size[axis];
        float slack = own.size[axis] - view.size[axis];
        if (slack <= 0.0f) {
            // Smaller than the view: it stays where it starts, at the top or left.
            p[axis] += axis == 1 ? view.Max()[axis] - hi : view.min[axis] - lo;
        } else if (lo > view.min[axis]) {
            // A gap at the low edge pulls the content back by its width: with a view from -50 to
            // 50, content from -150 to 150 and p = 120, lo is -30, so p drops by 20 to 100.
            p[axis] -= lo - view.min[axis];
        } else if (hi < view.Max()[axis]) {
            p[axis] += view.Max()[axis] - hi;
        }
    }
    return p;
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    startContent_ = ContentPosition();
    startPointer_ = data.pressPosition;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    RectTransform* c = content.Get();
    if (c == nullptr || !IsActiveAndEnabled()) return;
    Transform* parent = c->GetTransform().Parent();
    if (parent == nullptr) return;
    // The pointer's travel in the content parent's units.
    glm::vec3 a = parent->InverseTransformPoint({startPointer_, 0.0f});
    // Subtracting two converted points cancels the parent's own position and leaves pure travel.
    glm::vec3 b = parent->InverseTransformPoint({data.position, 0.0f});
    glm::vec2 d = glm::vec2(b - a);
    if (!horizontal) d.x = 0.0f;
    if (!vertical) d.y = 0.0f;
    SetContentPosition(Clamp(startContent_ + d));
}

void ScrollRect::OnEndDrag(PointerEventData&) {}

}  // namespace engine
