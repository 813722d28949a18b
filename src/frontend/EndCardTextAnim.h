#pragma once
// The thank-you card's squash and thrust: the card shrinks, holds, then thrusts out past its
// size, and at the thrust its letters burst. Every play is built from the card's own size, taken
// once when the card is first set up, so a card played again does not grow each time.
#include <optional>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine {
class RectTransform;
}
class TMPRadialBurst;

class EndCardTextAnim : public engine::Component {
  public:
    engine::Ref<engine::RectTransform> rootRT;
    engine::Ref<TMPRadialBurst> burst;
    float anticScale = 0.85f;
    float anticTime = 0.08f;
    float holdTime = 0.05f;
    float thrustScale = 1.15f;
    float thrustTime = 0.12f;
    engine::Ease thrustEase = engine::Ease::OutBack;
    float settleScale = 1.0f;
    float settleTime = 0.1f;
    engine::Ease settleEase = engine::Ease::OutQuad;
    float driftChunkTime = 2.0f;
    float driftScaleMultPerChunk = 1.1f;
    engine::Ease driftEase = engine::Ease::Linear;

    void Play();
    void Stop();
    bool IsPlaying() const { return seq.IsActive(); }

  protected:
    void Start() override;

  private:
    engine::RectTransform* Root();
    // Takes the card's scale as its base the first time it is asked.
    glm::vec3 BaseScale();

    engine::Sequence seq;
    std::optional<glm::vec3> baseScale_;
};
