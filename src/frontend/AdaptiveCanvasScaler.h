#pragma once
// Fits the interface to the screen's shape once, at creation: tall screens scale the UI by
// width and show the vertical logo, wide ones scale by height and show the horizontal logo.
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
    engine::Ref<engine::Object> horizontalLogo;
    engine::Ref<engine::Object> verticalLogo;

    void Apply();

  protected:
    void Awake() override { Apply(); }
};
