#pragma once
// A left/right option selector: the shown option steps and wraps around the list.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/text/Text.h"
#include "engine/ui/Graphic.h"
#include "track/ColorSet.h"

class UI_Tab : public engine::Component {
  public:
    engine::Ref<engine::Text> displayText;
    engine::Ref<engine::Image> background;
    engine::Ref<engine::Image> toggleLeft;
    engine::Ref<engine::Image> toggleRight;
    // Shared with the content it came from, which it keeps alive.
    std::shared_ptr<const ColorSet> uiColors;
    std::vector<std::string> optionsList;
    int optionNum = 0;

    // Relative: adds num to the shown option, wrapping past either end.
    void UpdateOption(int num);
    void ToggleRight() { UpdateOption(+1); }
    void ToggleLeft() { UpdateOption(-1); }
    void ToggleDarkMode(bool darkMode);
};
