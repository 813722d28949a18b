#pragma once
// Fits the interface to the screen's shape: tall screens scale the UI by width and show the
// vertical logo, wide ones scale by height and show the horizontal logo. It fits when created
// and again whenever the screen's size changes (a window resized, a resolution or full-screen
// change applied, a phone turned), so the interface never stays laid out for a shape the
// screen no longer has.
//
// Scaled by width, a screen not quite tall enough (a square window, a tablet) would leave the
// interface taller than the screen: below `minCanvasHeight` canvas units of height such a
// screen is scaled by height instead, so every control stays on screen.
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"

class AdaptiveCanvasScaler : public engine::Component {
  public:
    std::vector<engine::Ref<engine::CanvasScaler>> canvasScalers;
    float minAspect = 0.45f;
    float maxAspect = 1.8f;
    float minMatch = 0.0f;
    float maxMatch = 1.0f;
    // The least height, in canvas units, the interface needs when scaled by width; 0: any.
    float minCanvasHeight = 0.0f;
    engine::Ref<engine::Object> horizontalLogo;
    engine::Ref<engine::Object> verticalLogo;

    void Apply();

  protected:
    void Awake() override { Apply(); }
    // Before the frame's layout, so a changed screen is laid out once, for its new shape.
    void Update() override;

  private:
    int appliedWidth_ = 0;
    int appliedHeight_ = 0;
};
