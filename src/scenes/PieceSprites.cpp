/*
 * Draws sprites as closed contours that builders turn into meshes for whatever box size they are
 * given. The polygons and the half disc start about one unit wide; Fit scales them to the box and
 * centres them on the origin. They are then filled whole or joined with a second contour by
 * FillWithHole, which casts rays from the origin and so relies on that centring. The builders go
 * into the engine's sprite library by name, once, on the first call to Register or Get.
 */
#include "scenes/PieceSprites.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "engine/render/Shapes.h"
#include "engine/render/Sprite.h"

namespace PieceSprites {
namespace {

using Contour = std::vector<glm::vec2>;

// Positive when b lies counterclockwise of a, zero when the two are parallel.
float Cross(glm::vec2 a, glm::vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// The piece shapes' corners are softened with arcs of this many segments.
constexpr int kRoundSegments = 8;

Contour RoundCorners(const Contour& points, float radius) {
    return engine::shapes::RoundCorners(points, radius, kRoundSegments);
}

// Scales the contour uniformly to fit the box, its bounds centred on the origin.
Contour Fit(Contour c, glm::vec2 box) {
    // The contour must not be empty, since the bounds start from its first point.
    glm::vec2 lo = c.front();
    glm::vec2 hi = c.front();
    for (glm::vec2 p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // The floor keeps a contour with no width or height from dividing by zero below.
    glm::vec2 span = glm::max(hi - lo, glm::vec2(1e-6f));
    // The tighter axis decides: a 1 by 0.5 contour in a 2 by 2 box gets k = min(2, 4) = 2 and
    // comes out 2 by 1.
    float k = std::min(box.x / span.x, box.y / span.y);
    glm::vec2 mid = (lo + hi) * 0.5f;
    for (glm::vec2& p : c) p = (p - mid) * k;
    return c;
}

Contour Regular(int sides, float rotationDegrees) {
    return engine::shapes::PolygonContour(
        sides, glm::vec2(1.0f, engine::shapes::PolygonAspect(sides, rotationDegrees)),
        rotationDegrees);
}

// The piece shapes at a unit width, corners softened.
Contour RoundedPentagon() {
    return RoundCorners(Regular(5, 0.0f), 0.09f);
}
Contour RoundedTriangle() {
    return RoundCorners(Regular(3, 0.0f), 0.1f);
}
Contour RoundedHexagon() {
    // 30 degrees is half of a hexagon's 60 degree step, so edge midpoints face where corners
    // otherwise would; the octagon's 22.5 does the same. The radius is at unit width and grows
    // with the shape in Fit.
    return RoundCorners(Regular(6, 30.0f), 0.07f);
}
Contour RoundedOctagon() {
    return RoundCorners(Regular(8, 22.5f), 0.05f);
}
Contour RoundedHalfCircle() {
    // A half disc of unit width, its two base corners filleted: each fillet touches the base
    // and the arc from inside.
    const float R = 0.5f;
    const float r = 0.07f;
    const glm::vec2 centre(0.0f, -0.25f);
    // The fillet's centre is r above the base and R - r from the disc's centre: sqrt(0.43² -
    // 0.07²) = 0.424, so it sits at (0.424, -0.18).
    const glm::vec2 fillet(std::sqrt((R - r) * (R - r) - r * r), -0.25f + r);
    // Both circles touch along the line through their centres, so this one angle, about 9.4
    // degrees, ends the fillet and starts the arc.
    const float meet = std::atan2(fillet.y - centre.y, fillet.x);
    Contour out;
    const int n = 6;
    for (int i = 0; i <= n; ++i) {
        float a = -glm::half_pi<float>() +
                  (meet + glm::half_pi<float>()) * static_cast<float>(i) / static_cast<float>(n);
        out.push_back(fillet + glm::vec2(std::cos(a), std::sin(a)) * r);
    }
    const int arc = 40;
    // Both ends are skipped because the fillets already supply those points; repeating them would
    // leave zero-length edges.
    for (int i = 1; i < arc; ++i) {
        float a = meet + (glm::pi<float>() - 2.0f * meet) * static_cast<float>(i) /
                             static_cast<float>(arc);
        out.push_back(centre + glm::vec2(std::cos(a), std::sin(a)) * R);
    }
    // The left fillet mirrors the right one and runs backwards to keep the outline
    // counterclockwise. The closing edge is the flat base.
    for (int i = n; i >= 0; --i) {
        float a = -glm::half_pi<float>() +
                  (meet + glm::half_pi<float>()) * static_cast<float>(i) / static_cast<float>(n);
        glm::vec2 p = fillet + glm::vec2(std::cos(a), std::sin(a)) * r;
        out.push_back({-p.x, p.y});
    }
    return out;
}
Contour Circle(float diameter) {
    return engine::shapes::EllipseContour(glm::vec2(diameter), 96);
}

// Where a ray from the origin along the angle leaves a convex contour around the origin.
glm::vec2 RayHit(const Contour& c, float angle) {
    glm::vec2 d(std::cos(angle), std::sin(angle));
    for (size_t i = 0; i < c.size(); ++i) {
        glm::vec2 a = c[i];
        glm::vec2 e = c[(i + 1) % c.size()] - a;
        float denom = Cross(d, e);
        if (std::abs(denom) < 1e-9f) continue;
        // Solves d * t = a + e * s: t is the distance along the ray and s the position along the
        // edge.
        float t = Cross(a, e) / denom;
        float s = Cross(a, d) / denom;
        // A positive t rejects the edge behind the origin. The slack on s lets a ray aimed exactly
        // at a corner hit despite rounding.
        if (t > 0.0f && s >= -1e-5f && s <= 1.0f + 1e-5f) return d * t;
    }
    return glm::vec2(0.0f);
}

// The band between two convex contours around the origin, the inner one a hole: both are
// resampled along the same rays so that every corner of either keeps its point.
void FillWithHole(engine::Mesh& mesh, const Contour& outer, const Contour& hole) {
    std::vector<float> angles;
    for (const Contour* c : {&outer, &hole}) {
        for (glm::vec2 p : *c) angles.push_back(std::atan2(p.y, p.x));
    }
    std::sort(angles.begin(), angles.end());
    std::vector<float> rays;
    for (float a : angles) {
        // Corners of both contours in nearly the same direction share one ray, which avoids sliver
        // triangles.
        if (rays.empty() || a - rays.back() > 1e-4f) rays.push_back(a);
    }
    // Angles near -pi and pi are one direction but sort to opposite ends, so the last is dropped
    // when it repeats the first.
    if (rays.size() > 1 && rays.front() + glm::two_pi<float>() - rays.back() < 1e-4f) {
        rays.pop_back();
    }
    Contour o;
    Contour in;
    for (float a : rays) {
        o.push_back(RayHit(outer, a));
        in.push_back(RayHit(hole, a));
    }
    // Both contours now have equally many points, and points with the same index lie on the same
    // ray.
    engine::shapes::StrokeBetween(mesh, o, in);
}

Contour Rotated(Contour c, float degrees) {
    float a = glm::radians(degrees);
    float cs = std::cos(a);
    float sn = std::sin(a);
    for (glm::vec2& p : c) p = {p.x * cs - p.y * sn, p.x * sn + p.y * cs};
    return c;
}

Contour BodyContour(glm::vec2 size) {
    // The radius is in absolute units, not a share of the size: a quarter of the width on a 2 by 2
    // body, an eighth on a side of 4.
    return engine::shapes::RoundedRectContour(size, 0.5f, engine::shapes::kCornerSegments);
}

void Put(std::string_view name, engine::Sprite::Builder builder,
         glm::vec2 nativeSize = glm::vec2(2.0f)) {
    engine::SpriteLibrary::Add(
        engine::Sprite::Create(std::string(name), std::move(builder), nativeSize));
}

// A fitted shape filling `fill` of its box.
void PutShape(std::string_view name, Contour (*shape)(), float fill = 1.0f) {
    // The captures are copies, so the builder does not depend on this call's arguments staying
    // alive.
    Put(name, [shape, fill](engine::Mesh& mesh, glm::vec2 size) {
        engine::shapes::FillConvex(mesh, Fit(shape(), size * fill));
    });
}

void PutSlot(std::string_view name, Contour (*shape)(), glm::vec2 holeFraction) {
    Put(name, [shape, holeFraction](engine::Mesh& mesh, glm::vec2 size) {
        // The hole follows the shorter side, so a long body does not enlarge it: at 4 by 2 with a
        // fraction of 0.6 it fits a 1.2 by 1.2 box.
        float side = std::min(size.x, size.y);
        FillWithHole(mesh, BodyContour(size), Fit(shape(), holeFraction * side));
    });
}

void RegisterAll() {
    using engine::shapes::FillConvex;
    using engine::shapes::StrokeBetween;

    Put(kBody, [](engine::Mesh& mesh, glm::vec2 size) { FillConvex(mesh, BodyContour(size)); });
    PutSlot(kSlotPentagon, RoundedPentagon, {0.6f, 0.6f});
    PutSlot(kSlotTriangle, RoundedTriangle, {0.62f, 0.62f});
    PutSlot(kSlotHalfCircle, RoundedHalfCircle, {0.68f, 0.68f});

    PutShape(kPentagon, RoundedPentagon);
    PutShape(kTriangle, RoundedTriangle);
    PutShape(kHalfCircle, RoundedHalfCircle);
    PutShape(kHexagon, RoundedHexagon);
    Put(kDisc,
        [](engine::Mesh& mesh, glm::vec2 size) { FillConvex(mesh, Fit(Circle(1.0f), size)); });
    PutShape(kOctagon, RoundedOctagon);
    // The bolt's fill has a nut-shaped hole through which its rim shows.
    Put(kOctagonInner, [](engine::Mesh& mesh, glm::vec2 size) {
        FillWithHole(mesh, Fit(RoundedOctagon(), size * 0.9f), Fit(RoundedHexagon(), size * 0.3f));
    });
    PutShape(kOctagonSocket, RoundedOctagon);
    Put(
        kOctagonHalo,
        [](engine::Mesh& mesh, glm::vec2 size) {
            // At the native size of 3.2 the inner octagon is 2.752 wide, which leaves a band 0.224
            // thick.
            Contour out = Fit(RoundedOctagon(), size);
            Contour in = Fit(RoundedOctagon(), size * 0.86f);
            FillWithHole(mesh, out, in);
        },
        glm::vec2(3.2f));
    PutShape(kOctagonDot, RoundedOctagon, 0.15f);

    Put(kXMark, [](engine::Mesh& mesh, glm::vec2 size) {
        float s = std::min(size.x, size.y);
        Contour bar = engine::shapes::RoundedRectContour({s, s * 0.3f}, s * 0.08f, 6);
        FillConvex(mesh, Rotated(bar, 45.0f));
        FillConvex(mesh, Rotated(bar, -45.0f));
    });

    // The ring's rims lie over its band; its edge and shadow are the whole ring.
    Put(kRingOutline, [](engine::Mesh& mesh, glm::vec2 size) {
        float s = std::min(size.x, size.y);
        StrokeBetween(mesh, Circle(s), Circle(s * 0.86f));
        StrokeBetween(mesh, Circle(s * 0.54f), Circle(s * 0.4f));
    });
    Put(kRingBand, [](engine::Mesh& mesh, glm::vec2 size) {
        float s = std::min(size.x, size.y);
        // The band runs 0.02 of the side under each rim (0.9 against 0.86, 0.5 against 0.54), so
        // no gap shows between them.
        StrokeBetween(mesh, Circle(s * 0.9f), Circle(s * 0.5f));
    });
    Put(kRingSolid, [](engine::Mesh& mesh, glm::vec2 size) {
        float s = std::min(size.x, size.y);
        StrokeBetween(mesh, Circle(s), Circle(s * 0.4f));
    });
    Put(kGoal, [](engine::Mesh& mesh, glm::vec2 size) {
        float s = std::min(size.x, size.y);
        StrokeBetween(mesh, Circle(s), Circle(s * 0.8f));
        FillConvex(mesh, Circle(s * 0.28f));
    });
    Put(kGoalOutline, [](engine::Mesh& mesh, glm::vec2 size) {
        float s = std::min(size.x, size.y);
        StrokeBetween(mesh, Circle(s), Circle(s * kGoalOutlineInner));
        // BuildGoal draws this sprite larger by 1 / 0.89, which makes the dot 0.281 of the
        // socket's width, just covering the 0.28 dot of kGoal.
        FillConvex(mesh, Circle(s * 0.25f));
    });
}

}  // namespace

void Register() {
    // A local static is initialised once, even with concurrent callers, so the sprites are added a
    // single time.
    static const bool registered = [] {
        RegisterAll();
        return true;
    }();
    (void)registered;
}

std::shared_ptr<const engine::Sprite> Get(std::string_view name) {
    Register();
    return engine::SpriteLibrary::Get(name);
}

}  // namespace PieceSprites
