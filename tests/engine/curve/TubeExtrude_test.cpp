#include "engine/curve/TubeExtrude.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/curve/CurveFixtures.h"

namespace tube_extrude_test {
namespace {

using namespace curve_fixtures;

// The number of sides and the fringe switch stay at the defaults of TubeSettings; the tests rely
// on eight sides and on the fringe being off.
engine::TubeSettings Settings(glm::vec2 range, bool capped = true, float segmentsPerUnit = 4.0f,
                              float radius = 0.25f) {
    engine::TubeSettings s;
    s.range = range;
    s.capped = capped;
    s.segmentsPerUnit = segmentsPerUnit;
    s.radius = radius;
    return s;
}

TEST(TubeExtrude, CountsFollowRangeCapsAndClosure) {
    // 8 sides; a 3-unit straight at 4 sections per unit and a closed circle of radius 1
    // (length just over 2 pi, so 26 sections over the whole ring).
    struct Case {
        const char* name;
        engine::Spline spline;
        engine::TubeSettings settings;
        // Eight per section, plus nine per cap: a centre and its own rim. The whole straight has 3
        // * 4 = 12 steps and so 13 sections, giving 104 + 18 = 122. A closed curve has no caps
        // even when they are asked for.
        size_t vertices;
        // Each strip between sections has 8 quads of 6 indices, which is 48, and each cap has 8
        // triangles, which is 24. The full ring has as many strips as sections because the last
        // one leads back to the first; half a ring has one fewer.
        size_t indices;
    } cases[] = {
        {"nothing drawn yet", Straight(3), Settings({0, 0}), 0, 0},
        {"first half", Straight(3), Settings({0, 0.5f}), 7 * 8 + 2 * 9, 6 * 48 + 2 * 24},
        {"middle half", Straight(3), Settings({0.25f, 0.75f}), 7 * 8 + 2 * 9, 6 * 48 + 2 * 24},
        {"whole", Straight(3), Settings({0, 1}), 13 * 8 + 2 * 9, 12 * 48 + 2 * 24},
        {"whole without caps", Straight(3), Settings({0, 1}, false), 13 * 8, 12 * 48},
        {"range past the end", Straight(3), Settings({0.5f, 3}), 7 * 8 + 2 * 9, 6 * 48 + 2 * 24},
        {"closed ring", Circle(1), Settings({0, 1}), 26 * 8, 26 * 48},
        {"half a closed ring", Circle(1), Settings({0, 0.5f}), 14 * 8, 13 * 48},
        {"curve without extent", engine::Spline({Knot({1, 1}, {0, 0}, {0, 0})}), Settings({0, 1}),
         0, 0},
    };
    for (const Case& c : cases) {
        engine::Mesh mesh;
        engine::ExtrudeTube(mesh, c.spline, c.settings);
        EXPECT_EQ(mesh.positions.size(), c.vertices) << c.name;
        EXPECT_EQ(mesh.normals.size(), c.vertices) << c.name;
        EXPECT_EQ(mesh.uvs.size(), c.vertices) << c.name;
        EXPECT_EQ(mesh.indices.size(), c.indices) << c.name;
        // Stops at the first bad index, as the list is long and one message is enough.
        for (uint32_t index : mesh.indices) ASSERT_LT(index, mesh.positions.size()) << c.name;
    }
}

TEST(TubeExtrude, RebuildReplacesContentsAndBumpsVersion) {
    engine::Mesh mesh;
    engine::ExtrudeTube(mesh, Straight(3), Settings({0, 1}));
    uint64_t version = mesh.version;
    // An empty range must still clear the old buffers and bounds and raise the version, or users
    // of the mesh would keep showing the previous tube.
    engine::ExtrudeTube(mesh, Straight(3), Settings({0, 0}));
    EXPECT_TRUE(mesh.positions.empty());
    EXPECT_TRUE(mesh.indices.empty());
    EXPECT_GT(mesh.version, version);
    EXPECT_EQ(mesh.bounds.Size(), glm::vec3(0.0f));
}

// Every vertex of the tube's wall lies at the radius from the part of the curve in range, with
// its normal pointing away from the curve and each triangle facing outward.
TEST(TubeExtrude, WallSurroundsTheCurveAndFacesOutward) {
    struct Case {
        const char* name;
        engine::Spline spline;
        glm::vec2 range;
    } cases[] = {
        {"big U-turn", NorthUturnBig(), {0, 1}},
        {"first 40% of a right angle", EastRightAngle(), {0, 0.4f}},
        {"closed ring", Circle(1.5f), {0, 1}},
    };
    // Thin compared with the bends, so the nearest point on the curve is the one the vertex was
    // built around and its distance equals the radius.
    const float radius = 0.04f;
    for (const Case& c : cases) {
        engine::Mesh mesh;
        engine::TubeSettings settings = Settings(c.range, true, 50.0f, radius);
        engine::ExtrudeTube(mesh, c.spline, settings);
        // Leaves out the cap vertices, whose centres lie on the curve and whose normals point
        // along it.
        size_t wall = mesh.positions.size() - (c.spline.Closed() ? 0 : 2 * 9);
        float lastT = 0.0f;
        for (size_t v = 0; v < wall; ++v) {
            glm::vec3 foot;
            float t = 0.0f;
            float d = c.spline.GetNearestPoint(mesh.positions[v], &foot, &t);
            ASSERT_NEAR(d, radius, 2e-4f) << c.name << " vertex " << v;
            glm::vec3 away = glm::normalize(mesh.positions[v] - foot);
            // Allows about 2.5 degrees between the stored normal and the direction away from the
            // curve.
            ASSERT_GT(glm::dot(mesh.normals[v], away), 0.999f) << c.name << " vertex " << v;
            ASSERT_LE(t, c.range.y + 1e-3f) << c.name << " vertex " << v;
            lastT = std::max(lastT, t);
        }
        // A ring's first section may read as t = 1, so only open tubes show where they stop.
        if (!c.spline.Closed()) {
            EXPECT_NEAR(lastT, c.range.y, 1e-4f) << c.name;
        }
        // Runs over the entire index list, caps included. The cross product gives the side a
        // triangle faces by its winding, and the sum of its three normals gives the side it should
        // face.
        for (size_t i = 0; i < mesh.indices.size(); i += 3) {
            glm::vec3 a = mesh.positions[mesh.indices[i]];
            glm::vec3 b = mesh.positions[mesh.indices[i + 1]];
            glm::vec3 d = mesh.positions[mesh.indices[i + 2]];
            glm::vec3 facing = glm::cross(b - a, d - a);
            glm::vec3 normalSum = mesh.normals[mesh.indices[i]] +
                                  mesh.normals[mesh.indices[i + 1]] +
                                  mesh.normals[mesh.indices[i + 2]];
            ASSERT_GT(glm::dot(facing, normalSum), 0.0f) << c.name << " triangle " << i / 3;
        }
    }
}

TEST(TubeExtrude, CapsCloseTheEndsFacingAwayFromTheTube) {
    engine::Mesh mesh;
    engine::ExtrudeTube(mesh, NorthRightAngle(), Settings({0, 1}, true, 50.0f, 0.04f));
    // The caps are the last 18 vertices, the start cap before the end cap, each beginning with its
    // centre.
    size_t capStart = mesh.positions.size() - 18;
    struct End {
        size_t centre;
        glm::vec3 point;
        // The start cap looks against the direction of travel and the end cap along it: this curve
        // sets out north and arrives heading east.
        glm::vec3 outward;
    } ends[] = {{capStart, {0, 0, 0}, {0, -1, 0}}, {capStart + 9, {1, 1, 0}, {1, 0, 0}}};
    for (const End& e : ends) {
        EXPECT_NEAR(glm::distance(mesh.positions[e.centre], e.point), 0.0f, 1e-5f);
        for (size_t v = e.centre; v < e.centre + 9; ++v) {
            EXPECT_NEAR(glm::dot(mesh.normals[v], e.outward), 1.0f, 1e-4f) << v;
            // The offset from the end point has no part along the outward direction, so the cap is
            // flat.
            EXPECT_NEAR(glm::dot(mesh.positions[v] - e.point, e.outward), 0.0f, 1e-5f) << v;
        }
    }
}

TEST(TubeExtrude, BoundsEncloseTheDrawnPartOnly) {
    engine::Mesh mesh;
    engine::ExtrudeTube(mesh, Straight(3), Settings({0, 0.5f}));
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    for (const glm::vec3& p : mesh.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Exact equality is fair here, since both sides are the smallest and largest of the same
    // stored floats.
    EXPECT_EQ(mesh.bounds.min, lo);
    EXPECT_EQ(mesh.bounds.max, hi);
    EXPECT_NEAR(mesh.bounds.min.x, 0.0f, 1e-5f);
    EXPECT_NEAR(mesh.bounds.max.x, 1.5f, 1e-5f);
    // How the section is turned about the curve is left open; it is enough that one vertex points
    // straight along y or z.
    EXPECT_NEAR(std::max(hi.y, hi.z), 0.25f, 1e-5f);
}

// Between neighbouring sections a wall vertex may swing only as far as the curve turns;
// a frame that twists (or flips at an inflection) moves it further.
void ExpectNoTwist(const engine::Spline& spline, float segmentsPerUnit, const std::string& name) {
    const int sides = 8;
    const float radius = 0.1f;
    engine::Mesh mesh;
    // Caps are off so that the positions hold wall sections alone and dividing by the side count
    // gives the number of sections.
    engine::TubeSettings settings = Settings({0, 1}, false, segmentsPerUnit, radius);
    engine::ExtrudeTube(mesh, spline, settings);
    size_t sections = mesh.positions.size() / sides;
    // The mean of a section's vertices recovers its point on the curve, because they are spaced
    // evenly around it.
    auto centre = [&](size_t s) {
        glm::vec3 sum(0.0f);
        for (int k = 0; k < sides; ++k) sum += mesh.positions[s * sides + k];
        return sum / float(sides);
    };
    // A ring has one more pair than an open tube, from the last section back to the first, which
    // is where leftover twist would show.
    size_t pairs = spline.Closed() ? sections : sections - 1;
    for (size_t s = 0; s < pairs; ++s) {
        size_t next = (s + 1) % sections;
        glm::vec3 c0 = centre(s), c1 = centre(next);
        // Sections are evenly spaced along the arc, so a section's index gives its parameter
        // directly.
        float tA = float(s) / float(pairs), tB = float(s + 1) / float(pairs);
        // Rounding can push the dot product of two equal headings just above 1, where acos would
        // return NaN.
        float turn = std::acos(std::clamp(
            glm::dot(spline.EvaluateTangent(tA), spline.EvaluateTangent(tB)), -1.0f, 1.0f));
        for (int k = 0; k < sides; ++k) {
            glm::vec3 o0 = mesh.positions[s * sides + k] - c0;
            glm::vec3 o1 = mesh.positions[next * sides + k] - c1;
            // An offset turned through an angle moves by no more than radius times that angle. For
            // a turn of 0.1 the limit is 0.1 * 0.105 + 0.0001 = 0.0106, which leaves little room
            // for added roll.
            ASSERT_LE(glm::distance(o0, o1), radius * (turn * 1.05f) + 1e-4f)
                << name << " sections " << s << "-" << next << " side " << k;
        }
    }
}

TEST(TubeExtrude, FramesDoNotTwist) {
    // Heading north, east, then north again: the bend changes side at (1, 1).
    engine::Spline s({Knot({0, 0}, {0, 0}, {0, 0.5f}), Knot({1, 1}, {-0.5f, 0}, {0.5f, 0}),
                      Knot({2, 2}, {0, -0.5f}, {0, 0})});
    ExpectNoTwist(s, 50.0f, "S-bend");
    // A climbing quarter turn, whose Frenet frame would roll about the tangent.
    engine::BezierKnot a = Knot({1, 0}, {0, 0}, {0, 0.55f});
    engine::BezierKnot b = Knot({0, 1}, {0.55f, 0}, {0, 0});
    // The knot helper makes flat knots, so the height is added by hand. The knots are unrotated,
    // so these z values pass unchanged into the control points.
    a.tangentOut.z = 0.3f;
    b.position.z = 1.0f;
    b.tangentIn.z = -0.3f;
    ExpectNoTwist(engine::Spline({a, b}), 50.0f, "helix");
    // A ring: the last section must meet the first without a jump.
    ExpectNoTwist(Circle(1), 50.0f, "ring");
    ExpectNoTwist(Circle(1), 4.0f, "coarse ring");
}

TEST(TubeExtrude, AllCurvesOfAHolderGoIntoOneMesh) {
    std::vector<engine::Spline> splines{Straight(3), Circle(1)};
    engine::Mesh both;
    engine::ExtrudeTube(both, splines, Settings({0, 1}));
    engine::Mesh first, second;
    engine::ExtrudeTube(first, splines[0], Settings({0, 1}));
    engine::ExtrudeTube(second, splines[1], Settings({0, 1}));
    ASSERT_EQ(both.positions.size(), first.positions.size() + second.positions.size());
    ASSERT_EQ(both.indices.size(), first.indices.size() + second.indices.size());
    // Indices in the shared mesh count from its first vertex, so those of the second curve must be
    // shifted by the 122 vertices of the straight.
    auto offset = static_cast<uint32_t>(first.positions.size());
    for (size_t i = 0; i < second.indices.size(); ++i) {
        ASSERT_EQ(both.indices[first.indices.size() + i], second.indices[i] + offset) << i;
    }
    // The ring's 26 sections miss its leftmost point by a little.
    EXPECT_NEAR(both.bounds.min.x, -1.25f, 0.01f);
    // The straight ends in a flat cap at x = 3, well beyond the ring's reach of about 1.25.
    EXPECT_NEAR(both.bounds.max.x, 3.0f, 1e-5f);
}

// The fringe along a tube's outline as seen along +z: every fringe vertex sits on the outline
// (radius off the curve in the XY plane) and fades outward, away from the curve.
TEST(TubeExtrude, FringeRunsAlongBothSidesOfTheOutline) {
    struct Case {
        const char* name;
        engine::Spline spline;
        size_t sections;
        size_t strips;  // quads along each side
    } cases[] = {
        {"straight", Straight(3), 13, 12},
        {"closed ring", Circle(1), 26, 26},
    };
    for (const Case& c : cases) {
        engine::TubeSettings settings = Settings({0, 1});
        engine::Mesh plain;
        engine::ExtrudeTube(plain, c.spline, settings);
        EXPECT_TRUE(plain.fringe.empty()) << c.name;
        settings.fringe = true;
        engine::Mesh mesh;
        engine::ExtrudeTube(mesh, c.spline, settings);
        // Each section adds two vertices, one for each side of the outline.
        ASSERT_EQ(mesh.positions.size(), plain.positions.size() + 2 * c.sections) << c.name;
        // The fringe array runs parallel to the positions, so wall and cap vertices need entries
        // too.
        ASSERT_EQ(mesh.fringe.size(), mesh.positions.size()) << c.name;
        // Each strip adds a quad of two triangles on both sides: for the straight 2 * 12 * 6 = 144
        // indices.
        EXPECT_EQ(mesh.indices.size(), plain.indices.size() + 2 * c.strips * 6) << c.name;
        for (uint32_t index : mesh.indices) ASSERT_LT(index, mesh.positions.size()) << c.name;
        EXPECT_EQ(mesh.bounds.min, plain.bounds.min) << c.name << ": the fringe adds no extent";
        EXPECT_EQ(mesh.bounds.max, plain.bounds.max) << c.name;
        // Fringe vertices follow the plain ones, so the size of the plain mesh marks where they
        // begin.
        for (size_t v = plain.positions.size(); v < mesh.positions.size(); ++v) {
            const glm::vec3& f = mesh.fringe[v];
            ASSERT_EQ(f.z, 1.0f) << c.name << " vertex " << v;
            glm::vec2 p(mesh.positions[v]);
            // Off the curve: for the straight along y from the x axis, for the ring radially.
            glm::vec2 away = c.spline.Closed() ? p - glm::normalize(p) : glm::vec2(0.0f, p.y);
            EXPECT_NEAR(glm::length(away), 0.25f, 1e-3f) << c.name << " vertex " << v;
            // The direction being compared has unit length, so this also holds the fringe's own
            // length near 1.
            EXPECT_NEAR(glm::dot(glm::vec2(f), glm::normalize(away)), 1.0f, 1e-3f)
                << c.name << " vertex " << v;
        }
    }
}

// Sections that follow the bend: a straight has one at each end of its range however long and
// however dense, and a bend keeps the outline a camera along +z sees within the tolerance of
// the true one, with fewer sections than the even spacing's densest.
TEST(TubeExtrude, SectionsFollowTheBendWithinTheTolerance) {
    const float radius = 0.04f;
    const float tolerance = 0.0005f;
    struct Case {
        const char* name;
        engine::Spline spline;
        glm::vec2 range;
        size_t mostSections;  // at most this many sections
    } cases[] = {
        {"straight", Straight(3), {0, 1}, 2},
        {"drawn-on part of a straight", Straight(3), {0.2f, 0.7f}, 2},
        {"small right angle", NorthRightAngle(), {0, 1}, 40},
        {"first 40% of a right angle", EastRightAngle(), {0, 0.4f}, 16},
        {"big U-turn", NorthUturnBig(), {0, 1}, 160},
        {"closed ring", Circle(1.0f), {0, 1}, 160},
    };
    for (const Case& c : cases) {
        engine::TubeSettings settings = Settings(c.range, false, 50.0f, radius);
        engine::Mesh even;
        engine::ExtrudeTube(even, c.spline, settings);
        settings.tolerance = tolerance;
        engine::Mesh mesh;
        engine::ExtrudeTube(mesh, c.spline, settings);
        const size_t sides = 8;
        size_t sections = mesh.positions.size() / sides;
        EXPECT_LE(sections, c.mostSections) << c.name;
        if (c.mostSections > 2) {
            EXPECT_LT(sections * 2, even.positions.size() / sides) << c.name;
        }

        // The outline's two sides are the corners a quarter of the way round either way.
        std::vector<glm::vec2> left, right;
        for (size_t s = 0; s < sections; ++s) {
            left.emplace_back(mesh.positions[s * sides + 2]);
            right.emplace_back(mesh.positions[s * sides + 6]);
        }
        if (c.spline.Closed()) {
            left.push_back(left.front());
            right.push_back(right.front());
        }
        auto toPolyline = [](const std::vector<glm::vec2>& line, glm::vec2 q) {
            float best = INFINITY;
            for (size_t i = 0; i + 1 < line.size(); ++i) {
                glm::vec2 a = line[i], d = line[i + 1] - a;
                float k = glm::dot(d, d) > 0
                              ? glm::clamp(glm::dot(q - a, d) / glm::dot(d, d), 0.f, 1.f)
                              : 0.0f;
                best = std::min(best, glm::distance(q, a + k * d));
            }
            return best;
        };
        float worst = 0.0f;
        for (int i = 0; i <= 1000; ++i) {
            float t = c.range.x + (c.range.y - c.range.x) * float(i) / 1000.0f;
            glm::vec3 p, tangent;
            c.spline.Evaluate(t, &p, &tangent);
            glm::vec2 side = glm::normalize(glm::vec2(-tangent.y, tangent.x)) * radius;
            for (glm::vec2 q : {glm::vec2(p) + side, glm::vec2(p) - side}) {
                worst = std::max(worst, std::min(toPolyline(left, q), toPolyline(right, q)));
            }
        }
        EXPECT_LE(worst, tolerance * 1.05f) << c.name;
        // The draw-on's range: the tube still ends where the range does.
        if (!c.spline.Closed()) {
            glm::vec3 end = c.spline.EvaluatePosition(c.range.y);
            glm::vec2 lastCentre = (left[sections - 1] + right[sections - 1]) * 0.5f;
            EXPECT_NEAR(glm::distance(lastCentre, glm::vec2(end)), 0.0f, 1e-4f) << c.name;
        }
    }
}

}  // namespace
}  // namespace tube_extrude_test
