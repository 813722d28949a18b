/*
 * Recolours the button's images and label for the dark or light theme, and adds a sound to the
 * base class's hover reaction.
 */
#include "frontend/PieceButton.h"

#include "engine/tween/Tween.h"
#include "frontend/UiPalette.h"

void PieceButton::ToggleDarkMode(bool darkMode) {
    for (const auto& image : darkPurpleList) {
        UiPalette::PaintRef(uiColors, darkMode ? 2 : 1, image);
    }
    for (const auto& image : splineList) UiPalette::PaintRef(uiColors, darkMode ? 0 : 1, image);
    if (engine::Image* s = shadow.Get()) {
        // Painting a copy lets the palette colour and the fixed 0.25 alpha reach the shadow in one
        // assignment.
        engine::Color c = s->color;
        UiPalette::Paint(uiColors, darkMode ? 2 : 1, c);
        s->color = engine::WithAlpha(c, 0.25f);
    }
    UiPalette::PaintRef(uiColors, darkMode ? 2 : 1, label);
}

void PieceButton::OnPointerEnter(engine::PointerEventData& data) {
    HoverScaler::OnPointerEnter(data);
    if (engine::AudioSource* source = audioSource.Get()) source->Play();
}
