/*
 * Paints the settings text and the listed texts from one colour entry, 0 for dark mode and 1
 * otherwise.
 */
#include "frontend/TextManager.h"

#include "frontend/UiPalette.h"

void TextManager::ToggleDarkMode(bool darkMode) {
    int entry = darkMode ? 0 : 1;
    UiPalette::PaintRef(uiColors, entry, settings);
    for (const auto& text : textList) UiPalette::PaintRef(uiColors, entry, text);
}
