#pragma once
// An on/off switch with a sliding knob, themed for dark mode. The menu sets it from the saved
// setting; its own button flips it.
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/input/PointerEvents.h"
#include "engine/text/Text.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Graphic.h"
#include "track/ColorSet.h"

class BooleanToggle : public engine::Component,
                      public engine::PointerEnterHandler,
                      public engine::PointerExitHandler {
  public:
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<engine::Object> g_Toggle;
    engine::Ref<engine::Image> sr_inner;
    std::vector<engine::Ref<engine::Image>> purpleList;
    std::vector<engine::Ref<engine::Image>> splineList;
    engine::Ref<engine::Text> label;
    engine::Ref<engine::Object> start;
    engine::Ref<engine::Object> end;
    const ColorSet* uiColors = nullptr;
    engine::Color grey{0.6f, 0.6f, 0.6f, 1.0f};
    const ColorSet* colorSet = nullptr;
    bool _on = false;
    float pushDistance = 1.2f;
    float hoverScale = 1.05f;
    float duration = 0.15f;
    engine::Ease ease = engine::Ease::OutQuad;
    glm::vec3 baseScale{1.0f};

    void SetUpToggle(bool isOn);
    void Toggle();
    void ToggleDarkMode(bool darkMode);

    void OnPointerEnter(engine::PointerEventData& data) override;
    void OnPointerExit(engine::PointerEventData& data) override;

  protected:
    void Awake() override;

  private:
    void Colour();
    void ScaleTo(const glm::vec3& scale);
};
