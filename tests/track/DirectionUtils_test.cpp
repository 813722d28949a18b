/*
 * Checks how a vector becomes one of eight direction flags on a waypoint. An angle in degrees,
 * counted counter-clockwise from east, falls into a 45 degree sector, and the sector's index is
 * the position of the flag. The indices run against the angle: east is 2, north 0, west 6 and
 * south 4. The waypoint tests link neighbours and read the flags back through one helper that
 * turns them into a list of indices.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "track/DirectionUtils.h"
#include "track/Waypoint.h"

namespace direction_utils_test {
namespace {

struct IndexCase {
    float angle;
    int expected;
};

class DirectionIndexTest : public ::testing::TestWithParam<IndexCase> {};

TEST_P(DirectionIndexTest, SectorsAreClosedBelowAndOpenAbove) {
    EXPECT_EQ(DirectionUtils::GetDirectionIndex(GetParam().angle), GetParam().expected)
        << "angle " << GetParam().angle;
}

// Sectors are centred on the compass points, so east spans 337.5 up to 22.5, and 22.5 itself
// already reads as 1. Angles outside 0 to 360 are not wrapped: -200 would be 160, index 6, if it
// were, yet 2 is expected. NaN gives -1.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, DirectionIndexTest,
    ::testing::Values(IndexCase{0.0f, 2}, IndexCase{22.4999f, 2}, IndexCase{22.5f, 1},
                      IndexCase{67.4999f, 1}, IndexCase{67.5f, 0}, IndexCase{90.0f, 0},
                      IndexCase{112.5f, 7}, IndexCase{157.5f, 6}, IndexCase{180.0f, 6},
                      IndexCase{202.5f, 5}, IndexCase{247.5f, 4}, IndexCase{270.0f, 4},
                      IndexCase{292.5f, 3}, IndexCase{337.4999f, 3}, IndexCase{337.5f, 2},
                      IndexCase{359.9f, 2}, IndexCase{-10.0f, 2}, IndexCase{-200.0f, 2},
                      IndexCase{400.0f, 2},
                      IndexCase{std::numeric_limits<float>::quiet_NaN(), -1}));

struct AngleCase {
    glm::vec3 v;
    float expected;
};

TEST(DirectionAngle, CompassVectorsAndDegenerateOnes) {
    const AngleCase cases[] = {
        {{1, 0, 0}, 0.0f},
        {{0, 1, 0}, 90.0f},
        {{-1, 0, 0}, 180.0f},
        {{0, -1, 0}, 270.0f},
        {{1, -1, 0}, 315.0f},
        {{-3, 3, 0}, 135.0f},
        // z is ignored; a vector without x and y has no heading and reads as east.
        {{0, 0, 5}, 0.0f},
        {{0, -0.000005f, 0}, 0.0f},
        {{0.00002f, 0.00002f, 0}, 45.0f},
    };
    for (const AngleCase& c : cases) {
        float a = DirectionUtils::GetDirectionAngle(c.v);
        EXPECT_NEAR(a, c.expected, 1e-3f) << c.v.x << "," << c.v.y << "," << c.v.z;
        // The tolerance around 0 would also accept a slightly negative angle, so the half-open
        // range from 0 to 360 is checked by itself.
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, 360.0f);
    }
}

std::vector<int> SetFlags(const Waypoint& w) {
    std::vector<int> out;
    for (size_t d = 0; d < w.validDirections.size(); ++d) {
        if (w.validDirections[d]) out.push_back(static_cast<int>(d));
    }
    return out;
}

TEST(WaypointDirections, NewWaypointHasEightClearFlags) {
    Waypoint w({1, 2, 3}, 4, 5);
    EXPECT_EQ(w.validDirections.size(), 8u);
    EXPECT_TRUE(SetFlags(w).empty());
    EXPECT_FLOAT_EQ(w.junctionThreshold, 0.1f);
    EXPECT_EQ(w.parentSplineID, 4);
    EXPECT_EQ(w.index, 5);
}

TEST(WaypointDirections, FlagsFollowTheChordsToBothNeighbours) {
    auto prev = std::make_shared<Waypoint>(glm::vec3(0, 0, 0), 0, 0);
    auto mid = std::make_shared<Waypoint>(glm::vec3(1, 0, 0), 0, 1);
    auto next = std::make_shared<Waypoint>(glm::vec3(1.7f, 0.7f, 0), 0, 2);
    mid->SetNeighbors(prev, next);
    // The chord to prev is (-1, 0), 180 degrees, index 6; the chord to next is (0.7, 0.7), 45
    // degrees, index 1. SetFlags lists them by ascending index, not in link order.
    EXPECT_EQ(SetFlags(*mid), (std::vector<int>{1, 6}));  // northeast and west

    // Relinking replaces the flags instead of adding to them.
    mid->SetNeighbors(nullptr, nullptr);
    EXPECT_TRUE(SetFlags(*mid).empty());
    EXPECT_FALSE(mid->previousWaypoint);
}

TEST(WaypointDirections, NeighbourDifferingOnlyInDepthReadsAsEast) {
    auto a = std::make_shared<Waypoint>(glm::vec3(2, 2, 0), 0, 0);
    auto b = std::make_shared<Waypoint>(glm::vec3(2, 2, -1), 0, 1);
    a->SetNeighbors(nullptr, b);
    EXPECT_EQ(SetFlags(*a), (std::vector<int>{2}));
}

}  // namespace
}  // namespace direction_utils_test
