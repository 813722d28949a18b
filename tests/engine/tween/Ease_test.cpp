/*
 * Compares easing functions with values worked out by hand, at the start, the middle and the end
 * of their range. Two further tests check the shape of single curves, and the last one checks the
 * lookup of an ease by its name.
 */
#include <gtest/gtest.h>

#include "engine/tween/Ease.h"

namespace engine {
namespace ease_test {
namespace {

struct EaseCase {
    Ease ease;
    float at0;
    float atHalf;
    float at1;
};

class EaseTable : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseTable, HitsItsKnownValues) {
    const EaseCase& c = GetParam();
    EXPECT_NEAR(EaseValue(c.ease, 0.0f), c.at0, 1e-5f);
    EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.atHalf, 1e-4f);
    // The end is held to a tighter tolerance than the middle, since a curve that misses 1 would
    // leave a value short of its goal.
    EXPECT_FLOAT_EQ(EaseValue(c.ease, 1.0f), c.at1);
}

INSTANTIATE_TEST_SUITE_P(Eases, EaseTable,
                         ::testing::Values(EaseCase{Ease::Linear, 0, 0.5f, 1},
                                           EaseCase{Ease::InQuad, 0, 0.25f, 1},
                                           EaseCase{Ease::OutQuad, 0, 0.75f, 1},
                                           EaseCase{Ease::InOutQuad, 0, 0.5f, 1},
                                           // 1 + 2.70158 (-0.5)^3 + 1.70158 (-0.5)^2
                                           EaseCase{Ease::OutBack, 0, 1.0876975f, 1},
                                           EaseCase{Ease::OutExpo, 0, 1.0f - 1.0f / 32.0f, 1}));

TEST(Ease, OutBackOvershootsThenSettles) {
    // Steps of 0.01 are fine enough here: the curve peaks near k = 0.58, and its top is flat.
    float peak = 0.0f;
    for (int i = 0; i <= 100; ++i) peak = std::max(peak, EaseValue(Ease::OutBack, i / 100.0f));
    // The classic overshoot of 1.70158 peaks about 10 % past the end.
    EXPECT_NEAR(peak, 1.1f, 0.005f);
}

TEST(Ease, InOutQuadIsSymmetric) {
    // Mirrored points must add up to 1: k = 0.2 gives 2 x 0.04 = 0.08, and 0.8 gives 0.92.
    for (float k : {0.1f, 0.2f, 0.3f, 0.45f}) {
        EXPECT_NEAR(EaseValue(Ease::InOutQuad, k) + EaseValue(Ease::InOutQuad, 1.0f - k), 1.0f,
                    1e-6f);
    }
}

TEST(Ease, NamesOfTheNamedTweens) {
    // Lower case and camel case spellings are both found, while an unknown name gives an empty
    // result and not a default ease.
    EXPECT_EQ(EaseFromName("easeinoutquad"), Ease::InOutQuad);
    EXPECT_EQ(EaseFromName("easeOutQuad"), Ease::OutQuad);
    EXPECT_EQ(EaseFromName("linear"), Ease::Linear);
    EXPECT_FALSE(EaseFromName("easeInOutBounce").has_value());
}

}  // namespace
}  // namespace ease_test
}  // namespace engine
