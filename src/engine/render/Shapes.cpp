/*
 * Computes the contours of 2D shapes and turns them into triangles with a soft edge, in the z = 0
 * plane. Contour and OutlineContours give counter-clockwise points in a box centred on the origin;
 * FillConvex, StrokeBetween and FillPolygon append vertices and triangles for such points, then a
 * fringe ring from the corner normals. Those three leave the mesh's version and bounds alone, so a
 * caller that uses them directly has to call MarkChanged and RecalculateBounds. Build clears the
 * mesh, which raises the version, and recalculates the bounds itself.
 */
#include "engine/render/Shapes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/constants.hpp>

namespace engine::shapes {
namespace {

// Outward normal of the edge a -> b of a counter-clockwise contour.
glm::vec2 EdgeNormal(glm::vec2 a, glm::vec2 b) {
    glm::vec2 d = b - a;
    float len = glm::length(d);
    // Two equal points have no direction. A zero normal avoids dividing by zero and leaves the
    // corner to its other edge.
    if (len <= 0.0f) return glm::vec2(0.0f);
    return glm::vec2(d.y, -d.x) / len;
}

struct Corner {
    glm::vec2 normal;  // unit bisector of the two edge normals
    glm::vec2 miter;   // offset that moves both edges by one unit
};

std::vector<Corner> Corners(const std::vector<glm::vec2>& contour) {
    size_t n = contour.size();
    std::vector<Corner> corners(n);
    for (size_t i = 0; i < n; ++i) {
        glm::vec2 prev = contour[(i + n - 1) % n];
        glm::vec2 next = contour[(i + 1) % n];
        glm::vec2 n0 = EdgeNormal(prev, contour[i]);
        glm::vec2 n1 = EdgeNormal(contour[i], next);
        glm::vec2 sum = n0 + n1;
        float len = glm::length(sum);
        glm::vec2 normal = len > 1e-6f ? sum / len : n1;
        // At a right angle the bisector meets each normal at 45 degrees, so cosHalf is 0.707 and
        // normals (1, 0) and (0, 1) give the miter (1, 1). The floor of 0.25 caps the miter at 4
        // units, which takes effect at corners sharper than about 29 degrees.
        float cosHalf = std::max(glm::dot(normal, n1), 0.25f);
        corners[i] = {normal, normal / cosHalf};
    }
    return corners;
}

// Appends to four arrays together, so one index fits them all. The texture coordinate is the raw
// position, which Build scales to the box at its end.
uint32_t AddVertex(Mesh& mesh, glm::vec2 p, glm::vec2 fringeDir, float fringe) {
    auto index = static_cast<uint32_t>(mesh.positions.size());
    mesh.positions.emplace_back(p, 0.0f);
    mesh.normals.emplace_back(0.0f, 0.0f, -1.0f);
    mesh.uvs.emplace_back(p);
    mesh.fringe.emplace_back(fringeDir, fringe);
    return index;
}

// a and b are matching points on two rings. With b inside a the triangles wind counter-clockwise,
// with b outside, as in an outer fringe, clockwise. A mesh can hold both windings, so culling
// either face would lose part of it.
void AddQuad(Mesh& mesh, uint32_t a0, uint32_t a1, uint32_t b0, uint32_t b1) {
    mesh.indices.insert(mesh.indices.end(), {a0, a1, b1, a0, b1, b0});
}

// A fringe strip fading outward from the ring of vertices `base` (one per contour point).
void AddFringe(Mesh& mesh, const std::vector<uint32_t>& base, const std::vector<Corner>& corners,
               float side) {
    size_t n = base.size();
    std::vector<uint32_t> outer(n);
    for (size_t i = 0; i < n; ++i) {
        glm::vec2 p(mesh.positions[base[i]]);
        // The new ring starts on the same points as the base: the push outward happens at draw
        // time, in pixels, so the mesh's bounds do not include it. side is -1 for the rim of a
        // hole, to fade into the hole.
        outer[i] = AddVertex(mesh, p, corners[i].normal * side, 1.0f);
    }
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        AddQuad(mesh, base[i], base[j], outer[i], outer[j]);
    }
}

// A regular polygon on the unit circle, a vertex at the top before the rotation.
std::vector<glm::vec2> UnitPolygon(int sides, float rotationDegrees) {
    sides = std::max(sides, 3);
    std::vector<glm::vec2> points;
    points.reserve(static_cast<size_t>(sides));
    float start = glm::half_pi<float>() + glm::radians(rotationDegrees);
    for (int i = 0; i < sides; ++i) {
        float a = start + glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(sides);
        points.emplace_back(std::cos(a), std::sin(a));
    }
    return points;
}

// Gives 4 * (cornerSegments + 1) points whatever the radius, repeats included, so that two calls
// with the same segments can be paired point by point. The radius must be at most half the shorter
// side, which the callers see to.
std::vector<glm::vec2> RoundedRectPoints(glm::vec2 size, float radius, int cornerSegments) {
    glm::vec2 half = size * 0.5f;
    std::vector<glm::vec2> points;
    cornerSegments = std::max(cornerSegments, 1);
    // Corner centres counter-clockwise from the lower right, each sweeping a quarter turn.
    const glm::vec2 centres[4] = {{half.x - radius, -half.y + radius},
                                  {half.x - radius, half.y - radius},
                                  {-half.x + radius, half.y - radius},
                                  {-half.x + radius, -half.y + radius}};
    for (int c = 0; c < 4; ++c) {
        float start = glm::half_pi<float>() * static_cast<float>(c) - glm::half_pi<float>();
        for (int i = 0; i <= cornerSegments; ++i) {
            float a = start + glm::half_pi<float>() * static_cast<float>(i) /
                                  static_cast<float>(cornerSegments);
            points.push_back(centres[c] + glm::vec2(std::cos(a), std::sin(a)) * radius);
        }
    }
    return points;
}

// Removes the points that repeat their predecessor in `lead` from both lists alike.
void DropRepeatsOf(std::vector<glm::vec2>& lead, std::vector<glm::vec2>* follower) {
    std::vector<glm::vec2> a;
    std::vector<glm::vec2> b;
    for (size_t i = 0; i < lead.size(); ++i) {
        // Repeats in lead decide alone; follower must be as long and may keep equal neighbours. On
        // a pill, with the radius half the height, one corner's last point is the next one's
        // first, and the second of them goes.
        bool repeat = i > 0 && glm::distance(lead[i], lead[i - 1]) < 1e-6f;
        bool closes = i + 1 == lead.size() && i > 0 && glm::distance(lead[i], lead[0]) < 1e-6f;
        if (repeat || closes) continue;
        a.push_back(lead[i]);
        if (follower != nullptr) b.push_back((*follower)[i]);
    }
    lead = std::move(a);
    if (follower != nullptr) *follower = std::move(b);
}

int SegmentsOf(const ShapeSpec& shapeSpec) {
    if (shapeSpec.segments > 0) return shapeSpec.segments;
    switch (shapeSpec.kind) {
        case ShapeKind::Ellipse:
            return kEllipseSegments;
        case ShapeKind::HalfEllipse:
            return kHalfEllipseSegments;
        case ShapeKind::RoundedRect:
            return kCornerSegments;
        case ShapeKind::Polygon:
            break;
    }
    return 0;
}

}  // namespace

int EllipseSegmentsAcross(float pixels) {
    // A chord of an n-gon on radius r strays r (1 - cos(pi / n)), about r pi^2 / (2 n^2).
    constexpr int kFewest = 16;
    if (!(pixels > 0.0f)) return kFewest;
    float radius = pixels * 0.5f;
    float wanted = glm::pi<float>() * std::sqrt(radius / (2.0f * kCurveStrayPixels));
    if (!(wanted < float(kEllipseSegments))) return kEllipseSegments;
    // Rounded up to a multiple of 8: 33.2 becomes 34, then 40. Nearby sizes so share a count, and
    // points fall on the top, bottom and both sides of the ellipse.
    int segments = (static_cast<int>(std::ceil(wanted)) + 7) / 8 * 8;
    return std::clamp(segments, kFewest, kEllipseSegments);
}

std::vector<glm::vec2> PolygonContour(int sides, glm::vec2 size, float rotationDegrees) {
    std::vector<glm::vec2> points = UnitPolygon(sides, rotationDegrees);
    // Stretched so its bounds are the box, as a picture of the shape would be.
    glm::vec2 lo(points.front());
    glm::vec2 hi(points.front());
    for (const glm::vec2& p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // A triangle on the unit circle runs from y = -0.5 to 1, so mid.y is 0.25 and span.y 1.5: its
    // tip lands at half the height and its base at minus half.
    glm::vec2 mid = (lo + hi) * 0.5f;
    glm::vec2 span = glm::max(hi - lo, glm::vec2(1e-6f));
    for (glm::vec2& p : points) p = (p - mid) / span * size;
    return points;
}

float PolygonAspect(int sides, float rotationDegrees) {
    glm::vec2 lo(0.0f);
    glm::vec2 hi(0.0f);
    for (const glm::vec2& p : UnitPolygon(sides, rotationDegrees)) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return (hi.y - lo.y) / (hi.x - lo.x);
}

std::vector<glm::vec2> EllipseContour(glm::vec2 size, int segments) {
    return PolygonContour(std::max(segments, 8), size, 0.0f);
}

std::vector<glm::vec2> HalfEllipseContour(glm::vec2 size, int segments) {
    segments = std::max(segments, 4);
    std::vector<glm::vec2> points;
    points.reserve(static_cast<size_t>(segments) + 1);
    for (int i = 0; i <= segments; ++i) {
        // Runs from the right end of the flat base over the top to the left end; the base is the
        // closing edge, and size.y is the full height of the arc.
        float a = glm::pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
        points.emplace_back(std::cos(a) * size.x * 0.5f, std::sin(a) * size.y - size.y * 0.5f);
    }
    return points;
}

std::vector<glm::vec2> RoundedRectContour(glm::vec2 size, float radius, int cornerSegments) {
    glm::vec2 half = size * 0.5f;
    radius = std::clamp(radius, 0.0f, std::min(half.x, half.y));
    if (radius <= 0.0f)
        return {{half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}, {-half.x, -half.y}};
    std::vector<glm::vec2> points = RoundedRectPoints(size, radius, cornerSegments);
    DropRepeatsOf(points, nullptr);
    return points;
}

std::vector<glm::vec2> Contour(const ShapeSpec& shapeSpec, glm::vec2 size) {
    switch (shapeSpec.kind) {
        case ShapeKind::Polygon:
            return PolygonContour(shapeSpec.sides, size, shapeSpec.rotationDegrees);
        case ShapeKind::Ellipse:
            return EllipseContour(size, SegmentsOf(shapeSpec));
        case ShapeKind::HalfEllipse:
            return HalfEllipseContour(size, SegmentsOf(shapeSpec));
        case ShapeKind::RoundedRect:
            return RoundedRectContour(size, shapeSpec.cornerRadius, SegmentsOf(shapeSpec));
    }
    return {};
}

void OutlineContours(const ShapeSpec& shapeSpec, glm::vec2 size, float width,
                     std::vector<glm::vec2>& outer, std::vector<glm::vec2>& inner) {
    glm::vec2 innerSize = glm::max(size - glm::vec2(2.0f * width), glm::vec2(0.0f));
    int segments = SegmentsOf(shapeSpec);
    switch (shapeSpec.kind) {
        case ShapeKind::Polygon:
            outer = Contour(shapeSpec, size);
            inner = outer;
            {
                std::vector<Corner> corners = Corners(outer);
                for (size_t i = 0; i < outer.size(); ++i) {
                    // Moving a corner by its miter shifts both its edges by the width: with a
                    // width of 2, the corner of an upright square moves 2 along x and 2 along y.
                    // Index i stays paired between the rings, as StrokeBetween needs.
                    inner[i] = outer[i] - corners[i].miter * width;
                }
            }
            return;
        case ShapeKind::Ellipse:
            outer = EllipseContour(size, segments);
            inner = EllipseContour(innerSize, segments);
            return;
        case ShapeKind::HalfEllipse: {
            outer = HalfEllipseContour(size, segments);
            // The inner arc, narrower by the width, starts where it meets the raised base.
            glm::vec2 radii(size.x * 0.5f - width, size.y - width);
            float base = -size.y * 0.5f;
            // The arc meets the raised base where sin(start) * radii.y equals the width. A 10 x 5
            // shape with width 1 has radii 4 x 4 and starts at asin(0.25), about 14.5 degrees, at
            // y = -1.5. If the arc does not rise past the width, all points land at 90 degrees and
            // the hole closes.
            float start = radii.y > width ? std::asin(width / radii.y) : glm::half_pi<float>();
            inner.clear();
            for (int i = 0; i <= std::max(segments, 4); ++i) {
                float a = start + (glm::pi<float>() - 2.0f * start) * static_cast<float>(i) /
                                      static_cast<float>(std::max(segments, 4));
                inner.emplace_back(std::cos(a) * std::max(radii.x, 0.0f),
                                   base + std::sin(a) * std::max(radii.y, 0.0f));
            }
            return;
        }
        case ShapeKind::RoundedRect: {
            glm::vec2 half = size * 0.5f;
            float radius = std::clamp(shapeSpec.cornerRadius, 0.0f, std::min(half.x, half.y));
            if (radius <= 0.0f) {
                outer = RoundedRectContour(size, 0.0f, segments);
                inner = RoundedRectContour(innerSize, 0.0f, segments);
                return;
            }
            outer = RoundedRectPoints(size, radius, segments);
            // Taking the width off the radius and off each side of the box keeps the corner
            // centres, so the band is even around the bend. The outer ring decides which repeats
            // go, because an inner radius of 0 makes each inner corner a run of equal points that
            // outer points still pair with.
            inner = RoundedRectPoints(innerSize, std::max(radius - width, 0.0f), segments);
            DropRepeatsOf(outer, &inner);
            return;
        }
    }
}

void FillConvex(Mesh& mesh, const std::vector<glm::vec2>& contour) {
    if (contour.size() < 3) return;
    std::vector<Corner> corners = Corners(contour);
    // The mean of the points lies inside a convex contour, so a fan from it covers the shape
    // without overlap. The contour has to be counter-clockwise, or the fringe would point inward.
    glm::vec2 centre(0.0f);
    for (const glm::vec2& p : contour) centre += p;
    centre /= static_cast<float>(contour.size());

    uint32_t mid = AddVertex(mesh, centre, glm::vec2(0.0f), 0.0f);
    std::vector<uint32_t> rim(contour.size());
    for (size_t i = 0; i < contour.size(); ++i) {
        rim[i] = AddVertex(mesh, contour[i], glm::vec2(0.0f), 0.0f);
    }
    for (size_t i = 0; i < rim.size(); ++i) {
        mesh.indices.insert(mesh.indices.end(), {mid, rim[i], rim[(i + 1) % rim.size()]});
    }
    AddFringe(mesh, rim, corners, 1.0f);
}

void StrokeBetween(Mesh& mesh, const std::vector<glm::vec2>& outer,
                   const std::vector<glm::vec2>& inner) {
    if (outer.size() < 3 || inner.size() != outer.size()) return;
    std::vector<Corner> outerCorners = Corners(outer);
    std::vector<Corner> innerCorners = Corners(inner);
    size_t n = outer.size();
    std::vector<uint32_t> o(n);
    std::vector<uint32_t> in(n);
    for (size_t i = 0; i < n; ++i) o[i] = AddVertex(mesh, outer[i], glm::vec2(0.0f), 0.0f);
    for (size_t i = 0; i < n; ++i) in[i] = AddVertex(mesh, inner[i], glm::vec2(0.0f), 0.0f);
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        AddQuad(mesh, o[i], o[j], in[i], in[j]);
    }
    AddFringe(mesh, o, outerCorners, 1.0f);
    AddFringe(mesh, in, innerCorners, -1.0f);
}

namespace {

float Cross(glm::vec2 a, glm::vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Positive for counter-clockwise points: the unit square sums to 2 and gives 1.
float SignedArea(const std::vector<glm::vec2>& contour) {
    float area = 0.0f;
    for (size_t i = 0; i < contour.size(); ++i) {
        area += Cross(contour[i], contour[(i + 1) % contour.size()]);
    }
    return area * 0.5f;
}

// Whether p lies inside or on the counter-clockwise triangle abc.
bool InTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    // Slightly below zero, so that a point on an edge counts as inside and blocks the ear.
    constexpr float kEdge = -1e-7f;
    return Cross(b - a, p - a) >= kEdge && Cross(c - b, p - b) >= kEdge &&
           Cross(a - c, p - c) >= kEdge;
}

// Triangles of a counter-clockwise simple polygon, as indices into it.
std::vector<uint32_t> EarClip(const std::vector<glm::vec2>& points) {
    std::vector<uint32_t> left(points.size());
    for (size_t i = 0; i < left.size(); ++i) left[i] = static_cast<uint32_t>(i);
    std::vector<uint32_t> triangles;
    // Each round cuts one corner off and starts over, so n points give n - 2 triangles: 5 points
    // take two rounds, and the last three form the third. The search can cost the cube of n.
    while (left.size() > 3) {
        size_t n = left.size();
        bool clipped = false;
        for (size_t i = 0; i < n && !clipped; ++i) {
            uint32_t ia = left[(i + n - 1) % n];
            uint32_t ib = left[i];
            uint32_t ic = left[(i + 1) % n];
            glm::vec2 a = points[ia], b = points[ib], c = points[ic];
            // A reflex or flat corner is no ear.
            if (Cross(b - a, c - b) <= 1e-9f) continue;
            bool empty = true;
            for (uint32_t other : left) {
                if (other == ia || other == ib || other == ic) continue;
                if (InTriangle(points[other], a, b, c)) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            triangles.insert(triangles.end(), {ia, ib, ic});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
        }
        // Only a polygon that crosses itself has no ear: fan what is left rather than loop.
        if (!clipped) break;
    }
    for (size_t i = 1; i + 1 < left.size(); ++i) {
        triangles.insert(triangles.end(), {left[0], left[i], left[i + 1]});
    }
    return triangles;
}

}  // namespace

void FillPolygon(Mesh& mesh, std::vector<glm::vec2> contour) {
    DropRepeatsOf(contour, nullptr);
    if (contour.size() < 3) return;
    // The ear test and the outward normals rely on counter-clockwise order, so a clockwise contour
    // is turned round first.
    if (SignedArea(contour) < 0.0f) std::reverse(contour.begin(), contour.end());
    std::vector<Corner> corners = Corners(contour);
    std::vector<uint32_t> rim(contour.size());
    for (size_t i = 0; i < contour.size(); ++i) {
        rim[i] = AddVertex(mesh, contour[i], glm::vec2(0.0f), 0.0f);
    }
    for (uint32_t index : EarClip(contour)) mesh.indices.push_back(rim[index]);
    AddFringe(mesh, rim, corners, 1.0f);
}

// One closed loop: out along the outer arc and back along the inner, counter-clockwise when
// toRadians is the greater. It is not convex in general, so it suits FillPolygon, which also drops
// the repeated centre points that an innerRadius of 0 gives.
std::vector<glm::vec2> ArcBandContour(glm::vec2 centre, float innerRadius, float outerRadius,
                                      float fromRadians, float toRadians, int segments) {
    segments = std::max(segments, 1);
    std::vector<glm::vec2> points;
    points.reserve(static_cast<size_t>(segments + 1) * 2);
    for (int i = 0; i <= segments; ++i) {
        float a = fromRadians +
                  (toRadians - fromRadians) * static_cast<float>(i) / static_cast<float>(segments);
        points.push_back(centre + glm::vec2(std::cos(a), std::sin(a)) * outerRadius);
    }
    for (int i = segments; i >= 0; --i) {
        float a = fromRadians +
                  (toRadians - fromRadians) * static_cast<float>(i) / static_cast<float>(segments);
        points.push_back(centre + glm::vec2(std::cos(a), std::sin(a)) * innerRadius);
    }
    return points;
}

std::vector<glm::vec2> ClipContour(const std::vector<glm::vec2>& contour, glm::vec2 normal,
                                   float offset) {
    std::vector<glm::vec2> out;
    size_t n = contour.size();
    for (size_t i = 0; i < n; ++i) {
        glm::vec2 a = contour[i];
        glm::vec2 b = contour[(i + 1) % n];
        float da = glm::dot(a, normal) - offset;
        float db = glm::dot(b, normal) - offset;
        if (da >= 0.0f) out.push_back(a);
        // The edge crosses the line at da / (da - db) of its length: distances 3 and -1 give 0.75.
        // The signs differ, so the divisor is not zero. A point right on the line is kept, and may
        // be repeated as its own crossing.
        if ((da >= 0.0f) != (db >= 0.0f)) out.push_back(a + (b - a) * (da / (da - db)));
    }
    return out.size() >= 3 ? out : std::vector<glm::vec2>{};
}

std::vector<glm::vec2> RoundCorners(const std::vector<glm::vec2>& convex, float radius,
                                    int segments) {
    std::vector<glm::vec2> out;
    size_t n = convex.size();
    segments = std::max(segments, 1);
    for (size_t i = 0; i < n; ++i) {
        glm::vec2 prev = convex[(i + n - 1) % n];
        glm::vec2 p = convex[i];
        glm::vec2 next = convex[(i + 1) % n];
        // A repeated point has no direction to normalise, so the contour needs distinct neighbours
        // as well as being convex and counter-clockwise.
        glm::vec2 toPrev = glm::normalize(prev - p);
        glm::vec2 toNext = glm::normalize(next - p);
        float half = std::acos(std::clamp(glm::dot(toPrev, toNext), -1.0f, 1.0f)) * 0.5f;
        // The arc touches both edges this far from the corner.
        float reach = radius / std::tan(half);
        // At a right angle reach equals the radius. An arc takes at most 0.45 of its shorter edge,
        // so two on the same edge never meet: a radius of 6 on edges of 10 shrinks to 4.5.
        float limit = 0.45f * std::min(glm::distance(prev, p), glm::distance(next, p));
        float r = reach > limit ? radius * limit / reach : radius;
        reach = std::min(reach, limit);
        glm::vec2 centre = p + glm::normalize(toPrev + toNext) * (r / std::sin(half));
        glm::vec2 from = p + toPrev * reach - centre;
        glm::vec2 to = p + toNext * reach - centre;
        // atan2 jumps at 180 degrees: an arc from 170 to -100 has its end lifted to 260, so it
        // sweeps 90 degrees counter-clockwise.
        float a0 = std::atan2(from.y, from.x);
        float a1 = std::atan2(to.y, to.x);
        while (a1 < a0) a1 += glm::two_pi<float>();
        for (int s = 0; s <= segments; ++s) {
            float a = a0 + (a1 - a0) * static_cast<float>(s) / static_cast<float>(segments);
            out.push_back(centre + glm::vec2(std::cos(a), std::sin(a)) * r);
        }
    }
    return out;
}

void Build(Mesh& mesh, const ShapeSpec& shapeSpec, glm::vec2 size) {
    mesh.Clear();
    if (shapeSpec.outline > 0.0f) {
        std::vector<glm::vec2> outer;
        std::vector<glm::vec2> inner;
        OutlineContours(shapeSpec, size, shapeSpec.outline, outer, inner);
        StrokeBetween(mesh, outer, inner);
    } else {
        FillConvex(mesh, Contour(shapeSpec, size));
    }
    // Texture coordinates span the box from 0 to 1.
    for (glm::vec2& uv : mesh.uvs) {
        // The coordinates are still positions here: across 10 units, -5 gives 0 and 5 gives 1. A
        // side of 0 gives 0.5 rather than dividing by zero.
        uv = glm::vec2(size.x > 0 ? uv.x / size.x : 0.0f, size.y > 0 ? uv.y / size.y : 0.0f) +
             glm::vec2(0.5f);
    }
    mesh.RecalculateBounds();
}

}  // namespace engine::shapes
