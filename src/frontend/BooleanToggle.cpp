/*
 * Keeps the switch's state and shows it through the knob's place and colour. SetUpToggle jumps to
 * a given state, Toggle flips it and slides there, and both finish in Colour. ToggleDarkMode
 * repaints the surroundings and leaves the state alone.
 */
#include "frontend/BooleanToggle.h"

#include "engine/core/Random.h"
#include "engine/tween/Tween.h"
#include "frontend/UiPalette.h"

void BooleanToggle::Colour() {
    engine::Image* inner = sr_inner.Get();
    if (inner == nullptr) return;
    if (!_on) {
        inner->color = grey;
        return;
    }
    // The accent is drawn from 1 to count - 2: the palette's first and last entries are kept for
    // other uses. A palette too small for that draw keeps the knob's colour.
    int count = colorSet ? static_cast<int>(colorSet->colorList.size()) : 0;
    if (count < 3) return;
    // The upper bound is exclusive: five entries give an index from 1 to 3.
    UiPalette::Paint(colorSet, engine::Random::Range(1, count - 1), inner->color);
}

void BooleanToggle::SetUpToggle(bool isOn) {
    _on = isOn;
    engine::Object* target = (_on ? end : start).Get();
    if (engine::Object* knob = g_Toggle.Get(); knob != nullptr && target != nullptr) {
        // A slide still running would pull the knob away from the place set next.
        engine::Tweens::Kill(knob->GetTransform());
        knob->GetTransform().SetPosition(target->GetTransform().Position());
    }
    Colour();
}

void BooleanToggle::Toggle() {
    _on = !_on;
    engine::Object* target = (_on ? end : start).Get();
    if (engine::Object* knob = g_Toggle.Get(); knob != nullptr && target != nullptr) {
        // The knob's transform is set as the tween's target so that Kill in SetUpToggle can find
        // it.
        engine::Tweens::Move(knob->GetTransform(), target->GetTransform().Position(), 0.15f)
            .SetTarget(knob->GetTransform());
    }
    Colour();
}

void BooleanToggle::ToggleDarkMode(bool darkMode) {
    for (const auto& image : purpleList) UiPalette::PaintRef(uiColors, darkMode ? 2 : 1, image);
    for (const auto& image : splineList) UiPalette::PaintRef(uiColors, darkMode ? 0 : 1, image);
    UiPalette::PaintRef(uiColors, darkMode ? 0 : 1, label);
}
