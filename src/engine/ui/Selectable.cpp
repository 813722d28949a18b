/*
 * Turns pointer events into button clicks, toggle flips and slider values, each gated by
 * IsInteractable. Setters called from code skip that gate. Toggle and Slider each funnel their
 * changes through one function that stores the value and updates the visuals before listeners run,
 * so a listener sees the new state.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/PanelGroup.h"

namespace engine {

bool Selectable::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && PanelGroup::AllowsInteraction(GetObject());
}

void Button::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) onClick.Invoke();
}

// --- Toggle

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    if (Graphic* g = graphic.Get()) g->SetEnabled(on);
}

void Toggle::SetIsOn(bool on) {
    // Setting the present value raises no event, so a listener that sets it again does not loop.
    if (on == isOn_) return;
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn_);
}

// --- Slider

float Slider::NormalizedValue() const {
    if (maxValue == minValue) return 0.0f;
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::Set(float v, bool notify) {
    // std::clamp needs its bounds in order, and minValue may be the larger one for a reversed
    // slider.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    bool changed = v != value_;
    value_ = v;
    // Runs even for an unchanged value, since the range may have changed and moved its normalized
    // position.
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(v);
}

void Slider::SetValue(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::UpdateVisuals() {
    float n = NormalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        fill->SetAnchors({0.0f, 0.0f}, {n, 1.0f});
        // With no size delta the fill is exactly its anchor box, so its width follows n.
        fill->SetSizeDelta(glm::vec2(0.0f));
        fill->SetAnchoredPosition(glm::vec2(0.0f));
    }
    if (RectTransform* handle = handleRect.Get()) {
        handle->SetAnchors({n, 0.0f}, {n, 1.0f});
        handle->SetAnchoredPosition(glm::vec2(0.0f));
    }
}

void Slider::SetFromPointer(glm::vec2 screen) {
    RectTransform* rect = GetComponent<RectTransform>();
    if (rect == nullptr || !IsInteractable()) return;
    auto c = rect->WorldCorners();
    glm::vec2 axis = c[3] - c[0];
    float len2 = glm::dot(axis, axis);
    if (len2 <= 0.0f) return;
    // Projects the pointer onto the bottom edge, which also works for a turned slider. With the
    // edge from x = 100 to 300 and the pointer at 250, n is 150 * 200 / 40000 = 0.75.
    float n = std::clamp(glm::dot(screen - c[0], axis) / len2, 0.0f, 1.0f);
    SetValue(minValue + (maxValue - minValue) * n);
}

void Slider::OnPointerDown(PointerEventData& data) {
    SetFromPointer(data.position);
}
void Slider::OnDrag(PointerEventData& data) {
    SetFromPointer(data.position);
}

}  // namespace engine
