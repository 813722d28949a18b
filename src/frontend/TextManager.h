#pragma once
// Recolours a set of the menu's texts for the theme.
#include <vector>

#include "engine/core/Object.h"
#include "engine/text/Text.h"
#include "track/ColorSet.h"

class TextManager : public engine::Component {
  public:
    const ColorSet* uiColors = nullptr;
    engine::Ref<engine::Text> settings;
    std::vector<engine::Ref<engine::Text>> textList;

    void ToggleDarkMode(bool darkMode);
};
