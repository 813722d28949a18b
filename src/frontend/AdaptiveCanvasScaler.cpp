#include "frontend/AdaptiveCanvasScaler.h"

#include <algorithm>

#include "engine/platform/Screen.h"

void AdaptiveCanvasScaler::Apply() {
    float height = static_cast<float>(std::max(1, engine::Screen::Height()));
    float aspect = static_cast<float>(engine::Screen::Width()) / height;
    float a = 0.0f;
    if (minAspect != maxAspect) {
        a = std::clamp((aspect - minAspect) / (maxAspect - minAspect), 0.0f, 1.0f);
    }
    bool horizontal = a >= 0.5f;
    if (engine::Object* logo = horizontalLogo.Get()) logo->SetActive(horizontal);
    if (engine::Object* logo = verticalLogo.Get()) logo->SetActive(!horizontal);
    float match = minMatch + a * (maxMatch - minMatch);
    for (const auto& scaler : canvasScalers) {
        if (engine::CanvasScaler* s = scaler.Get())
            s->matchWidthOrHeight = match > 0.5f ? 1.0f : 0.0f;
    }
}
