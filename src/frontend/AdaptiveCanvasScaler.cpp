#include "frontend/AdaptiveCanvasScaler.h"

#include <algorithm>

#include "engine/platform/Screen.h"

void AdaptiveCanvasScaler::Update() {
    if (engine::Screen::Width() != appliedWidth_ || engine::Screen::Height() != appliedHeight_) {
        Apply();
    }
}

void AdaptiveCanvasScaler::Apply() {
    appliedWidth_ = engine::Screen::Width();
    appliedHeight_ = engine::Screen::Height();
    float height = static_cast<float>(std::max(1, engine::Screen::Height()));
    float aspect = static_cast<float>(engine::Screen::Width()) / height;
    float a = 0.0f;
    if (minAspect != maxAspect) {
        a = std::clamp((aspect - minAspect) / (maxAspect - minAspect), 0.0f, 1.0f);
    }
    // Screen sizes land on the switch point only up to float rounding (1125 x 1000 is a = 0.5):
    // there the horizontal logo shows and the match stays by width.
    constexpr float kSlack = 1e-5f;
    bool horizontal = a >= 0.5f - kSlack;
    if (engine::Object* logo = horizontalLogo.Get()) logo->SetActive(horizontal);
    if (engine::Object* logo = verticalLogo.Get()) logo->SetActive(!horizontal);
    float match = minMatch + a * (maxMatch - minMatch);
    float width = static_cast<float>(std::max(1, engine::Screen::Width()));
    for (const auto& scaler : canvasScalers) {
        engine::CanvasScaler* s = scaler.Get();
        if (s == nullptr) continue;
        bool byHeight = match > 0.5f + kSlack;
        // Scaled by width, the canvas is the reference's width and the screen's shape tall.
        if (!byHeight && s->referenceResolution.x > 0.0f &&
            height * s->referenceResolution.x / width < minCanvasHeight) {
            byHeight = true;
        }
        s->matchWidthOrHeight = byHeight ? 1.0f : 0.0f;
    }
}
