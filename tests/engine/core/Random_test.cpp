/*
 * Checks the seeded random source both for hard limits and for the spread of its draws. Random
 * keeps one generator behind static calls, so each test that draws calls Seed first and then sees
 * a fixed sequence, which makes the statistical bounds repeatable. Integer ranges exclude their
 * maximum, whereas float ranges include both ends and accept them in either order. The later tests
 * tie Value to the raw generator output and check that a seed fixes the sequence across mixed
 * kinds of draw.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "engine/core/Random.h"

namespace engine {
namespace random_test {
namespace {

constexpr int kDraws = 20000;

struct IntRangeCase {
    int min;
    int maxExclusive;
};

class RandomIntRangeTest : public ::testing::TestWithParam<IntRangeCase> {};

TEST_P(RandomIntRangeTest, ReachesEveryValueButTheMaximum) {
    const auto [min, maxExclusive] = GetParam();
    Random::Seed(7);
    // Widening to 64 bits keeps the subtraction exact for any pair of ints. Slot 0 stands for min,
    // so in the range -3 to 3 a draw of -3 counts in slot 0 and a draw of 2 in slot 5.
    std::vector<int> seen(static_cast<size_t>(static_cast<int64_t>(maxExclusive) - min), 0);
    for (int i = 0; i < kDraws; ++i) {
        int v = Random::Range(min, maxExclusive);
        // These must be ASSERT checks: a draw outside the range would otherwise index beyond the
        // vector below.
        ASSERT_GE(v, min);
        ASSERT_LT(v, maxExclusive);
        ++seen[static_cast<size_t>(static_cast<int64_t>(v) - min)];
    }
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_GT(seen[i], 0) << "value " << min + int(i);
}

// The rows include a range with a single value, {5, 6}, and ranges touching both ends of int,
// where careless arithmetic on the bounds would overflow.
INSTANTIATE_TEST_SUITE_P(Ranges, RandomIntRangeTest,
                         ::testing::Values(IntRangeCase{0, 2}, IntRangeCase{0, 3},
                                           IntRangeCase{-3, 3}, IntRangeCase{5, 6},
                                           IntRangeCase{INT_MIN, INT_MIN + 4},
                                           IntRangeCase{INT_MAX - 4, INT_MAX}));

TEST(RandomTest, IntRange_IsEvenAcrossItsValues) {
    Random::Seed(11);
    int counts[3] = {0, 0, 0};
    const int draws = 90000;
    for (int i = 0; i < draws; ++i) ++counts[Random::Range(0, 3)];
    // Each value should appear about 30000 times. The allowed 900 is more than six standard
    // deviations (about 141) of a fair draw.
    for (int c : counts) EXPECT_NEAR(c, draws / 3, draws / 100);
}

TEST(RandomTest, IntRange_HugeSpanStaysInside) {
    Random::Seed(3);
    bool negative = false, positive = false;
    for (int i = 0; i < 1000; ++i) {
        // The span is 2^32 - 1, which does not fit in a signed int, so a width computed in plain
        // int would overflow.
        int v = Random::Range(INT_MIN, INT_MAX);
        EXPECT_LT(v, INT_MAX);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

// Reseeding and comparing the next Value shows that the two empty ranges consumed nothing from the
// generator. A reversed integer range counts as empty too and returns its first argument, unlike
// the float overload, which draws between the ends in either order.
TEST(RandomTest, EmptyIntRange_GivesMinimumAndDrawsNothing) {
    Random::Seed(21);
    float expected = Random::Value();
    Random::Seed(21);
    EXPECT_EQ(Random::Range(4, 4), 4);
    EXPECT_EQ(Random::Range(4, -2), 4);
    EXPECT_EQ(Random::Value(), expected);
}

struct FloatRangeCase {
    float min;
    float max;
};

class RandomFloatRangeTest : public ::testing::TestWithParam<FloatRangeCase> {};

TEST_P(RandomFloatRangeTest, StaysBetweenBothEnds) {
    const auto [min, max] = GetParam();
    const float lo = std::min(min, max), hi = std::max(min, max);
    Random::Seed(5);
    // Starting from the opposite ends lets the first draw replace both extremes.
    float least = hi, most = lo;
    for (int i = 0; i < kDraws; ++i) {
        float v = Random::Range(min, max);
        ASSERT_GE(v, lo);
        ASSERT_LE(v, hi);
        least = std::min(least, v);
        most = std::max(most, v);
    }
    // The draws spread over the whole range, not a part of it.
    EXPECT_LT(least - lo, (hi - lo) * 0.01f + 1e-6f);
    // The extra 1e-6 is for the range {2.5, 2.5}: its span is 0, and the strict comparison would
    // otherwise be 0 < 0.
    EXPECT_LT(hi - most, (hi - lo) * 0.01f + 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Ranges, RandomFloatRangeTest,
                         ::testing::Values(FloatRangeCase{0.0f, 1.0f}, FloatRangeCase{-1.0f, 1.0f},
                                           FloatRangeCase{0.96f, 1.04f}, FloatRangeCase{0.0f, 1.8f},
                                           FloatRangeCase{5.0f, -5.0f},
                                           FloatRangeCase{2.5f, 2.5f}));

// Both ends of a float range are reachable: the extreme raw draws map exactly onto them.
TEST(RandomTest, UnitFromBits_MapsExtremeDrawsOntoBothEnds) {
    EXPECT_EQ(Random::UnitFromBits(0u), 0.0f);
    EXPECT_EQ(Random::UnitFromBits(0xFFFFFFFFu), 1.0f);
    EXPECT_NEAR(Random::UnitFromBits(0x80000000u), 0.5f, 1e-6f);
    float previous = 0.0f;
    // The counter is 64 bits wide because a 32-bit one would wrap and never exceed the limit. The
    // stride gives 256 samples across the span, and neighbours may be equal but must not fall.
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 0x01000193ull) {
        float u = Random::UnitFromBits(static_cast<uint32_t>(bits));
        EXPECT_GE(u, previous);
        previous = u;
    }
}

TEST(RandomTest, Value_DrawsFromTheStandardTwister) {
    // The first output of std::mt19937 seeded with 5489 is fixed by the C++ standard library
    // requirements; a change here would change every seeded run of the game.
    Random::Seed(5489u);
    // Exact equality also pins that Value takes one raw output straight after seeding and converts
    // it through UnitFromBits.
    EXPECT_EQ(Random::Value(), Random::UnitFromBits(3499211612u));
}

TEST(RandomTest, Value_StaysInUnitIntervalAndCentres) {
    Random::Seed(9);
    double sum = 0.0;
    for (int i = 0; i < kDraws; ++i) {
        float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sum += v;
    }
    EXPECT_NEAR(sum / kDraws, 0.5, 0.01);
}

TEST(RandomTest, InsideUnitCircle_FillsTheWholeDisc) {
    Random::Seed(13);
    int quadrants[4] = {0, 0, 0, 0};
    int nearRim = 0;
    for (int i = 0; i < kDraws; ++i) {
        glm::vec2 p = Random::InsideUnitCircle();
        float r2 = glm::dot(p, p);
        ASSERT_LE(r2, 1.0f);
        nearRim += r2 > 0.81f;
        // Bit 0 is set for negative x and bit 1 for negative y, so (-, -) lands in slot 3; a zero
        // coordinate counts as positive.
        ++quadrants[(p.x < 0 ? 1 : 0) + (p.y < 0 ? 2 : 0)];
    }
    for (int q : quadrants) EXPECT_NEAR(q, kDraws / 4, kDraws / 40);
    // The ring between radius 0.9 and 1 holds 19% of a uniform disc.
    EXPECT_NEAR(nearRim, kDraws * 0.19, kDraws * 0.02);
}

// Interleaves the kinds of draw so that a change in how many raw values one of them consumes
// shifts what follows. The integers stay below 1000 and are exact as floats, which allows
// comparing whole vectors with ==.
std::vector<float> MixedDraws() {
    std::vector<float> out;
    for (int i = 0; i < 50; ++i) {
        out.push_back(static_cast<float>(Random::Range(0, 1000)));
        out.push_back(Random::Range(-2.0f, 2.0f));
        out.push_back(Random::Value());
        glm::vec2 p = Random::InsideUnitCircle();
        out.push_back(p.x);
        out.push_back(p.y);
    }
    return out;
}

TEST(RandomTest, Seed_FixesTheWholeSequence) {
    Random::Seed(42);
    std::vector<float> first = MixedDraws();
    Random::Seed(42);
    EXPECT_EQ(MixedDraws(), first);
    Random::Seed(43);
    EXPECT_NE(MixedDraws(), first);
}

}  // namespace
}  // namespace random_test
}  // namespace engine
