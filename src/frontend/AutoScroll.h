#pragma once
// Scrolls the credits upwards by a fixed step every frame while it is on.
#include "engine/core/Object.h"
#include "engine/ui/ScrollRect.h"

class AutoScroll : public engine::Component {
  public:
    engine::Ref<engine::ScrollRect> scrollRect;
    float speed = 0.5f;
    bool autoScroll = false;

    void TurnOnAutoScroll();
    void TurnOffAutoScroll() { autoScroll = false; }

  protected:
    void Update() override;
};
