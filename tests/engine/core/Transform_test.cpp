/*
 * Checks how transforms combine position, turn and scale through a parent, and how the parent and
 * child links behave. Each hierarchy test builds its objects in its own Runtime and works on
 * references to their transforms, so nothing carries over between tests. World results are
 * compared with hand-computed values through ExpectNear, and links are compared by address.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/Runtime.h"

namespace transform_test {
namespace {

using engine::Runtime;

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, eps)))
        << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z
        << ")";
}

// The child's world position is scale, then turn, then shift: (1, 0, 0) becomes (2, 0, 0), then
// (0, 2, 0), then (1, 4, 0). TransformDirection applies the turn alone, and TransformVector the
// turn and scale without the shift.
TEST(Transform, ChildOfTurnedScaledParent_MapsPointsBothWays) {
    Runtime rt;
    auto& parent = rt.CreateObject("p").GetTransform();
    parent.SetPosition({1, 2, 0});
    parent.SetLocalEulerAngles({0, 0, 90});
    parent.SetLocalScale({2, 2, 1});
    auto& child = rt.CreateObject("c").GetTransform();
    child.SetParent(&parent, false);
    child.SetLocalPosition({1, 0, 0});
    // A quarter turn sends local +x to world +y; the scale doubles it.
    ExpectNear(child.Position(), {1, 4, 0});
    ExpectNear(parent.InverseTransformPoint({1, 4, 0}), {1, 0, 0});
    ExpectNear(parent.TransformDirection({1, 0, 0}), {0, 1, 0});
    ExpectNear(parent.TransformVector({1, 0, 0}), {0, 2, 0});
    ExpectNear(parent.InverseTransformVector({0, 2, 0}), {1, 0, 0});
}

// Before joining, both objects sit at world (1, 1, 0). With true, a stays there. With false, b
// keeps those numbers as its local position: the parent's quarter turn makes them (-1, 1, 0), and
// its shift of 5 gives (4, 1, 0).
TEST(Transform, SetParent_KeepsWorldPlacementOnlyWhenAsked) {
    Runtime rt;
    auto& parent = rt.CreateObject("p").GetTransform();
    parent.SetPosition({5, 0, 0});
    parent.SetLocalEulerAngles({0, 0, 90});
    auto& a = rt.CreateObject("a").GetTransform();
    a.SetPosition({1, 1, 0});
    a.SetParent(&parent, true);
    ExpectNear(a.Position(), {1, 1, 0});
    EXPECT_NEAR(a.EulerAngles().z, 0.0f, 1e-3f);

    auto& b = rt.CreateObject("b").GetTransform();
    b.SetPosition({1, 1, 0});
    b.SetParent(&parent, false);
    ExpectNear(b.LocalPosition(), {1, 1, 0});
    ExpectNear(b.Position(), {4, 1, 0});
}

TEST(Transform, Children_KeepJoiningOrder) {
    Runtime rt;
    auto& parent = rt.CreateObject("p").GetTransform();
    auto& c1 = rt.CreateObject("c1").GetTransform();
    auto& c2 = rt.CreateObject("c2").GetTransform();
    auto& c3 = rt.CreateObject("c3").GetTransform();
    // Joining in a different order from creation shows that the list follows SetParent calls, not
    // the age of the objects.
    c2.SetParent(&parent);
    c1.SetParent(&parent);
    c3.SetParent(&parent);
    ASSERT_EQ(parent.ChildCount(), 3);
    EXPECT_EQ(parent.GetChild(0), &c2);
    EXPECT_EQ(parent.GetChild(1), &c1);
    EXPECT_EQ(parent.GetChild(2), &c3);
    c1.SetParent(nullptr);
    EXPECT_EQ(parent.ChildCount(), 2);
    EXPECT_EQ(parent.Find("c3"), &c3);
}

TEST(Transform, EulerAngles_RoundTripAndWrapIntoZeroTo360) {
    const glm::vec3 cases[] = {{0, 0, 90}, {0, 0, -90}, {0, 0, 359.6f}, {30, 40, 50}, {0, 0, 180}};
    const glm::vec3 expected[] = {
        {0, 0, 90}, {0, 0, 270}, {0, 0, 359.6f}, {30, 40, 50}, {0, 0, 180}};
    // Angles are compared, not rotations, so -90 has to come back as 270. The row {30, 40, 50}
    // turns about three axes at once and would expose a mismatch in the order of axes between the
    // two conversions.
    for (size_t i = 0; i < std::size(cases); ++i) {
        glm::vec3 back = engine::QuatToEuler(engine::EulerToQuat(cases[i]));
        ExpectNear(back, expected[i], 2e-3f);
    }
}

TEST(Transform, ParentCycle_IsRefused) {
    Runtime rt;
    auto& a = rt.CreateObject("a").GetTransform();
    auto& b = rt.CreateObject("b").GetTransform();
    b.SetParent(&a);
    // The refused call leaves both links as they were: a stays a root and b stays its child.
    a.SetParent(&b);
    EXPECT_EQ(a.Parent(), nullptr);
    EXPECT_EQ(b.Parent(), &a);
}

}  // namespace
}  // namespace transform_test
