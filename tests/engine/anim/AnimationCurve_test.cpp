#include <gtest/gtest.h>

#include "engine/anim/AnimationCurve.h"

namespace engine {
namespace animation_curve_test {
namespace {

TEST(AnimationCurve, EaseInOutIsSmoothstep) {
    AnimationCurve c = AnimationCurve::EaseInOut(0, 0, 1, 1);
    for (int i = 0; i <= 20; ++i) {
        float k = i / 20.0f;
        EXPECT_NEAR(c.Evaluate(k), 3 * k * k - 2 * k * k * k, 1e-6f) << "k = " << k;
    }
}

TEST(AnimationCurve, FlatKeysSettleOnEachKeyAndHoldOutside) {
    // The win punch's zoom curve: 1, 0.92 at 0.12, 1.03 at 0.22, 1 at 0.45, 1 at 1.
    AnimationCurve zoom =
        AnimationCurve::Flat({{0, 1}, {0.12f, 0.92f}, {0.22f, 1.03f}, {0.45f, 1}, {1, 1}});
    struct Case {
        float t;
        float expected;
    };
    const Case cases[] = {{-1, 1},
                          {0.12f, 0.92f},
                          {0.22f, 1.03f},
                          {0.45f, 1},
                          {0.7f, 1},
                          {2, 1},
                          // halfway between keys of a flat segment is the keys' midpoint
                          {0.17f, 0.975f},
                          {0.06f, 0.96f}};
    for (const Case& c : cases) EXPECT_NEAR(zoom.Evaluate(c.t), c.expected, 1e-5f) << c.t;
}

TEST(AnimationCurve, TangentsShapeTheSegment) {
    AnimationCurve line = AnimationCurve::Linear(0, 2, 4, 10);
    EXPECT_NEAR(line.Evaluate(1), 4, 1e-5f);
    EXPECT_NEAR(line.Evaluate(3), 8, 1e-5f);
    // A steep out tangent overshoots the next key's value on the way.
    AnimationCurve kick({{0, 0, 0, 6}, {1, 1, 0, 0}});
    EXPECT_GT(kick.Evaluate(0.5f), 0.5f);
    EXPECT_NEAR(kick.Evaluate(0.5f), 0.5f + 0.125f * 6, 1e-5f);
}

TEST(AnimationCurve, KeysAreSortedWhateverTheirOrder) {
    AnimationCurve c({{1, 5, 0, 0}, {0, 1, 0, 0}});
    c.AddKey({0.5f, 9, 0, 0});
    EXPECT_FLOAT_EQ(c.Evaluate(0), 1);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 9);
    EXPECT_FLOAT_EQ(c.Evaluate(1), 5);
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.3f), 0);
}

}  // namespace
}  // namespace animation_curve_test
}  // namespace engine
