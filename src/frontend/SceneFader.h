#pragma once
// The one overlay every scene change passes through: it covers the screen, loads the next scene
// and uncovers it. Callers use the static FadeToScene and never hold the fader.
#include <optional>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/render/Color.h"

namespace engine {
class AnimationCurve;
}

class SceneFader : public engine::Component {
  public:
    // A negative duration takes the fader's default; a missing curve or colour likewise.
    static void FadeToScene(const std::string& sceneName, float fadeOut = -1.0f,
                            float fadeIn = -1.0f, const engine::AnimationCurve* curve = nullptr,
                            std::optional<engine::Color> color = std::nullopt,
                            bool progressBar = false);
};
