/*
 * Turns knots into double-precision Bezier segments and answers queries on them by arc length. An
 * edit only gives the curve a new version; the next query rebuilds the table of sampled lengths
 * and speeds. Locate then turns a length into a segment and its parameter u, and ArcLengthTo goes
 * the other way for the nearest-point search. Both read the table as it stands, so a public query
 * has to call EnsureTable first. The container carries the first curve into world space and
 * compares versions to tell listeners of edits.
 */
#include "engine/curve/Spline.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <utility>

namespace engine {
namespace {

// Table samples per segment. Between two samples the arc length is the cubic Hermite curve
// through the sampled lengths and speeds, which stays within about 1e-8 of the true length on
// board curves and can be inverted without a single square root.
constexpr int kSamplesPerSegment = 32;
// Absolute tolerance of one table interval's length; well below the 1e-4 the game relies on.
constexpr double kIntervalTolerance = 1e-10;
// Ends the halving where the tolerance cannot be met; the tolerance applies to each piece as it
// is, not divided among the halves.
constexpr int kMaxSubdivision = 12;

// Shared by all curves and atomic, so curves edited on different threads still draw distinct
// numbers. The first number drawn is 1; 0 stays with default-built curves, which are all alike:
// open and without knots.
std::atomic<uint64_t> gNextVersion{0};

// Five-point Gauss-Legendre nodes and weights on [-1, 1].
constexpr double kGaussNodes[5] = {0.0, -0.5384693101056831, 0.5384693101056831,
                                   -0.9061798459386640, 0.9061798459386640};
// The weights add up to 2, the width of [-1, 1], which is why Gauss5 multiplies its sum by half
// the interval's width.
constexpr double kGaussWeights[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                     0.2369268850561891, 0.2369268850561891};

// Length of the derivative a u^2 + b u + c, evaluated in nested form; its integral over u is the
// arc length.
struct SpeedOf {
    glm::dvec3 a, b, c;
    double operator()(double u) const { return glm::length((a * u + b) * u + c); }
};

// Moves the nodes from [-1, 1] onto [u0, u1]. A constant speed of 3 over [0, 0.5] sums to 6, and
// times the half width 0.25 gives 1.5.
double Gauss5(const SpeedOf& speed, double u0, double u1) {
    double half = 0.5 * (u1 - u0);
    double mid = 0.5 * (u0 + u1);
    double sum = 0.0;
    for (int i = 0; i < 5; ++i) sum += kGaussWeights[i] * speed(mid + half * kGaussNodes[i]);
    return sum * half;
}

// Halves the interval until the two halves agree with the whole; smooth stretches stop at once,
// kinks of the speed (a cusp where a segment's speed touches zero) are refined.
double AdaptiveLength(const SpeedOf& speed, double u0, double u1, double whole, int depth) {
    // The caller passes its own estimate for this interval as whole, so each level costs only the
    // two half integrals.
    double mid = 0.5 * (u0 + u1);
    double left = Gauss5(speed, u0, mid);
    double right = Gauss5(speed, mid, u1);
    double both = left + right;
    if (depth >= kMaxSubdivision || std::abs(both - whole) <= kIntervalTolerance) return both;
    return AdaptiveLength(speed, u0, mid, left, depth + 1) +
           AdaptiveLength(speed, mid, u1, right, depth + 1);
}

double ClampParameter(float t) {
    // NaN reads as the start.
    if (!(t > 0.0f)) return 0.0;
    return t > 1.0f ? 1.0 : static_cast<double>(t);
}

}  // namespace

// --- Spline

Spline::Spline(std::vector<BezierKnot> knots, bool closed)
    : knots_(std::move(knots)), closed_(closed) {
    Changed();
}

// Each change of knots or closedness must end here: the version is what marks the table as stale
// and what the container compares.
void Spline::Changed() {
    version_ = ++gNextVersion;
}

void Spline::SetKnot(int index, const BezierKnot& knot) {
    assert(index >= 0 && index < Count());
    // Where assertions are compiled out, a bad index leaves both the knots and the version
    // untouched.
    if (index < 0 || index >= Count()) return;
    knots_[static_cast<size_t>(index)] = knot;
    Changed();
}

void Spline::Add(const BezierKnot& knot) {
    knots_.push_back(knot);
    Changed();
}

void Spline::Clear() {
    knots_.clear();
    Changed();
}

void Spline::SetClosed(bool closed) {
    // Setting the same value again keeps the version, so it causes no rebuild and no notification.
    if (closed_ == closed) return;
    closed_ = closed;
    Changed();
}

// Three knots make two segments when open and three when closed; two knots closed make two, there
// and back.
int Spline::SegmentCount() const {
    if (knots_.size() < 2) return 0;
    return closed_ ? Count() : Count() - 1;
}

void Spline::EnsureTable() const {
    // The table's version starts at UINT64_MAX, so even a default-built curve with version 0 gets
    // its table set up once.
    if (tableVersion_ == version_) return;
    tableVersion_ = version_;
    int count = SegmentCount();
    segments_.assign(static_cast<size_t>(count), Segment{});
    // Each segment owns 33 samples, both ends included. Neighbours do not share the sample at
    // their knot, because the speed there may differ between the arriving and the leaving side.
    cumulative_.assign(static_cast<size_t>(count) * (kSamplesPerSegment + 1), 0.0);
    speeds_.assign(cumulative_.size(), 0.0);
    double total = 0.0;
    for (int i = 0; i < count; ++i) {
        const BezierKnot& a = knots_[static_cast<size_t>(i)];
        // The index wraps only for the closing segment, which leads from the last knot back to
        // knot 0.
        const BezierKnot& b = knots_[static_cast<size_t>((i + 1) % Count())];
        Segment& seg = segments_[static_cast<size_t>(i)];
        seg.p0 = glm::dvec3(a.position);
        seg.p1 = glm::dvec3(a.position + a.rotation * a.tangentOut);
        seg.p2 = glm::dvec3(b.position + b.rotation * b.tangentIn);
        seg.p3 = glm::dvec3(b.position);
        // B'(u) = 3[(p1-p0)(1-u)^2 + 2(p2-p1)(1-u)u + (p3-p2)u^2], expanded in powers of u.
        glm::dvec3 q0 = 3.0 * (seg.p1 - seg.p0);
        glm::dvec3 q1 = 3.0 * (seg.p2 - seg.p1);
        glm::dvec3 q2 = 3.0 * (seg.p3 - seg.p2);
        // With control points evenly spaced at 0, 1, 2 and 3 on a line, q0, q1 and q2 are all 3,
        // so da and db vanish and the speed is a constant 3.
        seg.da = q0 - 2.0 * q1 + q2;
        seg.db = 2.0 * (q1 - q0);
        seg.dc = q0;
        seg.start = total;
        seg.firstSample = i * (kSamplesPerSegment + 1);

        SpeedOf speed{seg.da, seg.db, seg.dc};
        for (int k = 0; k <= kSamplesPerSegment; ++k) {
            speeds_[static_cast<size_t>(seg.firstSample + k)] =
                speed(static_cast<double>(k) / kSamplesPerSegment);
        }
        // Lengths in the table restart at zero for each segment; seg.start holds what came before
        // it.
        double within = 0.0;
        for (int k = 0; k < kSamplesPerSegment; ++k) {
            double u0 = static_cast<double>(k) / kSamplesPerSegment;
            double u1 = static_cast<double>(k + 1) / kSamplesPerSegment;
            within += AdaptiveLength(speed, u0, u1, Gauss5(speed, u0, u1), 0);
            cumulative_[static_cast<size_t>(seg.firstSample + k + 1)] = within;
        }
        seg.length = within;
        total += within;
    }
    length_ = static_cast<float>(total);
}

float Spline::Length() const {
    EnsureTable();
    return length_;
}

glm::dvec3 Spline::SegmentPosition(const Segment& seg, double u) const {
    double v = 1.0 - u;
    return seg.p0 * (v * v * v) + seg.p1 * (3.0 * v * v * u) + seg.p2 * (3.0 * v * u * u) +
           seg.p3 * (u * u * u);
}

glm::dvec3 Spline::SegmentTangent(const Segment& seg, double u) const {
    glm::dvec3 d = (seg.da * u + seg.db) * u + seg.dc;
    // The threshold for zero speed grows with the segment's chord and starting speed, so a tiny
    // curve is not mistaken for a standstill.
    double scale = glm::length(seg.p3 - seg.p0) + glm::length(seg.dc) + 1e-30;
    if (glm::length(d) > 1e-9 * scale) return glm::normalize(d);
    // Zero speed: the curve heads along the first non-vanishing higher derivative, taken on the
    // side the segment lies (a segment's end is approached from below, hence the sign).
    glm::dvec3 second = 2.0 * seg.da * u + seg.db;
    // Take a segment along x from 0 to 1 with both tangents zero: da is -6 and db is 6. At u = 1
    // the second derivative is -6, and the flip yields the true heading, +x.
    if (u >= 1.0) second = -second;
    if (glm::length(second) > 1e-9 * scale) return glm::normalize(second);
    // No flip here: the third derivative enters the speed with a squared distance in u, which has
    // the same sign on both sides.
    glm::dvec3 third = 2.0 * seg.da;
    if (glm::length(third) > 1e-9 * scale) return glm::normalize(third);
    return glm::dvec3(0.0);
}

namespace {

// Arc length across one table interval at the fraction x in [0, 1], from the lengths s0, s1 and
// the speeds (per unit of interval) d0, d1 at its ends.
struct Hermite {
    double s0, s1, d0, d1;
    double At(double x) const {
        double x2 = x * x;
        double x3 = x2 * x;
        return (2 * x3 - 3 * x2 + 1) * s0 + (x3 - 2 * x2 + x) * d0 + (-2 * x3 + 3 * x2) * s1 +
               (x3 - x2) * d1;
    }
    // Derivative of At with respect to x, which Locate needs for its Newton steps.
    double Slope(double x) const {
        double x2 = x * x;
        return (6 * x2 - 6 * x) * s0 + (3 * x2 - 4 * x + 1) * d0 + (-6 * x2 + 6 * x) * s1 +
               (3 * x2 - 2 * x) * d1;
    }
};

}  // namespace

// The result counts from the segment's start, so the caller adds seg.start. For u = 0.3 the scaled
// value is 9.6, which means interval 9 at fraction 0.6; u = 1 is clamped to interval 31 at
// fraction 1.
double Spline::ArcLengthTo(const Segment& seg, double u) const {
    constexpr double h = 1.0 / kSamplesPerSegment;
    int k = std::clamp(static_cast<int>(u * kSamplesPerSegment), 0, kSamplesPerSegment - 1);
    size_t j = static_cast<size_t>(seg.firstSample + k);
    Hermite curve{cumulative_[j], cumulative_[j + 1], speeds_[j] * h, speeds_[j + 1] * h};
    return curve.At(std::clamp((u - k * h) / h, 0.0, 1.0));
}

// Needs a current table with at least one segment. With segment lengths 2, 0 and 3 the starts are
// 0, 2 and 2, so s = 2 picks the third segment at u = 0.
void Spline::Locate(double s, int* segment, double* u) const {
    // The last segment whose start is at or below s: zero-length segments yield to the next.
    auto it = std::upper_bound(segments_.begin(), segments_.end(), s,
                               [](double value, const Segment& seg) { return value < seg.start; });
    int index = std::max(0, static_cast<int>(it - segments_.begin()) - 1);
    const Segment& seg = segments_[static_cast<size_t>(index)];
    *segment = index;
    // The total is kept as a float, so s can land slightly past the true end; the clamp absorbs
    // that.
    double local = std::clamp(s - seg.start, 0.0, seg.length);
    if (seg.length <= 0.0) {
        *u = 0.0;
        return;
    }
    // Returns exactly 1, which SegmentTangent relies on to recognise a segment's end.
    if (local >= seg.length) {
        *u = 1.0;
        return;
    }

    const double* table = cumulative_.data() + seg.firstSample;
    // Finds the last sample at or below the wanted length; the clamp keeps k + 1 within this
    // segment's samples.
    int k =
        static_cast<int>(std::upper_bound(table, table + kSamplesPerSegment + 1, local) - table) -
        1;
    k = std::clamp(k, 0, kSamplesPerSegment - 1);
    constexpr double h = 1.0 / kSamplesPerSegment;
    size_t j = static_cast<size_t>(seg.firstSample + k);
    Hermite curve{table[k], table[k + 1], speeds_[j] * h, speeds_[j + 1] * h};
    double span = table[k + 1] - table[k];

    // Newton on the interval's length curve, kept inside the interval by bisection.
    double lo = 0.0;
    double hi = 1.0;
    // The first guess assumes constant speed: between samples at 2 and 4, a wanted length of 3
    // starts at x = 0.5.
    double x = span > 0.0 ? (local - table[k]) / span : 0.0;
    for (int iteration = 0; iteration < 16; ++iteration) {
        double error = curve.At(x) - local;
        if (std::abs(error) < 1e-12) break;
        // A negative error means x falls short, so it becomes the lower bound; otherwise it
        // becomes the upper one.
        if (error < 0.0) {
            lo = x;
        } else {
            hi = x;
        }
        double slope = curve.Slope(x);
        // Near a cusp the slope goes to zero and the Newton step would blow up, so the bracket is
        // halved instead.
        double next = slope > 1e-15 ? x - error / slope : 0.5 * (lo + hi);
        // Written as a negation so that a NaN step also falls back to halving.
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        x = next;
    }
    *u = (k + x) * h;
}

void Spline::Evaluate(float t, glm::vec3* position, glm::vec3* tangent) const {
    EnsureTable();
    // Without segments there is nothing to invert: a single knot answers with its position, an
    // empty curve with the origin, and the tangent is zero.
    if (segments_.empty()) {
        if (position != nullptr) {
            *position = knots_.empty() ? glm::vec3(0.0f) : knots_.front().position;
        }
        if (tangent != nullptr) *tangent = glm::vec3(0.0f);
        return;
    }
    int segment = 0;
    double u = 0.0;
    // Turns the fraction into a length: t = 0.25 on a curve of length 8 looks up s = 2.
    Locate(ClampParameter(t) * static_cast<double>(length_), &segment, &u);
    const Segment& seg = segments_[static_cast<size_t>(segment)];
    if (position != nullptr) *position = glm::vec3(SegmentPosition(seg, u));
    if (tangent != nullptr) *tangent = glm::vec3(SegmentTangent(seg, u));
}

glm::vec3 Spline::EvaluatePosition(float t) const {
    glm::vec3 p;
    Evaluate(t, &p, nullptr);
    return p;
}

glm::vec3 Spline::EvaluateTangent(float t) const {
    glm::vec3 d;
    Evaluate(t, nullptr, &d);
    return d;
}

float Spline::GetNearestPoint(const glm::vec3& p, glm::vec3* nearest, float* t) const {
    EnsureTable();
    if (segments_.empty()) {
        glm::vec3 only = knots_.empty() ? glm::vec3(0.0f) : knots_.front().position;
        if (nearest != nullptr) *nearest = only;
        if (t != nullptr) *t = 0.0f;
        return glm::distance(p, only);
    }
    glm::dvec3 target(p);
    auto distanceAt = [&](const Segment& seg, double u) {
        return glm::distance(SegmentPosition(seg, u), target);
    };

    // Only a strictly smaller distance replaces the best, so on a tie the earlier segment wins; at
    // the shared knot of a closed curve that favours the start.
    double bestDistance = INFINITY;
    int bestSegment = 0;
    double bestU = 0.0;
    for (size_t i = 0; i < segments_.size(); ++i) {
        const Segment& seg = segments_[i];
        // A coarse scan finds the basin, a golden-section search narrows it.
        int bestSample = 0;
        double sampleDistance = INFINITY;
        for (int k = 0; k <= kSamplesPerSegment; ++k) {
            double d = distanceAt(seg, static_cast<double>(k) / kSamplesPerSegment);
            if (d < sampleDistance) {
                sampleDistance = d;
                bestSample = k;
            }
        }
        // The neighbours of the best sample bracket the minimum: sample 5 gives [4/32, 6/32],
        // while sample 0 gives the one-sided [0, 1/32].
        double lo = static_cast<double>(std::max(bestSample - 1, 0)) / kSamplesPerSegment;
        double hi =
            static_cast<double>(std::min(bestSample + 1, kSamplesPerSegment)) / kSamplesPerSegment;
        // With this ratio the surviving probe falls where the shrunken bracket needs one, so each
        // step costs one new distance. On [0, 1] the probes are 0.382 and 0.618; once the top is
        // cut to 0.618, the old 0.382 is the new upper probe.
        constexpr double kGolden = 0.6180339887498949;
        double x1 = hi - kGolden * (hi - lo);
        double x2 = lo + kGolden * (hi - lo);
        double f1 = distanceAt(seg, x1);
        double f2 = distanceAt(seg, x2);
        // A bracket of 1/16 shrinks below the limit in about 38 steps.
        while (hi - lo > 1e-9) {
            if (f1 < f2) {
                hi = x2;
                x2 = x1;
                f2 = f1;
                x1 = hi - kGolden * (hi - lo);
                f1 = distanceAt(seg, x1);
            } else {
                lo = x1;
                x1 = x2;
                f1 = f2;
                x2 = lo + kGolden * (hi - lo);
                f2 = distanceAt(seg, x2);
            }
        }
        double u = 0.5 * (lo + hi);
        double d = distanceAt(seg, u);
        // The scan's own sample may beat the refined point at an end of the segment.
        double sampleU = static_cast<double>(bestSample) / kSamplesPerSegment;
        if (sampleDistance < d) {
            d = sampleDistance;
            u = sampleU;
        }
        if (d < bestDistance) {
            bestDistance = d;
            bestSegment = static_cast<int>(i);
            bestU = u;
        }
    }

    const Segment& seg = segments_[static_cast<size_t>(bestSegment)];
    if (nearest != nullptr) *nearest = glm::vec3(SegmentPosition(seg, bestU));
    if (t != nullptr) {
        // Converts the Bezier parameter into the fraction that Evaluate takes. Rounding in the
        // float total could push it past 1, hence the clamp; a curve without length reports 0.
        double total = static_cast<double>(length_);
        *t = total > 0.0 ? static_cast<float>(
                               std::clamp((seg.start + ArcLengthTo(seg, bestU)) / total, 0.0, 1.0))
                         : 0.0f;
    }
    return static_cast<float>(bestDistance);
}

// --- SplineContainer

namespace {

// Ids count upwards and are not handed out again after a removal, so a lookup by an old id cannot
// hit a later subscriber.
struct ListenerRegistry {
    int nextId = 1;
    std::vector<std::pair<int, SplineContainer::ChangedListener>> listeners;
};

// Built on first use, so subscribing works even while other static objects are still being
// initialised.
ListenerRegistry& Listeners() {
    static ListenerRegistry registry;
    return registry;
}

}  // namespace

glm::vec3 SplineContainer::EvaluatePosition(float t) const {
    if (splines.empty()) return GetTransform().Position();
    return GetTransform().TransformPoint(GetSpline().EvaluatePosition(t));
}

glm::vec3 SplineContainer::EvaluateTangent(float t) const {
    if (splines.empty()) return glm::vec3(0.0f);
    glm::vec3 d = GetTransform().TransformVector(GetSpline().EvaluateTangent(t));
    float len = glm::length(d);
    // The transform's scale changes the vector's length, so it is made a unit vector again; a
    // scale that flattens it to nothing gives zero.
    return len > 0.0f ? d / len : glm::vec3(0.0f);
}

float SplineContainer::CalculateLength() const {
    if (splines.empty()) return 0.0f;
    // A Bezier curve under an affine map is the Bezier curve of the mapped control points.
    glm::mat4 m = GetTransform().LocalToWorldMatrix();
    // Tangents are offsets from their knot, so they take the matrix without its translation. The
    // knot's rotation is already worked into them, and the world knot keeps the identity.
    glm::mat3 linear(m);
    std::vector<BezierKnot> world;
    world.reserve(GetSpline().Knots().size());
    for (const BezierKnot& k : GetSpline().Knots()) {
        BezierKnot w;
        w.position = glm::vec3(m * glm::vec4(k.position, 1.0f));
        w.tangentIn = linear * (k.rotation * k.tangentIn);
        w.tangentOut = linear * (k.rotation * k.tangentOut);
        world.push_back(w);
    }
    // The temporary curve integrates its whole table on each call, so callers that need the length
    // often should keep it.
    return Spline(std::move(world), GetSpline().Closed()).Length();
}

bool SplineContainer::VersionsMoved() const {
    // Comparing the sizes first also keeps the index below valid for both lists.
    if (seenVersions_.size() != splines.size()) return true;
    for (size_t i = 0; i < splines.size(); ++i) {
        if (splines[i].Version() != seenVersions_[i]) return true;
    }
    return false;
}

void SplineContainer::RememberVersions() {
    seenVersions_.resize(splines.size());
    for (size_t i = 0; i < splines.size(); ++i) seenVersions_[i] = splines[i].Version();
}

void SplineContainer::Update() {
    if (VersionsMoved()) NotifyChanged();
}

void SplineContainer::NotifyChanged() {
    // Done before the calls, so the next Update does not repeat this notification, yet still
    // notices an edit that a listener makes meanwhile.
    RememberVersions();
    Ref<Component> self(this);
    for (size_t i = 0; i < onChanged.size() && self; ++i) {
        if (onChanged[i]) onChanged[i]();
    }
    if (!self) return;
    // A listener may subscribe or leave while we call: walk the ids present now and skip any
    // that left on the way.
    std::vector<int> ids;
    // A listener added during this pass is not in the list of ids and hears only of the next
    // change.
    for (const auto& entry : Listeners().listeners) ids.push_back(entry.first);
    for (int id : ids) {
        auto& list = Listeners().listeners;
        // Searched afresh for each id, because an earlier listener may have added or removed
        // entries and so invalidated iterators.
        auto it =
            std::find_if(list.begin(), list.end(), [id](const auto& e) { return e.first == id; });
        if (it == list.end()) continue;
        // Copied, so the listener may remove itself while it runs.
        ChangedListener listener = it->second;
        if (listener) listener(*this);
        if (!self) return;
    }
}

// The returned id is the only handle for removal, since std::function objects cannot be compared
// with each other.
int SplineContainer::AddChangedListener(ChangedListener listener) {
    ListenerRegistry& registry = Listeners();
    int id = registry.nextId++;
    registry.listeners.emplace_back(id, std::move(listener));
    return id;
}

void SplineContainer::RemoveChangedListener(int id) {
    auto& list = Listeners().listeners;
    // An id that is unknown or already removed matches nothing and leaves the list as it is.
    list.erase(
        std::remove_if(list.begin(), list.end(), [id](const auto& e) { return e.first == id; }),
        list.end());
}

}  // namespace engine
