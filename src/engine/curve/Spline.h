#pragma once
// Cubic Bezier curves made of knots, evaluated by arc length.
//
// The segment from knot a to knot b has the control points a.position,
// a.position + a.rotation * a.tangentOut, b.position + b.rotation * b.tangentIn and b.position;
// a closed curve adds the segment from the last knot back to the first. The parameter t of every
// query is the fraction of the whole curve's arc length (never the raw Bezier parameter), clamped
// to [0, 1]: t beyond 1 is the end, t below 0 the start.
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
    // Bezier segments: one fewer than the knots, or as many when closed (none below two knots).
    int SegmentCount() const;

    // Arc length of the whole curve, in the curve's own units.
    float Length() const;
    glm::vec3 EvaluatePosition(float t) const;
    // Unit tangent. Where a segment's speed vanishes (a knot with zero tangents) this is the
    // direction the curve heads in there; zero only for a curve without extent.
    glm::vec3 EvaluateTangent(float t) const;
    // Position and tangent together, for one arc-length inversion instead of two.
    void Evaluate(float t, glm::vec3* position, glm::vec3* tangent) const;
    // Nearest point on the curve to p; returns the distance, and t of that point.
    float GetNearestPoint(const glm::vec3& p, glm::vec3* nearest = nullptr,
                          float* t = nullptr) const;

    // Changes on every edit. Values are unique across all curves, so a curve replaced by a
    // different one never reads as unchanged.
    uint64_t Version() const { return version_; }

  private:
    // One Bezier segment, with the coefficients of its derivative B'(u) = a u^2 + b u + c.
    struct Segment {
        glm::dvec3 p0, p1, p2, p3;
        glm::dvec3 da, db, dc;
        double start = 0.0;   // arc length before the segment
        double length = 0.0;  // arc length of the segment
        int firstSample = 0;  // into cumulative_
    };

    void Changed();
    void EnsureTable() const;
    // Segment index and Bezier parameter of the point at arc length s.
    void Locate(double s, int* segment, double* u) const;
    double ArcLengthTo(const Segment& seg, double u) const;
    glm::dvec3 SegmentPosition(const Segment& seg, double u) const;
    glm::dvec3 SegmentTangent(const Segment& seg, double u) const;

    std::vector<BezierKnot> knots_;
    bool closed_ = false;
    uint64_t version_ = 0;

    // Arc-length table, rebuilt lazily after a change (so const queries are not safe from
    // several threads at once): for every segment the length at evenly spaced Bezier parameters.
    mutable uint64_t tableVersion_ = UINT64_MAX;
    mutable std::vector<Segment> segments_;
    mutable std::vector<double> cumulative_;  // arc length within its segment at each sample
    mutable std::vector<double> speeds_;      // d(arc length)/du at each sample
    mutable float length_ = 0.0f;
};

// The curve holder on a track, bead-link or circle object. The game uses the first curve.
class SplineContainer : public Component {
  public:
    std::vector<Spline> splines{Spline{}};

    // The first curve; the holder must have one.
    Spline& GetSpline() { return splines.front(); }
    const Spline& GetSpline() const { return splines.front(); }

    // World-space evaluation of the first curve through this object's transform. t is measured
    // along the curve in its own coordinates, which matches world arc length under uniform scale.
    glm::vec3 EvaluatePosition(float t) const;
    glm::vec3 EvaluateTangent(float t) const;
    float CalculateLength() const;  // world-space length of the first curve

    // Told of every change to this holder's curves: at once when the editing code calls
    // NotifyChanged, else at this holder's next update, which compares the curves' versions.
    std::vector<std::function<void()>> onChanged;
    void NotifyChanged();

    // The curve system's change notification: every holder's changes, to whoever listens.
    using ChangedListener = std::function<void(SplineContainer&)>;
    static int AddChangedListener(ChangedListener listener);
    static void RemoveChangedListener(int id);

  protected:
    void Awake() override { RememberVersions(); }
    void Update() override;

  private:
    bool VersionsMoved() const;
    void RememberVersions();

    std::vector<uint64_t> seenVersions_;
};

}  // namespace engine
