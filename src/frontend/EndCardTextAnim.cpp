/*
 * Runs the end card's scale animation as one sequence built on a remembered base scale. With the
 * default values the card reaches 0.85 of its base at 0.08 s, holds until 0.13 s, when the letters
 * burst, and reaches 1.15 at 0.25 s.
 */
#include "frontend/EndCardTextAnim.h"

#include "engine/ui/RectTransform.h"
#include "frontend/TMPRadialBurst.h"

void EndCardTextAnim::Start() {
    BaseScale();
}

engine::RectTransform* EndCardTextAnim::Root() {
    if (!rootRT) rootRT = GetObject().GetComponent<engine::RectTransform>();
    return rootRT.Get();
}

glm::vec3 EndCardTextAnim::BaseScale() {
    if (!baseScale_) {
        engine::RectTransform* root = Root();
        // Not stored, so a later call can still take the real scale once a root exists.
        if (root == nullptr) return glm::vec3(1.0f);
        baseScale_ = root->GetTransform().LocalScale();
    }
    return *baseScale_;
}

void EndCardTextAnim::Play() {
    engine::RectTransform* root = Root();
    if (root == nullptr) return;
    engine::Transform& t = root->GetTransform();
    engine::Tweens::Kill(t);
    seq.Kill();
    // The thrust leaves the card at thrustScale times its size; reading the scale now would
    // build the next play on that and grow the card with every finish.
    glm::vec3 s0 = BaseScale();

    // The callback holds its own reference to the letters and checks it when it fires, so it needs
    // nothing from this component.
    engine::Ref<TMPRadialBurst> letters = burst;
    seq = engine::Tweens::NewSequence();
    seq.Append(
           engine::Tweens::LocalScale(t, s0 * anticScale, anticTime).SetEase(engine::Ease::InQuad))
        .AppendInterval(holdTime)
        .Append(engine::Tweens::LocalScale(t, s0 * thrustScale, thrustTime).SetEase(thrustEase))
        .InsertCallback(anticTime + holdTime, [letters] {
            if (TMPRadialBurst* b = letters.Get()) b->Play();
        });
    seq.SetTarget(t);
}

void EndCardTextAnim::Stop() {
    seq.Kill();
    if (engine::RectTransform* root = rootRT.Get()) engine::Tweens::Kill(root->GetTransform());
}
