/*
 * Checks two builders: one puts an extruded tube on the object that holds a curve, the other
 * replaces the holder's curve with a circle of four knots. The tube test compares the component's
 * settings and the mesh built during the call. The circle tests turn each knot's local axes by its
 * rotation and sample the closed curve, with a radius of zero as the edge case.
 */
#include "track/SplineShapeCreator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/curve/CurveFixtures.h"
#include "engine/render/Mesh.h"

namespace spline_shape_creator_test {
namespace {

using namespace curve_fixtures;

TEST(SplineShapeCreator, ExtrudeSplineGivesTheStandardTube) {
    engine::Runtime rt;
    engine::Object& object = rt.CreateObject("track 4");
    auto& holder = object.AddComponent<engine::SplineContainer>();
    holder.GetSpline() = Straight(2.0f);
    // Kept as a copy, so the check below compares with the mesh from before the call.
    auto oldMesh = object.AddComponent<engine::MeshFilter>().mesh;

    CustomSplineExtrude* tube =
        SplineShapeCreator::ExtrudeSpline(&holder, nullptr, 0.04f, "Splines", 1);
    ASSERT_NE(tube, nullptr);
    EXPECT_EQ(&tube->GetObject(), &object);
    EXPECT_EQ(tube->m_Container, &holder);
    EXPECT_EQ(tube->Sides(), 8);
    EXPECT_EQ(tube->SegmentsPerUnit(), 50.0f);
    EXPECT_TRUE(tube->Capped());
    EXPECT_EQ(tube->Radius(), 0.04f);
    EXPECT_EQ(tube->Range(), glm::vec2(0.0f, 1.0f));

    // Built at once, into a new mesh named after the object.
    std::shared_ptr<engine::Mesh> mesh = object.GetComponent<engine::MeshFilter>()->mesh;
    EXPECT_NE(mesh, oldMesh);
    EXPECT_EQ(mesh->name, "track 4");
    EXPECT_EQ(tube->m_Mesh, mesh);
    // A straight needs a section of 8 corners at each end, two caps and the edge fringe's two
    // vertices a section.
    EXPECT_EQ(mesh->positions.size(), 2u * 8 + 18 + 2 * 2);
    EXPECT_NEAR(mesh->bounds.max.x, 2.0f, 1e-5f);
    // The larger of y and z is taken, so it does not matter on which axis a corner of the section
    // lies.
    EXPECT_NEAR(std::max(mesh->bounds.max.y, mesh->bounds.max.z), 0.04f, 1e-5f);
}

TEST(SplineShapeCreator, ExtrudeSplineWithoutHolderAddsNothing) {
    engine::Runtime rt;
    EXPECT_EQ(SplineShapeCreator::ExtrudeSpline(nullptr, nullptr, 0.04f, "Splines", 1), nullptr);
    EXPECT_EQ(rt.ObjectCount(), 0u);
}

TEST(SplineShapeCreator, PerfectCircleHasFourClockwiseKnots) {
    engine::Runtime rt;
    engine::Object& object = rt.CreateObject("circle");
    auto& holder = object.AddComponent<engine::SplineContainer>();
    // This curve is there to be replaced: afterwards four knots are left, not six.
    holder.GetSpline() = Straight(5.0f);
    int told = 0;
    holder.onChanged.push_back([&] { ++told; });

    SplineShapeCreator::CreatePerfectBezierCircle(&holder, 3.0f);

    ASSERT_EQ(holder.splines.size(), 1u);
    const engine::Spline& circle = holder.GetSpline();
    EXPECT_TRUE(circle.Closed());
    ASSERT_EQ(circle.Count(), 4);
    const glm::vec3 positions[4] = {{0, 3, 0}, {3, 0, 0}, {0, -3, 0}, {-3, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        const engine::BezierKnot& k = circle.Knot(i);
        EXPECT_EQ(k.position, positions[i]) << i;
        // Tangents are in the knot's own frame, so all four knots carry the same pair along x, and
        // the rotation turns them to follow the circle. Their length is 3 * 0.5522847, about
        // 1.657.
        EXPECT_EQ(k.tangentIn, glm::vec3(-3 * 0.5522847f, 0, 0)) << i;
        EXPECT_EQ(k.tangentOut, glm::vec3(3 * 0.5522847f, 0, 0)) << i;
        EXPECT_NEAR(glm::length(k.tangentOut), 1.657f, 1e-3f) << i;
        // The knot's frame looks along +z with its up axis pointing outward.
        glm::vec3 up = k.rotation * glm::vec3(0, 1, 0);
        glm::vec3 forward = k.rotation * glm::vec3(0, 0, 1);
        EXPECT_NEAR(glm::distance(up, positions[i] / 3.0f), 0.0f, 1e-6f) << i;
        EXPECT_NEAR(glm::distance(forward, glm::vec3(0, 0, 1)), 0.0f, 1e-6f) << i;
    }
    // Clockwise: from the top towards the right, and round to the top again.
    EXPECT_NEAR(circle.EvaluatePosition(0.125f).x, 3.0f * std::sqrt(0.5f), 2e-3f);
    EXPECT_NEAR(circle.EvaluatePosition(0.125f).y, 3.0f * std::sqrt(0.5f), 2e-3f);
    EXPECT_NEAR(glm::distance(circle.EvaluatePosition(0.5f), glm::vec3(0, -3, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(circle.Length(), 2.0f * float(M_PI) * 3.0f, 6e-3f);
    // Listeners hear once of the finished circle, not once per knot.
    EXPECT_EQ(told, 1);
}

TEST(SplineShapeCreator, CircleOfRadiusZeroStaysAtTheCentre) {
    engine::Runtime rt;
    auto& holder = rt.CreateObject("dot").AddComponent<engine::SplineContainer>();
    SplineShapeCreator::CreatePerfectBezierCircle(&holder, 0.0f);
    const engine::Spline& circle = holder.GetSpline();
    ASSERT_EQ(circle.Count(), 4);
    EXPECT_EQ(circle.Length(), 0.0f);
    for (const engine::BezierKnot& k : circle.Knots()) {
        // All knots coincide with the centre, so they have no outward direction; dividing by that
        // zero length would give NaN.
        EXPECT_FALSE(std::isnan(k.rotation.w));
        EXPECT_EQ(k.position, glm::vec3(0.0f));
    }
}

}  // namespace
}  // namespace spline_shape_creator_test
