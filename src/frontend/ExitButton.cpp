/*
 * Turns the button when the pointer enters, by relative rotations. With the defaults it goes 100
 * degrees in 0.28 s, then back 10 in 0.175 s, a net 90. isSpinning stays set until the closing
 * callback, so turns cannot overlap and add up.
 */
#include "frontend/ExitButton.h"

#include "engine/tween/Tween.h"

void ExitButton::OnPointerEnter(engine::PointerEventData&) {
    if (isSpinning) return;
    if (engine::AudioSource* source = audioSource.Get()) source->Play();
    isSpinning = true;
    engine::Transform& t = GetTransform();
    engine::Tweens::NewSequence()
        .Append(engine::Tweens::LocalRotate(t, {0.0f, 0.0f, spinDegrees + overshootDegrees},
                                            duration * 0.8f, engine::RotateMode::Relative)
                    .SetEase(engine::Ease::OutQuad))
        .Append(engine::Tweens::LocalRotate(t, {0.0f, 0.0f, -overshootDegrees}, duration * 0.5f,
                                            engine::RotateMode::Relative)
                    .SetEase(engine::Ease::InOutQuad))
        .AppendCallback([this] { Complete(); })
        .SetTarget(*this);
}
