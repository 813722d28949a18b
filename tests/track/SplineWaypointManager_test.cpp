/*
 * Checks how waypoints are laid along a track's curve at a fixed spacing. The fixture builds a
 * track object from knots, UpdateWaypoints samples the curve and registers the chain with the
 * master, and the tests read the chain back by the track's id. They cover the curve templates, the
 * rule for the last step near the end, the object's placement, links and direction flags, laying a
 * second time and crossings. The closing tests feed curves without length, spacings that cannot
 * advance and tracks that lack a part.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/curve/Spline.h"
#include "track/CurveSpacingLibrary.h"
#include "track/SplineObject.h"
#include "track/SplineWaypointManager.h"
#include "track/WaypointMaster.h"

namespace spline_waypoint_manager_test {
namespace {

using Knots = std::vector<engine::BezierKnot>;

Knots Straight(glm::vec3 from, glm::vec3 to) {
    engine::BezierKnot a, b;
    a.position = from;
    b.position = to;
    return {a, b};
}

class LayingTest : public ::testing::Test {
  protected:
    LayingTest() : master(rt.CreateObject("Waypoints").AddComponent<WaypointMaster>()) {}

    // A track object as level building makes it: curve holder, track and waypoint layer.
    SplineWaypointManager& Track(const Knots& knots, float spacing, int id = 0) {
        engine::Object& o = rt.CreateObject("Spline");
        auto& container = o.AddComponent<engine::SplineContainer>();
        auto& track = o.AddComponent<SplineObject>();
        auto& layer = o.AddComponent<SplineWaypointManager>();
        track.splineContainer = &container;
        // The chain is filed under this id and Laid reads it back by the same number, so a test
        // with several chains to tell apart gives each track its own.
        track.splineIndex = id;
        for (const engine::BezierKnot& k : knots) container.GetSpline().Add(k);
        layer.splineObject = &track;
        layer.waypointSpacing = spacing;
        return layer;
    }

    // Returns a snapshot: after laying again, a test has to call it once more to see the new
    // chain.
    std::vector<WaypointPtr> Laid(int id = 0) const { return master.GetWaypointsForSpline(id); }

    engine::Runtime rt;
    WaypointMaster& master;
};

// One curve template with the chain expected for it. Four waypoints mean three steps of the
// spacing from the first knot, and endGap is what remains to the last knot.
struct TemplateCase {
    const char* name;
    Knots (*build)();
    SplineType type;
    CurveSize size;
    size_t waypoints;
    float endGap;  // how far the last waypoint falls short of the last knot
};

// LayingTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TemplateLayingTest : public LayingTest, public ::testing::WithParamInterface<TemplateCase> {};

TEST_P(TemplateLayingTest, WaypointsFallOnTheEndsWithinTheirGap) {
    const TemplateCase& c = GetParam();
    Knots knots = c.build();
    Track(knots, CurveSpacingLibrary::GetSpacing(c.type, c.size)).UpdateWaypoints();
    std::vector<WaypointPtr> laid = Laid();
    ASSERT_EQ(laid.size(), c.waypoints);
    // The track object has not been moved, so knot positions and waypoint positions can be
    // compared directly.
    EXPECT_LT(glm::distance(laid.front()->position, knots.front().position), 1e-4f);
    EXPECT_NEAR(glm::distance(laid.back()->position, knots.back().position), c.endGap, 0.002f);
    // A small U-turn's middle waypoint is its apex, give or take the spacing's rounding.
    if (c.type == SplineType::UTurn && c.size == CurveSize::Small) {
        EXPECT_LT(glm::distance(laid[1]->position, knots[1].position), 0.01f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllTwelve, TemplateLayingTest,
    ::testing::Values(TemplateCase{"NorthUturn", CurveSpacingLibrary::NorthUturn, SplineType::UTurn,
                                   CurveSize::Small, 3, 0.011f},
                      TemplateCase{"EastUturn", CurveSpacingLibrary::EastUturn, SplineType::UTurn,
                                   CurveSize::Small, 3, 0.011f},
                      TemplateCase{"SouthUturn", CurveSpacingLibrary::SouthUturn, SplineType::UTurn,
                                   CurveSize::Small, 3, 0.011f},
                      TemplateCase{"WestUturn", CurveSpacingLibrary::WestUturn, SplineType::UTurn,
                                   CurveSize::Small, 3, 0.011f},
                      TemplateCase{"NorthUturnBig", CurveSpacingLibrary::NorthUturnBig,
                                   SplineType::UTurn, CurveSize::Big, 4, 0.014f},
                      TemplateCase{"EastUturnBig", CurveSpacingLibrary::EastUturnBig,
                                   SplineType::UTurn, CurveSize::Big, 4, 0.014f},
                      TemplateCase{"SouthUturnBig", CurveSpacingLibrary::SouthUturnBig,
                                   SplineType::UTurn, CurveSize::Big, 4, 0.014f},
                      TemplateCase{"WestUturnBig", CurveSpacingLibrary::WestUturnBig,
                                   SplineType::UTurn, CurveSize::Big, 4, 0.014f},
                      TemplateCase{"NorthRightAngle", CurveSpacingLibrary::NorthRightAngle,
                                   SplineType::RightAngle, CurveSize::Small, 2, 0.009f},
                      TemplateCase{"EastRightAngle", CurveSpacingLibrary::EastRightAngle,
                                   SplineType::RightAngle, CurveSize::Small, 2, 0.042f},
                      TemplateCase{"SouthRightAngle", CurveSpacingLibrary::SouthRightAngle,
                                   SplineType::RightAngle, CurveSize::Small, 2, 0.009f},
                      TemplateCase{"WestRightAngle", CurveSpacingLibrary::WestRightAngle,
                                   SplineType::RightAngle, CurveSize::Small, 2, 0.009f}),
    [](const ::testing::TestParamInfo<TemplateCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(LayingTest, StraightsTakeTheLastStepOnlyWithinTheAllowance) {
    struct Case {
        float length;
        std::vector<float> xs;
    };
    // A step past the end is still taken when it overshoots by no more than 0.01, and it then
    // lands on the end. For 0.995 the step to 1 overshoots by 0.005, so the second waypoint lies
    // at 0.995. For 1.02 the step to 2 would overshoot by 0.98 and is dropped, which leaves the
    // last 0.02 uncovered.
    const Case cases[] = {
        {1.0f, {0, 1}},         // the end itself
        {1.02f, {0, 1}},        // a step to 2 would overshoot by more than 0.01
        {2.005f, {0, 1, 2}},    // last falls 0.005 short
        {3.0f, {0, 1, 2, 3}},   // a straight of L units has L + 1 stops
        {0.995f, {0, 0.995f}},  // just short: the last sample lands on the end
    };
    int id = 0;
    for (const Case& c : cases) {
        Track(Straight({0, 0, 0}, {c.length, 0, 0}), 1.0f, id).UpdateWaypoints();
        std::vector<WaypointPtr> laid = Laid(id);
        ASSERT_EQ(laid.size(), c.xs.size()) << "length " << c.length;
        for (size_t i = 0; i < laid.size(); ++i) {
            EXPECT_NEAR(laid[i]->position.x, c.xs[i], 1e-4f) << "length " << c.length;
            EXPECT_EQ(laid[i]->position.y, 0.0f);
        }
        // A new id for each length keeps the chains apart, since they all stay registered with the
        // same master.
        ++id;
    }
}

TEST_F(LayingTest, WaypointsFollowTheTrackObjectsPlacement) {
    SplineWaypointManager& layer = Track(Straight({0, 0, 0}, {2, 0, 0}), 1.0f);
    engine::Transform& t = layer.GetTransform();
    t.SetPosition({2, 1, 0});
    // A quarter turn about z sends the curve's x axis to world y, so stop i at local (i, 0) lands
    // on (2, 1 + i).
    t.SetEulerAngles({0, 0, 90});
    layer.UpdateWaypoints();
    std::vector<WaypointPtr> laid = Laid();
    ASSERT_EQ(laid.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(laid[i]->position.x, 2.0f, 1e-5f);
        EXPECT_NEAR(laid[i]->position.y, 1.0f + static_cast<float>(i), 1e-5f);
        EXPECT_EQ(laid[i]->index, i);
    }

    // Spacing is counted in the track's own units: scaled up, the same stops spread out.
    t.SetEulerAngles({0, 0, 0});
    // Local x = 2 becomes 2 * 2 + 2 = 6. With spacing counted in world units the scaled length of
    // 4 would give five stops instead of three.
    t.SetLocalScale({2, 2, 2});
    layer.UpdateWaypoints();
    laid = Laid();
    ASSERT_EQ(laid.size(), 3u);
    EXPECT_NEAR(laid[2]->position.x, 6.0f, 1e-5f);
}

TEST_F(LayingTest, ChainIsIndexedAndLinkedInCurveOrder) {
    Track(CurveSpacingLibrary::NorthUturnBig(), 1.05f).UpdateWaypoints();
    std::vector<WaypointPtr> laid = Laid();
    ASSERT_EQ(laid.size(), 4u);
    for (size_t k = 0; k < laid.size(); ++k) {
        EXPECT_EQ(laid[k]->index, static_cast<int>(k));
        // The two ends of the chain have no neighbour on their outer side, so the first waypoint's
        // previous and the last one's next are null.
        EXPECT_EQ(laid[k]->previousWaypoint.Get(), k > 0 ? laid[k - 1] : nullptr);
        EXPECT_EQ(laid[k]->nextWaypoint.Get(), k + 1 < laid.size() ? laid[k + 1] : nullptr);
    }
    // The first step of a north U-turn heads north; the chord back down heads south.
    EXPECT_TRUE(laid[0]->validDirections[static_cast<int>(Direction::NorthEast)] ||
                laid[0]->validDirections[static_cast<int>(Direction::North)]);
    // The last waypoint has only a previous neighbour, so its flag comes from the chord back to
    // laid[2]. That chord points up although the track itself runs down here.
    EXPECT_TRUE(laid[3]->validDirections[static_cast<int>(Direction::North)] ||
                laid[3]->validDirections[static_cast<int>(Direction::NorthWest)]);
}

TEST_F(LayingTest, LayingAgainReplacesTheTracksChainOnly) {
    SplineWaypointManager& a = Track(Straight({0, 0, 0}, {2, 0, 0}), 1.0f, 0);
    Track(Straight({0, 5, 0}, {1, 5, 0}), 1.0f, 1).UpdateWaypoints();
    a.UpdateWaypoints();
    // Holding the old waypoint keeps it alive, so its address cannot be reused and the comparison
    // below is sure to tell the two chains apart.
    WaypointPtr old = Laid(0)[1];
    a.UpdateWaypoints();
    std::vector<WaypointPtr> laid = Laid(0);
    ASSERT_EQ(laid.size(), 3u);
    EXPECT_NE(laid[1], old);
    // Three waypoints of the track laid again plus two of the other; the replaced three must be
    // gone from the master.
    EXPECT_EQ(master.GetAllWaypoints().size(), 5u);
    EXPECT_EQ(Laid(1).size(), 2u);
    // The replaced waypoint is left as it was, neighbours included.
    EXPECT_EQ(old->nextWaypoint.Get()->index, 2);
}

TEST_F(LayingTest, ATrackLaidLaterMarksTheCrossingOnItsOwnSide) {
    Track(Straight({0, 0, 0}, {2, 0, 0}), 1.0f, 0).UpdateWaypoints();
    // The order of these two layings matters. This track's stops are y = -1, 0 and 1, so its index
    // 1 falls on (1, 0), the other track's index 1. The overlap is found while the second chain is
    // laid, and the chain already there is not marked in turn.
    Track(Straight({1, -1, 0}, {1, 1, 0}), 1.0f, 1).UpdateWaypoints();
    EXPECT_TRUE(Laid(1)[1]->isJunction);
    EXPECT_EQ(Laid(1)[1]->overlappingWaypoints.size(), 1u);
    EXPECT_FALSE(Laid(0)[1]->isJunction);
    EXPECT_FALSE(Laid(1)[0]->isJunction);
}

TEST_F(LayingTest, CurvesWithoutLengthGetOneWaypointAtTheirKnot) {
    // Regression: a single knot made the curve parameter 0 / 0.
    engine::BezierKnot k;
    k.position = {3, 4, 0};
    // A single knot has no segment, and two equal knots have one of length zero; both must end in
    // one unlinked waypoint.
    for (const Knots& knots : {Knots{k}, Knots{k, k}}) {
        master.ClearAllWaypoints();
        Track(knots, 1.0f).UpdateWaypoints();
        std::vector<WaypointPtr> laid = Laid();
        ASSERT_EQ(laid.size(), 1u);
        EXPECT_EQ(laid[0]->position, glm::vec3(3, 4, 0));
        EXPECT_FALSE(laid[0]->previousWaypoint);
        EXPECT_FALSE(laid[0]->nextWaypoint);
    }
}

TEST_F(LayingTest, ASpacingThatCannotAdvanceStopsAfterTheFirstWaypoint) {
    // With 0 or -1 the distance along the curve would never reach the end. NaN makes every ordered
    // comparison false, so a guard of the form spacing <= 0 would let it through. The waypoint at
    // the start is laid in all three cases.
    for (float spacing : {0.0f, -1.0f, std::nanf("")}) {
        master.ClearAllWaypoints();
        Track(Straight({0, 0, 0}, {1, 0, 0}), spacing).UpdateWaypoints();
        EXPECT_EQ(Laid().size(), 1u) << "spacing " << spacing;
    }
}

// The three tracks lack one thing each: knots, the track component and the curve holder. A single
// check at the end covers them all, because the master must then hold no waypoint under any id.
TEST_F(LayingTest, NothingIsLaidWithoutTrackCurveOrKnots) {
    SplineWaypointManager& noKnots = Track({}, 1.0f);
    noKnots.UpdateWaypoints();
    SplineWaypointManager& noTrack = Track(Straight({0, 0, 0}, {1, 0, 0}), 1.0f);
    noTrack.splineObject = nullptr;
    noTrack.UpdateWaypoints();
    SplineWaypointManager& noCurve = Track(Straight({0, 0, 0}, {1, 0, 0}), 1.0f);
    noCurve.splineObject->splineContainer = nullptr;
    noCurve.UpdateWaypoints();
    EXPECT_TRUE(master.GetAllWaypoints().empty());
}

}  // namespace
}  // namespace spline_waypoint_manager_test
