/*
 * Colours a level button for the theme and logs presses. The outer and thickness images share one
 * palette entry: 2 in dark mode, otherwise 5 when locked and 1 when open, so locked must be set
 * before ToggleDarkMode runs.
 */
#include "frontend/LevelToggle.h"

#include "engine/log/Log.h"
#include "frontend/UiPalette.h"

void LevelToggle::ToggleDarkMode(bool darkMode) {
    UiPalette::PaintRef(uiColors, darkMode ? 2 : (locked ? 5 : 1), outer);
    UiPalette::PaintRef(uiColors, darkMode ? 2 : (locked ? 5 : 1), thickness);
    // An open button keeps its accent in both themes.
    if (locked) UiPalette::PaintRef(uiColors, darkMode ? 1 : 3, inner);
}

void LevelToggle::OnPointerDown(engine::PointerEventData&) {
    engine::Log::Info("Level button {0}-{1} pressed", worldNum, levelNum);
}

void LevelToggle::OnPointerUp(engine::PointerEventData&) {
    engine::Log::Info("Level button {0}-{1} released", worldNum, levelNum);
}
