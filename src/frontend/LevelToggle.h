#pragma once
// One button of the level grid: the level it opens, whether it is locked, and its look.
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/input/PointerEvents.h"
#include "engine/text/Text.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "track/ColorSet.h"

class LevelToggle : public engine::Component,
                    public engine::PointerDownHandler,
                    public engine::PointerUpHandler {
  public:
    engine::Ref<engine::Image> inner;
    engine::Ref<engine::Image> outer;
    engine::Ref<engine::Image> thickness;
    // The level's number, read on the fill.
    engine::Ref<engine::Text> number;
    // The sprite every tenth button takes.
    std::string square;
    engine::Ref<engine::Button> button;
    int worldNum = 0;
    int levelNum = 0;
    // Shared with the content it came from, which it keeps alive.
    std::shared_ptr<const ColorSet> uiColors;
    bool locked = false;

    void ToggleDarkMode(bool darkMode);

    static constexpr float kNumberAlpha = 0.85f;
    static constexpr float kLockedNumberAlpha = 0.55f;

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
};
