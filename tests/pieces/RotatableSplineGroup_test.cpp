// The order in which a released turning group tries its quarter turns.
#include <vector>

#include <gtest/gtest.h>

#include "pieces/RotatableSplineGroup.h"

namespace rotatable_spline_group_test {
namespace {

TEST(SnapOrder, CandidatesFollowTheQuarterNearestTheRelease) {
    struct Case {
        float start, release;
        std::vector<float> order;
    };
    const Case cases[] = {
        {0, 44, {0, 90, -90, 180}},
        // Exactly half way, the quarter listed first wins: 45 and 315 go to 0.
        {0, 45, {0, 90, -90, 180}},
        {0, 315, {0, 90, -90, 180}},
        {0, 46, {90, 0, 180, -90}},
        {0, 135, {90, 0, 180, -90}},
        {0, 225, {180, 90, 0, -90}},
        {0, 300, {-90, 0, 90, 180}},
        {90, 270, {180, 90, 0, -90}},
        {90, 0, {-90, 0, 90, 180}},
        // A hair below a quarter: the half turn comes out as just above -180 and is tried last.
        {89.99f, 270, {-90, 0, 90, 180}},
        // Angles outside one turn read as the same place on the disc.
        {-270, 460, {0, 90, -90, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " -> " << c.release);
        EXPECT_EQ(
            RotatableSplineGroup::GetRelativeDeltaSnapOrder(c.start, c.release, {0, 90, 180, 270}),
            c.order);
    }
}

TEST(SnapOrder, QuarterAndShortestTurn) {
    EXPECT_EQ(RotatableSplineGroup::Quarter(44.9f), 0);
    EXPECT_EQ(RotatableSplineGroup::Quarter(45.0f), 0);   // 0.5 rounds to 0
    EXPECT_EQ(RotatableSplineGroup::Quarter(135.0f), 2);  // 1.5 rounds to 2
    EXPECT_EQ(RotatableSplineGroup::Quarter(359.0f), 0);
    EXPECT_EQ(RotatableSplineGroup::Quarter(-90.0f), 3);
    EXPECT_FLOAT_EQ(RotatableSplineGroup::Turn(0, 200), -160);
    EXPECT_FLOAT_EQ(RotatableSplineGroup::Turn(0, 180), 180);
    EXPECT_FLOAT_EQ(RotatableSplineGroup::Turn(350, 10), 20);
}

}  // namespace
}  // namespace rotatable_spline_group_test
