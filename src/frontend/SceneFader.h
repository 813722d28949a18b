#pragma once
// The one overlay every scene change passes through: it covers the screen, loads the next scene
// and uncovers it. Callers use the static FadeToScene and never hold the fader.
//
// The fader stands in the boot scene and lives for the whole run: the first one made becomes the
// instance and survives every later load; one found in a later scene destroys itself. Its fades
// run on unscaled time; only the hold on the covered screen waits in scaled seconds.
#include <optional>
#include <string>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Runtime.h"
#include "engine/input/Event.h"
#include "engine/render/Color.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Selectable.h"

class SceneFader : public engine::Component {
  public:
    // What the fader is doing, for tools that report it.
    enum class Phase { Idle, Loading, FadingOut, WaitingForScene, Holding, FadingIn, Fading };

    engine::Ref<engine::Canvas> _canvas;
    engine::Ref<engine::PanelGroup> _group;
    engine::Ref<engine::Image> _image;
    engine::Ref<engine::Slider> loadingSlider;
    engine::Color defaultColor{0.0f, 0.0f, 0.0f, 1.0f};
    engine::AnimationCurve defaultCurve = engine::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    float defaultFadeOut = 0.35f;
    float defaultFadeIn = 0.25f;
    float delay = 0.5f;
    bool fadeInOnSceneLoaded = true;
    float initialFadeInDuration = 0.25f;

    // The live fader, or null.
    static SceneFader* Instance();

    // A negative duration takes the fader's default; a missing curve or colour likewise.
    static void FadeToScene(const std::string& sceneName, float fadeOut = -1.0f,
                            float fadeIn = -1.0f, const engine::AnimationCurve* curve = nullptr,
                            std::optional<engine::Color> color = std::nullopt,
                            bool progressBar = false);
    // Fades the overlay to an alpha without a scene change; the duration is used as given.
    static void Fade(float targetAlpha, float duration,
                     const engine::AnimationCurve* curve = nullptr, bool blockInput = true,
                     std::optional<engine::Color> color = std::nullopt);

    void _FadeToScene(const std::string& sceneName, float fadeOut, float fadeIn,
                      const engine::AnimationCurve& curve, engine::Color color, bool progressBar);
    void StartFade(float targetAlpha, float duration, const engine::AnimationCurve& curve,
                   bool blockInput, std::optional<engine::Color> colorOverride = std::nullopt);
    void OnSceneLoaded(const std::string& scene);

    bool IsTransitioning() const { return _isTransitioning; }
    Phase CurrentPhase() const { return phase_; }
    // The overlay's alpha as its group carries it.
    float Alpha() const;
    const engine::RoutineHandle& Running() const { return _running; }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    engine::Routine FadeRoutine(float targetAlpha, float duration, engine::AnimationCurve curve,
                                bool blockInput, std::optional<engine::Color> colorOverride);
    engine::Routine FadeLoadFadeRoutine(std::string sceneName, float fadeOut, float fadeIn,
                                        engine::AnimationCurve curve, engine::Color color);
    engine::Routine FadeLoadFadeRoutineProgressBar(std::string sceneName, float fadeOut,
                                                   float fadeIn, engine::AnimationCurve curve,
                                                   engine::Color color);
    engine::Routine FadeLoadFade(std::string sceneName, float fadeOut, float fadeIn,
                                 engine::AnimationCurve curve, engine::Color color,
                                 bool progressBar);
    void SetAlpha(float alpha);

    bool _isTransitioning = false;
    engine::RoutineHandle _running;
    Phase phase_ = Phase::Idle;
    bool subscribed_ = false;
    engine::Event<const std::string&>::ListenerId sceneLoadedListener_ = 0;
};

// The phase's name as tools print it: "idle", "loading", "out", "waiting", "hold", "in", "fade".
const char* SceneFaderPhaseName(SceneFader::Phase phase);
