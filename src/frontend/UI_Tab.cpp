#include "frontend/UI_Tab.h"

#include "frontend/UiPalette.h"

void UI_Tab::UpdateOption(int num) {
    int count = static_cast<int>(optionsList.size());
    optionNum += num;
    if (optionNum > count - 1) {
        optionNum = 0;
    } else if (optionNum < 0) {
        optionNum = count - 1;
    }
    // A tab with no options has nothing to show (the scene gives every tab at least one).
    if (count == 0) {
        optionNum = 0;
        return;
    }
    if (engine::Text* t = displayText.Get()) t->text = optionsList[static_cast<size_t>(optionNum)];
}

void UI_Tab::ToggleDarkMode(bool darkMode) {
    UiPalette::PaintRef(uiColors, darkMode ? 0 : 3, displayText);
    UiPalette::PaintRef(uiColors, darkMode ? 2 : 5, background);
    UiPalette::PaintRef(uiColors, darkMode ? 0 : 5, toggleRight);
    UiPalette::PaintRef(uiColors, darkMode ? 0 : 5, toggleLeft);
}
