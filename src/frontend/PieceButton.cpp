#include "frontend/PieceButton.h"

#include "engine/tween/Tween.h"
#include "frontend/UiPalette.h"

void PieceButton::Awake() {
    if (engine::Object* t = t_Button.Get()) baseScale = t->GetTransform().LocalScale();
}

void PieceButton::ToggleDarkMode(bool darkMode) {
    for (const auto& image : darkPurpleList) {
        UiPalette::PaintRef(uiColors, darkMode ? 2 : 1, image);
    }
    for (const auto& image : splineList) UiPalette::PaintRef(uiColors, darkMode ? 0 : 1, image);
    if (engine::Image* s = shadow.Get()) {
        engine::Color c = s->color;
        UiPalette::Paint(uiColors, darkMode ? 2 : 1, c);
        s->color = engine::WithAlpha(c, 0.25f);
    }
    UiPalette::PaintRef(uiColors, darkMode ? 2 : 1, label);
}

void PieceButton::ScaleTo(const glm::vec3& scale) {
    engine::Object* t = t_Button.Get();
    if (t == nullptr) return;
    engine::Tweens::Kill(*this);
    engine::Tweens::LocalScale(t->GetTransform(), scale, duration).SetEase(ease).SetTarget(*this);
}

void PieceButton::OnPointerEnter(engine::PointerEventData&) {
    ScaleTo(baseScale * hoverScale);
    if (engine::AudioSource* source = audioSource.Get()) source->Play();
}

void PieceButton::OnPointerExit(engine::PointerEventData&) {
    ScaleTo(baseScale);
}
