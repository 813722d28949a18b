#pragma once
// Keyed curves: cubic Hermite segments between keys, each key with its own in and out tangent
// (slope in value per unit of time). Outside the first and last key the curve holds their values.
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

class AnimationCurve {
  public:
    AnimationCurve() = default;
    // Keys in any order; they are kept sorted by time.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // From (t0, v0) to (t1, v1) with flat tangents at both ends: v0 + (v1 - v0)(3s^2 - 2s^3).
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // Keys with flat tangents, for shakes and punches that settle at each key.
    static AnimationCurve Flat(std::vector<std::pair<float, float>> points);

    float Evaluate(float time) const;
    const std::vector<Keyframe>& Keys() const { return keys_; }
    void AddKey(const Keyframe& key);
    bool Empty() const { return keys_.empty(); }
    // Time of the last key (0 without keys).
    float EndTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

  private:
    std::vector<Keyframe> keys_;
};

}  // namespace engine
