#pragma once
// A plain themed button: a face over a depth layer, with a label.
#include <memory>

#include "engine/core/Object.h"
#include "engine/text/Text.h"
#include "engine/ui/Graphic.h"
#include "track/ColorSet.h"

class UI_Button : public engine::Component {
  public:
    // Shared with the content it came from, which it keeps alive.
    std::shared_ptr<const ColorSet> uiColors;
    engine::Ref<engine::Text> label;
    engine::Ref<engine::Image> thickness;
    engine::Ref<engine::Image> button;

    void ToggleDarkMode(bool darkMode);
};
