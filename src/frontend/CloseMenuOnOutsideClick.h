#pragma once
// Closes an open drop-down when the player presses anywhere outside it.
#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"

class CloseMenuOnOutsideClick : public engine::Component {
  public:
    engine::Ref<engine::Object> menuRoot;
    engine::Ref<engine::Object> menuButton;
    // The canvas whose raycast decides what the press hit.
    engine::Ref<engine::Canvas> menuRaycaster;

  protected:
    void Update() override;
};
