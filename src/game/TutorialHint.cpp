/*
 * Loops a dot along the swipe direction, fading it as it travels, with the position computed
 * afresh from the total elapsed time.
 */
#include "game/TutorialHint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/Renderer.h"

void TutorialHint::Start() {
    Show(0.0f);
}

void TutorialHint::Update() {
    elapsed_ += engine::Time::DeltaTime();
    Show(elapsed_);
}

void TutorialHint::Show(float t) {
    engine::SpriteRenderer* sr = dot.Get();
    if (sr == nullptr) return;
    float period = std::max(travelTime + restTime, 1e-3f);
    // Clamping makes the rest: with travel 1 and rest 0.5, t = 1.2 gives k = 1, so the dot waits
    // at the end, fully transparent.
    float k = travelTime > 0.0f ? std::clamp(std::fmod(t, period) / travelTime, 0.0f, 1.0f) : 1.0f;
    // Quick to leave, slowing as it goes, as a finger's flick does.
    float eased = 1.0f - (1.0f - k) * (1.0f - k);
    glm::vec2 way = glm::length(swipe) > 0.0f ? glm::normalize(swipe) : glm::vec2(0.0f);
    engine::Transform& at = sr->GetTransform();
    at.SetLocalPosition(glm::vec3(way * distance * eased, at.LocalPosition().z));
    sr->color.w = startAlpha * (1.0f - k);
}
