#pragma once
// Recolours a set of the menu's texts for the theme.
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/text/Text.h"
#include "track/ColorSet.h"

class TextManager : public engine::Component {
  public:
    // Shared with the content it came from, which it keeps alive.
    std::shared_ptr<const ColorSet> uiColors;
    engine::Ref<engine::Text> settings;
    std::vector<engine::Ref<engine::Text>> textList;

    void ToggleDarkMode(bool darkMode);
};
