#pragma once
// Flings a text's characters outwards around a circle, then lets them drift and spin until
// stopped, and fades them together. It edits only the positions and colours of each visible
// character's quad in the text's generated mesh, rewritten every time from a copy of the
// unedited mesh, so the string and its layout never change.
#include <cstddef>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/text/Text.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

class TMPRadialBurst : public engine::Component {
  public:
    float minBurstUnits = 20.0f, maxBurstUnits = 120.0f;
    float burstDuration = 0.6f;
    engine::Ease burstEase = engine::Ease::OutBack;
    float staggerChance = 0.25f;
    int maxStaggerFrames = 2;
    float assumedFpsForFrames = 60.0f;
    float driftSpeedMin = 10.0f, driftSpeedMax = 30.0f;
    bool rotateChars = true;
    float rotateDegPerSecMin = 20.0f, rotateDegPerSecMax = 80.0f;
    bool ignoreWhitespace = true;
    engine::Ref<engine::Text> tmp;

    void Play();
    void Stop();
    void FadeAll(float from, float to, float duration, bool prime,
                 engine::Ease ease = engine::Ease::Linear);
    void PrimeAndSetAlpha(float a01);
    void ApplyToMesh();

    bool Playing() const { return playing; }
    bool Drifting() const { return drifting; }
    // The per-character state, for whoever shows or checks it.
    const std::vector<glm::vec3>& CharOffsets() const { return charOffsets; }
    const std::vector<float>& CharRot() const { return charRot; }
    const std::vector<float>& CharAlpha() const { return charAlpha; }
    const std::vector<engine::Tween>& BurstTweens() const { return burstTweens; }

  protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

  private:
    // Updates the text's mesh and takes its layout and an unedited copy of its mesh data.
    void TakeMesh();
    // The layout of the text whose mesh was taken; null before that and once that text is gone.
    engine::TextInfo* TakenInfo() const;
    void ResetCharacters(size_t n);
    bool TakesPart(const engine::TextInfo& info, int i) const;

    engine::Ref<engine::Text> meshTakenFrom_;
    std::optional<std::vector<engine::TextMeshInfo>> cachedMeshInfo;
    std::vector<glm::vec3> charOffsets;
    std::vector<float> charRot;
    std::vector<float> charAlpha;
    std::vector<glm::vec3> driftVel;
    std::vector<float> rotateVel;
    std::vector<engine::Tween> burstTweens;
    bool playing = false;
    bool drifting = false;
    bool hasArrays = false;
    bool hasAlpha = false;
    int active_ = 0;
};
