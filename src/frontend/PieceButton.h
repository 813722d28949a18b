#pragma once
// A menu button drawn as a game piece: it grows a little and sounds when the pointer enters it.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/text/Text.h"
#include "engine/ui/Graphic.h"
#include "frontend/HoverScaler.h"
#include "track/ColorSet.h"

class PieceButton : public HoverScaler {
  public:
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<engine::Image> inner;
    engine::Ref<engine::Image> shadow;
    engine::Ref<engine::Text> label;
    std::vector<engine::Ref<engine::Image>> darkPurpleList;
    std::vector<engine::Ref<engine::Image>> splineList;
    // Shared with the content it came from, which it keeps alive.
    std::shared_ptr<const ColorSet> uiColors;
    engine::Ref<engine::Object> t_Button;

    void ToggleDarkMode(bool darkMode);

    void OnPointerEnter(engine::PointerEventData& data) override;

  protected:
    engine::Object* HoverTarget() const override { return t_Button.Get(); }
};
