/*
 * Covers the screen with a tinted image, loads a scene and uncovers the screen again, from one
 * persistent instance behind the static calls. FadeToScene fills in defaults and starts
 * FadeLoadFade, which runs FadeRoutine once to cover and once to uncover; Fade runs FadeRoutine
 * alone. Both paths share _running, so a new request stops the routine in progress. phase_ names
 * the current stage, and _isTransitioning keeps the scene-loaded listener from starting its own
 * fade. Awake must have registered an instance first, or the static calls log an error and return.
 */
#include "frontend/SceneFader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"

namespace {

engine::Ref<SceneFader>& InstanceRef() {
    static engine::Ref<SceneFader> instance;
    return instance;
}

bool ReportNoInstance() {
    if (SceneFader::Instance() != nullptr) return false;
    engine::Log::Error(
        "[SceneFader] No Instance in scene. Place the SceneFader template object in the boot "
        "scene, the first scene the game loads.");
    return true;
}

// The tolerance shrinks with the value, so in effect only zero and the tiniest denormals pass:
// 0.001 gives a tolerance of 1e-9 and counts as non-zero.
bool ApproximatelyZero(float value) {
    float tolerance =
        std::max(1e-6f * std::fabs(value), 8.0f * std::numeric_limits<float>::denorm_min());
    return std::fabs(value) <= tolerance;
}

}  // namespace

SceneFader* SceneFader::Instance() {
    return InstanceRef().Get();
}

void SceneFader::Awake() {
    SceneFader* current = Instance();
    // The first instance wins. A later one destroys its own object and returns before it can
    // replace the reference or subscribe to scene loads.
    if (current != nullptr && current != this) {
        engine::Destroy(&GetObject());
        return;
    }
    InstanceRef() = this;
    engine::DontDestroyOnLoad(&GetObject());

    // References that are already wired are kept; only empty ones are looked up among the
    // children.
    if (!_canvas) _canvas = GetObject().GetComponentInChildren<engine::Canvas>(true);
    if (!_group) _group = GetObject().GetComponentInChildren<engine::PanelGroup>(true);
    if (!_image) _image = GetObject().GetComponentInChildren<engine::Image>(true);
    // Above every other canvas of every scene.
    if (engine::Canvas* canvas = _canvas.Get()) canvas->sortingOrder = 32767;
    if (engine::Image* image = _image.Get()) image->color = engine::WithAlpha(defaultColor, 0.0f);
    if (engine::PanelGroup* group = _group.Get()) group->alpha = 0.0f;

    if (engine::Runtime* rt = engine::Runtime::CurrentOrNull()) {
        auto& scenes = rt->Service<engine::SceneManager>();
        // The listener holds a Ref instead of a raw this, so a call that comes after the fader is
        // gone finds null and does nothing.
        engine::Ref<SceneFader> self(this);
        sceneLoadedListener_ = scenes.sceneLoaded.AddListener([self](const std::string& scene) {
            if (SceneFader* fader = self.Get()) fader->OnSceneLoaded(scene);
        });
        subscribed_ = true;
    }
}

void SceneFader::OnDestroy() {
    // Only the registered instance clears the reference; a duplicate being destroyed must leave
    // the first one in place.
    if (InstanceRef().Address() == this) InstanceRef().Reset();
    if (!subscribed_) return;
    if (engine::Runtime* rt = engine::Runtime::CurrentOrNull()) {
        if (auto* scenes = rt->FindService<engine::SceneManager>()) {
            scenes->sceneLoaded.RemoveListener(sceneLoadedListener_);
        }
    }
    subscribed_ = false;
}

float SceneFader::Alpha() const {
    if (engine::PanelGroup* group = _group.Get()) return group->alpha;
    if (engine::Image* image = _image.Get()) return image->color.w;
    return 0.0f;
}

void SceneFader::FadeToScene(const std::string& sceneName, float fadeOut, float fadeIn,
                             const engine::AnimationCurve* curve,
                             std::optional<engine::Color> color, bool progressBar) {
    if (ReportNoInstance()) return;
    SceneFader& fader = *Instance();
    // A negative duration selects the default, as the menu does by passing -1 for both. Zero is
    // kept and makes the fade jump straight to its target.
    float out = fadeOut < 0.0f ? fader.defaultFadeOut : fadeOut;
    float in = fadeIn < 0.0f ? fader.defaultFadeIn : fadeIn;
    const engine::AnimationCurve& useCurve = curve != nullptr ? *curve : fader.defaultCurve;
    fader._FadeToScene(sceneName, out, in, useCurve, color.value_or(fader.defaultColor),
                       progressBar);
}

void SceneFader::Fade(float targetAlpha, float duration, const engine::AnimationCurve* curve,
                      bool blockInput, std::optional<engine::Color> color) {
    if (ReportNoInstance()) return;
    SceneFader& fader = *Instance();
    fader.StartFade(targetAlpha, duration, curve != nullptr ? *curve : fader.defaultCurve,
                    blockInput, color);
}

void SceneFader::_FadeToScene(const std::string& sceneName, float fadeOut, float fadeIn,
                              const engine::AnimationCurve& curve, engine::Color color,
                              bool progressBar) {
    // A load the stopped transition had asked for goes on; only its fades end here.
    if (_running) StopRoutine(_running);
    if (progressBar) {
        _running =
            StartRoutine(FadeLoadFadeRoutineProgressBar(sceneName, fadeOut, fadeIn, curve, color));
    } else {
        _running = StartRoutine(FadeLoadFadeRoutine(sceneName, fadeOut, fadeIn, curve, color));
    }
}

void SceneFader::StartFade(float targetAlpha, float duration, const engine::AnimationCurve& curve,
                           bool blockInput, std::optional<engine::Color> colorOverride) {
    if (_running) StopRoutine(_running);
    phase_ = Phase::Fading;
    _running = StartRoutine(FadeRoutine(targetAlpha, duration, curve, blockInput, colorOverride));
}

void SceneFader::SetAlpha(float alpha) {
    if (engine::PanelGroup* group = _group.Get()) group->alpha = alpha;
    if (engine::Image* image = _image.Get()) image->color.w = alpha;
}

// The curve is taken by value because the routine runs on after the starting call has returned,
// when a caller's own curve may no longer exist.
engine::Routine SceneFader::FadeRoutine(float targetAlpha, float duration,
                                        engine::AnimationCurve curve, bool blockInput,
                                        std::optional<engine::Color> colorOverride) {
    if (engine::PanelGroup* group = _group.Get()) {
        group->blocksRaycasts = blockInput;
        group->interactable = blockInput;
    }
    if (colorOverride) {
        if (engine::Image* image = _image.Get()) {
            // Only the tint changes here; keeping the current alpha avoids a visible jump before
            // the fade begins.
            image->color = engine::WithAlpha(*colorOverride, image->color.w);
        }
    }
    // Starting from the present alpha lets a fade that replaces another continue from where that
    // one stopped.
    float start = Alpha();
    float t = 0.0f;
    while (t < duration) {
        t += engine::Time::UnscaledDeltaTime();
        // The loop is entered only with a duration above zero, so this division is defined. With a
        // duration of 0.5 and 0.1 elapsed, k is 0.2; the curve then decides how much of the way to
        // the target that means.
        float k = std::clamp(t / duration, 0.0f, 1.0f);
        float e = std::clamp(curve.Evaluate(k), 0.0f, 1.0f);
        SetAlpha(start + (targetAlpha - start) * e);
        co_await engine::NextFrame{};
    }
    // Lands exactly on the target whatever the curve's last value was, and does the whole change
    // when the duration is zero or less.
    SetAlpha(targetAlpha);
    // A fully transparent cover must not swallow clicks, so input is released here even if the
    // caller asked for blocking.
    if (ApproximatelyZero(targetAlpha)) {
        if (engine::PanelGroup* group = _group.Get()) {
            group->blocksRaycasts = false;
            group->interactable = false;
        }
    }
    // Only a standalone fade ends in Idle here. Inside a transition the phase is FadingOut or
    // FadingIn, and FadeLoadFade moves it on itself.
    if (phase_ == Phase::Fading) phase_ = Phase::Idle;
}

engine::Routine SceneFader::FadeLoadFadeRoutine(std::string sceneName, float fadeOut, float fadeIn,
                                                engine::AnimationCurve curve, engine::Color color) {
    return FadeLoadFade(std::move(sceneName), fadeOut, fadeIn, std::move(curve), color, false);
}

engine::Routine SceneFader::FadeLoadFadeRoutineProgressBar(std::string sceneName, float fadeOut,
                                                           float fadeIn,
                                                           engine::AnimationCurve curve,
                                                           engine::Color color) {
    return FadeLoadFade(std::move(sceneName), fadeOut, fadeIn, std::move(curve), color, true);
}

// The progress bar loads the scene behind the screen before the fade out and holds its
// activation until the screen is covered; without it the load starts once the screen is covered.
engine::Routine SceneFader::FadeLoadFade(std::string sceneName, float fadeOut, float fadeIn,
                                         engine::AnimationCurve curve, engine::Color color,
                                         bool progressBar) {
    _isTransitioning = true;
    std::shared_ptr<engine::AsyncOperation> op;
    if (progressBar) {
        phase_ = Phase::Loading;
        op = engine::SceneManager::Get().LoadSceneAsync(sceneName);
        if (op) op->allowSceneActivation = false;
        // The wait ends at 0.9, not 1, so the slider is rescaled to fill up by then: a progress of
        // 0.45 shows as 0.5. A null op skips the loop.
        while (op && op->Progress() < 0.9f) {
            if (engine::Slider* slider = loadingSlider.Get()) {
                slider->SetValue(std::clamp(op->Progress() / 0.9f, 0.0f, 1.0f));
            }
            co_await engine::NextFrame{};
        }
        if (engine::Slider* slider = loadingSlider.Get()) slider->SetValue(1.0f);
    }
    phase_ = Phase::FadingOut;
    // Input is blocked from the first step of the fade out and stays blocked through the load and
    // the hold; the fade in below releases it as it starts.
    co_await FadeRoutine(1.0f, fadeOut, curve, true, color);
    phase_ = Phase::WaitingForScene;
    if (!progressBar) {
        op = engine::SceneManager::Get().LoadSceneAsync(sceneName);
    } else if (op) {
        op->allowSceneActivation = true;
    }
    // A scene that cannot be loaded is reported by the scene manager; the screen comes back.
    while (op && !op->IsDone()) co_await engine::NextFrame{};
    phase_ = Phase::Holding;
    co_await engine::WaitForSeconds{delay};
    phase_ = Phase::FadingIn;
    co_await FadeRoutine(0.0f, fadeIn, curve, false, color);
    phase_ = Phase::Idle;
    // Forgetting the finished routine leaves the next request nothing to stop.
    _running = {};
    _isTransitioning = false;
}

void SceneFader::OnSceneLoaded(const std::string&) {
    // During a transition FadeLoadFade does its own fade in. Calling StartFade from here would
    // stop that routine before it got there.
    if (!fadeInOnSceneLoaded || _isTransitioning) return;
    float imageAlpha = _image ? _image->color.w : 0.0f;
    float groupAlpha = _group ? _group->alpha : 0.0f;
    // Either alpha above 0.001 means that some cover is still visible after a load made outside a
    // transition, so it is faded away.
    if (imageAlpha > 0.001f || groupAlpha > 0.001f) {
        StartFade(0.0f, initialFadeInDuration, defaultCurve, false);
    }
}

const char* SceneFaderPhaseName(SceneFader::Phase phase) {
    switch (phase) {
        case SceneFader::Phase::Idle:
            return "idle";
        case SceneFader::Phase::Loading:
            return "loading";
        case SceneFader::Phase::FadingOut:
            return "out";
        case SceneFader::Phase::WaitingForScene:
            return "waiting";
        case SceneFader::Phase::Holding:
            return "hold";
        case SceneFader::Phase::FadingIn:
            return "in";
        case SceneFader::Phase::Fading:
            return "fade";
    }
    // Reached only by a value outside the enumerators, which is reported as idle.
    return "idle";
}
