#pragma once
// Cubic Bezier curves made of knots, evaluated by arc length.
//
// The segment from knot a to knot b has the control points a.position,
// a.position + a.rotation * a.tangentOut, b.position + b.rotation * b.tangentIn and b.position;
// a closed curve adds the segment from the last knot back to the first. The parameter t of every
// query is the fraction of the whole curve's arc length (never the raw Bezier parameter), clamped
// to [0, 1].
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Runtime.h"

namespace engine {

struct BezierKnot {
    glm::vec3 position{0.0f};
    glm::vec3 tangentIn{0.0f};
    glm::vec3 tangentOut{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

class Spline {
  public:
    Spline() = default;
    explicit Spline(std::vector<BezierKnot> knots, bool closed = false);

    const std::vector<BezierKnot>& Knots() const { return knots_; }
    int Count() const { return static_cast<int>(knots_.size()); }
    const BezierKnot& Knot(int index) const { return knots_.at(static_cast<size_t>(index)); }
    void SetKnot(int index, const BezierKnot& knot);
    void Add(const BezierKnot& knot);
    void Clear();
    bool Closed() const { return closed_; }
    void SetClosed(bool closed);

    // Arc length of the whole curve, in the curve's own units.
    float Length() const;
    glm::vec3 EvaluatePosition(float t) const;
    // Unit tangent (zero where the curve has none).
    glm::vec3 EvaluateTangent(float t) const;
    // Nearest point on the curve to p; returns the distance, and t of that point.
    float GetNearestPoint(const glm::vec3& p, glm::vec3* nearest = nullptr,
                          float* t = nullptr) const;

    // Bumped on every change.
    uint64_t Version() const { return version_; }

  private:
    void Changed();
    void EnsureTable() const;

    std::vector<BezierKnot> knots_;
    bool closed_ = false;
    uint64_t version_ = 0;

    // Arc-length table, rebuilt lazily after a change.
    mutable uint64_t tableVersion_ = UINT64_MAX;
    mutable std::vector<float> cumulative_;  // length at each sample
    mutable float length_ = 0.0f;
};

// The curve holder on a track, bead-link or circle object. The game uses the first curve.
class SplineContainer : public Component {
  public:
    std::vector<Spline> splines{Spline{}};

    Spline& GetSpline() { return splines.front(); }
    const Spline& GetSpline() const { return splines.front(); }

    // World-space evaluation through this object's transform.
    glm::vec3 EvaluatePosition(float t) const;
    float CalculateLength() const;  // world-space length of the first curve

    // Called after any change to the curves made through this holder.
    std::vector<std::function<void()>> onChanged;
    void NotifyChanged();
};

}  // namespace engine
