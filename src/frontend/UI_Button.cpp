/*
 * Recolours the button from palette entries 0 and 2 when dark, 3 and 5 when light.
 */
#include "frontend/UI_Button.h"

#include "frontend/UiPalette.h"

void UI_Button::ToggleDarkMode(bool darkMode) {
    UiPalette::PaintRef(uiColors, darkMode ? 0 : 3, button);
    UiPalette::PaintRef(uiColors, darkMode ? 2 : 5, label);
    UiPalette::PaintRef(uiColors, darkMode ? 2 : 5, thickness);
}
