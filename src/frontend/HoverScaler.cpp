/*
 * Scales the hover target up and back with a tween. Both directions start from baseScale, not the
 * current scale, so repeated hovers do not add up, and ScaleTo kills the running tween first.
 */
#include "frontend/HoverScaler.h"

#include "engine/tween/Tween.h"

void HoverScaler::Awake() {
    if (engine::Object* target = HoverTarget()) baseScale = target->GetTransform().LocalScale();
}

void HoverScaler::ScaleTo(const glm::vec3& scale) {
    engine::Object* target = HoverTarget();
    if (target == nullptr) return;
    engine::Tweens::Kill(*this);
    engine::Tweens::LocalScale(target->GetTransform(), scale, duration)
        .SetEase(ease)
        .SetTarget(*this);
}

void HoverScaler::OnPointerEnter(engine::PointerEventData&) {
    ScaleTo(baseScale * hoverScale);
}

void HoverScaler::OnPointerExit(engine::PointerEventData&) {
    ScaleTo(baseScale);
}
