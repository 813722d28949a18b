#pragma once
// A menu widget that grows a little while the pointer is over it and shrinks back when it
// leaves. The scale at wake-up is the one it returns to; a leave during the grow takes over from
// where the widget stands, and the tween dies with the widget.
#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/input/PointerEvents.h"
#include "engine/tween/Ease.h"

class HoverScaler : public engine::Component,
                    public engine::PointerEnterHandler,
                    public engine::PointerExitHandler {
  public:
    float hoverScale = 1.05f;
    float duration = 0.15f;
    engine::Ease ease = engine::Ease::OutQuad;
    glm::vec3 baseScale{1.0f};

    void OnPointerEnter(engine::PointerEventData& data) override;
    void OnPointerExit(engine::PointerEventData& data) override;

  protected:
    void Awake() override;
    // The object that grows; none leaves the pointer without effect.
    virtual engine::Object* HoverTarget() const = 0;

  private:
    void ScaleTo(const glm::vec3& scale);
};
