#pragma once
// A panel's close button that spins a quarter turn, with a little overshoot, when the pointer
// enters it. Entering again during a spin does nothing.
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/input/PointerEvents.h"

class ExitButton : public engine::Component, public engine::PointerEnterHandler {
  public:
    float spinDegrees = 90.0f;
    float overshootDegrees = 10.0f;
    float duration = 0.35f;
    engine::Ref<engine::AudioSource> audioSource;
    bool isSpinning = false;

    void Complete() { isSpinning = false; }
    void OnPointerEnter(engine::PointerEventData& data) override;
};
