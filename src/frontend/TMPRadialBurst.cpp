/*
 * Animates a text by keeping an offset, angle and alpha for each character and rewriting the mesh
 * from them. Play takes a fresh mesh copy, resets the arrays and starts one tween per
 * participating character; Update adds spin, and drift once every burst has finished. Tweens,
 * fades and Update all change the shared arrays and then call ApplyToMesh, which combines them
 * with the cached quads. A mesh must therefore have been taken, by Play or PrimeAndSetAlpha,
 * before anything shows.
 */
#include "frontend/TMPRadialBurst.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"

namespace {

// Besides the ASCII blanks this covers the no-break space, the ideographic space and the range
// U+2000 to U+200B, which ends with the zero-width space.
bool IsWhitespace(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' ||
           c == 0x00A0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200B);
}

}  // namespace

void TMPRadialBurst::Awake() {
    if (!tmp) tmp = GetObject().GetComponent<engine::Text>();
}

void TMPRadialBurst::OnDisable() {
    Stop();
}

void TMPRadialBurst::TakeMesh() {
    // The old copy is dropped first, so with no text assigned TakenInfo returns null and callers
    // work with zero characters.
    meshTakenFrom_.Reset();
    cachedMeshInfo.reset();
    engine::Text* text = tmp.Get();
    if (text == nullptr) return;
    engine::Runtime::Current().Service<engine::UiSystem>().UpdateLayout();
    text->ForceMeshUpdate(true);
    meshTakenFrom_ = text;
    // This must be a copy: ApplyToMesh writes into the text's own meshInfo, and offsets would pile
    // up if it also read from there.
    cachedMeshInfo = text->GetTextInfo().meshInfo;
}

engine::TextInfo* TMPRadialBurst::TakenInfo() const {
    engine::Text* text = meshTakenFrom_.Get();
    return text != nullptr ? &text->GetTextInfo() : nullptr;
}

bool TMPRadialBurst::TakesPart(const engine::TextInfo& info, int i) const {
    const engine::TextCharacterInfo& ci = info.characterInfo[static_cast<size_t>(i)];
    return ci.isVisible && (!ignoreWhitespace || !IsWhitespace(ci.character));
}

// Every character back at rest where the text lays it, with no burst of its own.
void TMPRadialBurst::ResetCharacters(size_t n) {
    charOffsets.assign(n, glm::vec3(0.0f));
    charRot.assign(n, 0.0f);
    driftVel.assign(n, glm::vec3(0.0f));
    rotateVel.assign(n, 0.0f);
    burstTweens.assign(n, engine::Tween{});
    hasArrays = true;
}

// Puts every character at rest with the same alpha. Priming with 0 before Play keeps the text
// hidden until a fade raises it, since Play leaves alphas alone when the character count is
// unchanged.
void TMPRadialBurst::PrimeAndSetAlpha(float a01) {
    TakeMesh();
    const engine::TextInfo* info = TakenInfo();
    size_t n = info != nullptr ? static_cast<size_t>(info->characterCount) : 0;
    ResetCharacters(n);
    if (!hasAlpha || charAlpha.size() != n) {
        charAlpha.assign(n, 0.0f);
        hasAlpha = true;
    }
    std::fill(charAlpha.begin(), charAlpha.end(), a01);
    ApplyToMesh();
}

void TMPRadialBurst::Play() {
    Stop();
    TakeMesh();
    const engine::TextInfo* info = TakenInfo();
    int n = info != nullptr ? info->characterCount : 0;
    size_t count = static_cast<size_t>(n);
    ResetCharacters(count);
    if (!hasAlpha || charAlpha.size() != count) {
        charAlpha.assign(count, 1.0f);
        hasAlpha = true;
        if (n == 0) {
            playing = true;
            drifting = true;
            return;
        }
    }

    // Counts the bursts still running; the tween that brings it to zero starts the drift.
    active_ = 0;
    for (int i = 0; i < n; ++i) {
        if (!TakesPart(*info, i)) continue;
        size_t at = static_cast<size_t>(i);
        // Spreads directions by index: with 5 characters, index 1 gives u = 0.25, so 90 degrees
        // give or take 20. Skipped characters still use up their index, and a single character
        // starts from 0 degrees.
        float u = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
        float theta = glm::radians(u * 360.0f + engine::Random::Range(-20.0f, 20.0f));
        glm::vec3 dir(std::cos(theta), std::sin(theta), 0.0f);
        glm::vec3 target = dir * engine::Random::Range(minBurstUnits, maxBurstUnits);
        driftVel[at] = dir * engine::Random::Range(driftSpeedMin, driftSpeedMax);
        if (rotateChars) {
            float r = engine::Random::Value();
            float w = engine::Random::Range(rotateDegPerSecMin, rotateDegPerSecMax);
            // The speed range is a magnitude; an even draw picks the direction of spin.
            rotateVel[at] = r < 0.5f ? -w : w;
        }
        float delay = 0.0f;
        if (staggerChance > 0.0f && maxStaggerFrames > 0 &&
            engine::Random::Value() < staggerChance) {
            int k = engine::Random::Range(0, maxStaggerFrames + 1);
            // The delay is in whole frames turned into seconds: k = 2 at 60 frames per second is
            // about 0.033 s. The lower bound of 1 keeps a zero frame rate from dividing.
            delay = static_cast<float>(k) / std::max(1.0f, assumedFpsForFrames);
        }
        ++active_;
        burstTweens[at] = engine::Tweens::Float(0.0f, 1.0f, burstDuration,
                                                [this, at, target](float t) {
                                                    if (at < charOffsets.size()) {
                                                        // The offset is set, not added to, and an ease that
                                                        // overshoots, such as OutBack, carries the character
                                                        // past its target before it settles.
                                                        charOffsets[at] = target * t;
                                                    }
                                                    ApplyToMesh();
                                                })
                              .SetDelay(delay)
                              .SetEase(burstEase)
                              .SetTarget(*this)
                              .OnComplete([this] {
                                  if (--active_ == 0) drifting = true;
                              });
    }
    playing = true;
    // With no participating character there is no tween to complete, so the drift flag is set here
    // instead.
    if (active_ == 0) drifting = true;
}

void TMPRadialBurst::Update() {
    const engine::TextInfo* info = TakenInfo();
    if (!playing || info == nullptr || !hasArrays) return;
    float dt = engine::Time::UnscaledDeltaTime();
    size_t n = std::min(static_cast<size_t>(info->characterCount), charOffsets.size());
    n = std::min(n, info->characterInfo.size());
    for (size_t i = 0; i < n; ++i) {
        if (!TakesPart(*info, static_cast<int>(i))) continue;
        // Drift waits for the last burst because a running tween overwrites the offset and would
        // discard what was added. Spin has its own array, so it runs from the start.
        if (drifting) charOffsets[i] += driftVel[i] * dt;
        if (rotateChars) charRot[i] += rotateVel[i] * dt;
    }
    ApplyToMesh();
}

// Rebuilds every visible quad from cached corners, rotation first and offset second. It doesn't
// consult TakesPart, so characters left out of the burst still receive their alpha and stay at
// offset zero. The index checks skip quads that the live or cached mesh no longer covers.
void TMPRadialBurst::ApplyToMesh() {
    engine::Text* text = tmp.Get();
    engine::TextInfo* info = TakenInfo();
    if (text == nullptr || info == nullptr || !cachedMeshInfo || !hasArrays) return;
    std::vector<engine::TextMeshInfo>& live = info->meshInfo;
    const std::vector<engine::TextMeshInfo>& cached = *cachedMeshInfo;
    size_t n = std::min(static_cast<size_t>(info->characterCount), charOffsets.size());
    n = std::min(n, info->characterInfo.size());
    for (size_t i = 0; i < n; ++i) {
        const engine::TextCharacterInfo& ci = info->characterInfo[i];
        if (!ci.isVisible || ci.materialIndex < 0 || ci.vertexIndex < 0) continue;
        size_t m = static_cast<size_t>(ci.materialIndex);
        size_t v = static_cast<size_t>(ci.vertexIndex);
        if (m >= live.size() || m >= cached.size()) continue;
        if (v + 4 > live[m].vertices.size() || v + 4 > cached[m].vertices.size()) continue;

        glm::vec3 p[4];
        for (size_t k = 0; k < 4; ++k) p[k] = cached[m].vertices[v + k];
        float angle = i < charRot.size() ? charRot[i] : 0.0f;
        if (std::abs(angle) > 0.0001f) {
            // Corners 0 and 2 are opposite, so their midpoint is the quad's centre and the
            // character spins in place. At 90 degrees a corner offset of (1, 0) becomes (0, 1).
            glm::vec3 c = (p[0] + p[2]) * 0.5f;
            float s = std::sin(glm::radians(angle));
            float co = std::cos(glm::radians(angle));
            for (glm::vec3& q : p) {
                glm::vec3 d = q - c;
                q = c + glm::vec3(d.x * co - d.y * s, d.x * s + d.y * co, d.z);
            }
        }
        for (size_t k = 0; k < 4; ++k) live[m].vertices[v + k] = p[k] + charOffsets[i];

        if (i < charAlpha.size() && v + 4 <= live[m].colors32.size() &&
            v + 4 <= cached[m].colors32.size()) {
            // This replaces the cached alpha, not scales it; the cast truncates, so 0.5 becomes
            // 127. Clamping keeps an overshooting ease within the byte's range.
            auto alpha = static_cast<uint8_t>(std::clamp(charAlpha[i], 0.0f, 1.0f) * 255.0f);
            for (size_t k = 0; k < 4; ++k) {
                glm::u8vec4 col = cached[m].colors32[v + k];
                col.w = alpha;
                live[m].colors32[v + k] = col;
            }
        }
    }
    text->UpdateVertexData();
}

// Without prime it needs alphas from an earlier Play or PrimeAndSetAlpha, and otherwise does
// nothing. The fade tween isn't kept in burstTweens, so Stop doesn't kill it through that list.
void TMPRadialBurst::FadeAll(float from, float to, float duration, bool prime, engine::Ease ease) {
    if (prime) PrimeAndSetAlpha(from);
    if (!hasAlpha) return;
    engine::Tweens::Float(from, to, duration,
                          [this](float a) {
                              std::fill(charAlpha.begin(), charAlpha.end(), a);
                              ApplyToMesh();
                          })
        .SetEase(ease)
        .SetTarget(*this);
}

// Offsets, angles and alphas are kept, so the text stays where it was until the next Play or
// PrimeAndSetAlpha resets the characters.
void TMPRadialBurst::Stop() {
    playing = false;
    drifting = false;
    for (engine::Tween& t : burstTweens) t.Kill();
    burstTweens.clear();
}
