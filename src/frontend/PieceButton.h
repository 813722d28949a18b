#pragma once
// A menu button drawn as a game piece: it grows a little and sounds when the pointer enters it.
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/input/PointerEvents.h"
#include "engine/text/Text.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Graphic.h"
#include "track/ColorSet.h"

class PieceButton : public engine::Component,
                    public engine::PointerEnterHandler,
                    public engine::PointerExitHandler {
  public:
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<engine::Image> inner;
    engine::Ref<engine::Image> shadow;
    engine::Ref<engine::Text> label;
    std::vector<engine::Ref<engine::Image>> darkPurpleList;
    std::vector<engine::Ref<engine::Image>> splineList;
    const ColorSet* uiColors = nullptr;
    engine::Ref<engine::Object> t_Button;
    float hoverScale = 1.05f;
    float duration = 0.15f;
    engine::Ease ease = engine::Ease::OutQuad;
    glm::vec3 baseScale{1.0f};

    void ToggleDarkMode(bool darkMode);

    void OnPointerEnter(engine::PointerEventData& data) override;
    void OnPointerExit(engine::PointerEventData& data) override;

  protected:
    void Awake() override;

  private:
    void ScaleTo(const glm::vec3& scale);
};
