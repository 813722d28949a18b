/*
 * Animates a track's appearance and picks its sound. DrawOnSpline empties the tube, places a cap
 * at scale zero on the first and last knots, and starts a tween that feeds values from 0 to 1 back
 * into ChangeSplineExtrudeValue. Caps, tube and sound are all timed from the same delay and run on
 * their own after the call returns.
 */
#include "track/SplineObject.h"

#include <glm/gtc/quaternion.hpp>

#include "audio/SFXPool.h"
#include "engine/core/Random.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tween.h"
#include "track/CustomSplineExtrude.h"

namespace {

// Tracks that belong to a group, and their end caps, sit on their own layer.
constexpr int kGroupTrackLayer = 9;

}  // namespace

SplineObject::SplineObject() {
    // The tween in DrawOnSpline reaches the setter by this string, so the two spellings must stay
    // the same.
    RegisterFloatOperation("ChangeSplineExtrudeValue",
                           [this](float value) { ChangeSplineExtrudeValue(value); });
}

void SplineObject::ChangeSplineExtrudeValue(float newValue) {
    CustomSplineExtrude* tube = _customSplineExtrude.Get();
    if (tube == nullptr) return;
    tube->SetRange(glm::vec2(0.0f, newValue));
    tube->Rebuild();
}

void SplineObject::AddAglet(const engine::BezierKnot& knot, float zOffset, float delay,
                            engine::Color splineColor) {
    if (!_splineAglet) return;
    glm::vec3 at = knot.position;
    if (engine::SplineContainer* holder = splineContainer.Get()) {
        // Knots are stored in the holder's coordinates, so the point is carried through its
        // transform before the cap is placed.
        at = holder->GetTransform().TransformPoint(knot.position);
    }
    engine::Object* cap = engine::Instantiate(_splineAglet, at, glm::quat(1, 0, 0, 0));
    if (cap == nullptr) return;
    if (splineGroupType != SplineGroupType::none) cap->layer = kGroupTrackLayer;
    engine::Transform& t = cap->GetTransform();
    // The camera looks along +z, so the negative offsets passed in bring the cap nearer to it than
    // the track.
    t.SetPosition(t.Position() + glm::vec3(0.0f, 0.0f, zOffset));
    t.SetParent(&GetTransform(), true);
    // Zero scale keeps the cap unseen until its delay has passed; it then grows to agletSize in
    // 0.2.
    t.SetLocalScale(glm::vec3(0.0f));
    engine::Tweens::LocalScale(t, glm::vec3(agletSize), 0.2f)
        .SetDelay(delay)
        .SetEase(engine::Ease::InOutQuad)
        .SetTarget(t);
    auto* sprite = cap->GetComponent<engine::SpriteRenderer>();
    // The cap's own sprite is preferred, then one among its children; a cap without either is
    // neither coloured nor listed.
    if (sprite == nullptr) sprite = cap->GetComponentInChildren<engine::SpriteRenderer>(true);
    if (sprite != nullptr) {
        sprite->color = splineColor;
        agletsList.emplace_back(sprite);
    }
}

void SplineObject::DrawOnSpline(float delay, engine::Color splineColor,
                                DrawOnSplineManager* drawOnSplineManager) {
    // The tween first waits out the delay, so without this a tube already built would show in full
    // until then.
    ChangeSplineExtrudeValue(0.0f);

    float zOffset = splineGroupType != SplineGroupType::none ? -0.06f : -0.05f;
    engine::SplineContainer* holder = splineContainer.Get();
    if (holder != nullptr && !holder->splines.empty() && holder->GetSpline().Count() > 0) {
        const engine::Spline& curve = holder->GetSpline();
        AddAglet(curve.Knot(0), zOffset, delay, splineColor);
        // The last cap waits for the tube to arrive: with delay 0.5 and drawOnSpeed 0.75 the caps
        // start at 0.5 and 1.25.
        AddAglet(curve.Knot(curve.Count() - 1), zOffset, delay + drawOnSpeed, splineColor);
    }

    engine::NamedTweens::ValueTo(GetObject(), {{"from", 0.0f},
                                               {"to", 1.0f},
                                               {"time", drawOnSpeed},
                                               {"delay", delay},
                                               {"easetype", "easeinoutquad"},
                                               {"onupdate", "ChangeSplineExtrudeValue"}});

    if ((splineFunction == SplineFunction::both || splineFunction == SplineFunction::drawable) &&
        drawOnSplineManager != nullptr) {
        drawOnSplineManager->PlaySplineSound(splineType, delay);
    }
}

void DrawOnSplineManager::PlaySplineSound(SplineType splineType, float delay) {
    int first = 0;
    int count = 0;
    switch (splineType) {
        case SplineType::Straight:
            first = 0, count = 6;
            break;
        case SplineType::RightAngle:
            first = 6, count = 4;
            break;
        case SplineType::UTurn:
            first = 10, count = 4;
            break;
        case SplineType::DoubleUTurn:
            first = 14, count = 4;
            break;
        default:
            return;
    }
    // Each type owns a consecutive block of clips: a UTurn has first 10 and count 4, so its block
    // is 10 to 13. Types without a block have already returned silently.
    int index = first + engine::Random::Range(0, count);
    SFXPool* pool = sfxPool.Get();
    // A clip list too short for the drawn index plays nothing instead of reading past its end.
    if (pool == nullptr || index >= static_cast<int>(drawOnSounds.size())) return;
    pool->Play(drawOnSounds[static_cast<size_t>(index)], 1.0f, 1.0f, delay);
}
