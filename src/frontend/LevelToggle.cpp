#include "frontend/LevelToggle.h"

#include "engine/log/Log.h"
#include "frontend/UiPalette.h"

void LevelToggle::ToggleDarkMode(bool darkMode) {
    UiPalette::PaintRef(uiColors, darkMode ? 2 : (locked ? 5 : 1), outer);
    UiPalette::PaintRef(uiColors, darkMode ? 2 : (locked ? 5 : 1), thickness);
    // An open button keeps its accent in both themes.
    if (locked) UiPalette::PaintRef(uiColors, darkMode ? 1 : 3, inner);
    // The number is dark on every fill but a locked one in the dark theme, which is as dark as
    // the background; there it is a muted light, still plain to read.
    if (engine::Text* text = number.Get()) {
        bool light = darkMode && locked;
        UiPalette::Paint(uiColors, light ? 0 : 1, text->color);
        text->color.w = light ? kLockedNumberAlpha : kNumberAlpha;
    }
}

void LevelToggle::OnPointerDown(engine::PointerEventData&) {
    engine::Log::Info("Level button {0}-{1} pressed", worldNum, levelNum);
}

void LevelToggle::OnPointerUp(engine::PointerEventData&) {
    engine::Log::Info("Level button {0}-{1} released", worldNum, levelNum);
}
