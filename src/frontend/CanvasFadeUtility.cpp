#include "frontend/CanvasFadeUtility.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/log/Log.h"

namespace {

float EaseInOutQuad(float t) {
    return t < 0.5f ? 2.0f * t * t : 1.0f - (-2.0f * t + 2.0f) * (-2.0f * t + 2.0f) / 2.0f;
}

}  // namespace

void CanvasFadeUtility::TurnOnCanvas(float speed, float delay) {
    canvasOn = true;
    if (engine::PanelGroup* g = _canvasGroup.Get()) g->blocksRaycasts = true;
    TweenFade("FadeCanvas", 0, 1, speed, delay);
}

void CanvasFadeUtility::TurnOffCanvas(float speed, float delay) {
    canvasOn = false;
    if (engine::PanelGroup* g = _canvasGroup.Get()) g->interactable = false;
    TweenFade("FadeCanvas", 1, 0, speed, delay);
}

void CanvasFadeUtility::TweenFade(const std::string& fadeFunction, int from, int to, float speed,
                                  float delay) {
    if (fadeFunction != "FadeCanvas") {
        engine::Log::Warning("CanvasFadeUtility has no operation \"{0}\" to fade with",
                             fadeFunction);
        return;
    }
    // Runs beside any fade still going: each delivers its updates until it ends.
    std::erase_if(fades_, [](const engine::RoutineHandle& h) { return !h.IsRunning(); });
    fades_.push_back(
        StartRoutine(Fade(static_cast<float>(from), static_cast<float>(to), speed, delay)));
}

bool CanvasFadeUtility::Fading() const {
    return std::any_of(fades_.begin(), fades_.end(),
                       [](const engine::RoutineHandle& h) { return h.IsRunning(); });
}

// The fade as a routine on unscaled frame time, with the behaviour of a value tween: the first
// update comes in the frame after the call, the value follows in-out-quad, and the last update
// delivers exactly the end value (a zero duration delivers it at the end of the delay).
engine::Routine CanvasFadeUtility::Fade(float from, float to, float speed, float delay) {
    double elapsed = 0.0;
    constexpr double kTolerance = 1e-6;
    for (;;) {
        co_await engine::NextFrame{};
        elapsed += engine::Time::UnscaledDeltaTime();
        if (elapsed + kTolerance < delay) continue;
        double run = elapsed - delay;
        float k = speed <= 0.0f || run + kTolerance >= speed
                      ? 1.0f
                      : std::clamp(static_cast<float>(run / speed), 0.0f, 1.0f);
        FadeCanvas(k >= 1.0f ? to : from + (to - from) * EaseInOutQuad(k));
        if (k >= 1.0f) co_return;
    }
}

void CanvasFadeUtility::FadeCanvas(float f) {
    engine::PanelGroup* g = _canvasGroup.Get();
    if (g == nullptr) return;
    g->alpha = f;
    if (f == 0.0f && !canvasOn) {
        g->blocksRaycasts = false;
    } else if (f == 1.0f && canvasOn) {
        g->interactable = true;
    }
}
