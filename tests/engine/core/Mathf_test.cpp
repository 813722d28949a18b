/*
 * Pins the numeric edge cases of the Mathf helpers: rounding, tolerance, angle wrapping, clamping,
 * vector lengths and rotations. Tests with several inputs loop over a local table of cases and
 * stream the input into the failure message, so a broken row can be found without a debugger.
 * Results that must be exact use EXPECT_EQ, while those that pass through roots or trigonometry
 * allow a small error. The tests share no state; the rotation tests compare vectors through
 * ExpectNear, turning the axes by the quaternion instead of reading its components.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Mathf.h"

namespace engine {
namespace mathf_test {
namespace {

// Adding 0.5 and flooring would fail here even away from exact halves. 0.49999997f + 0.5f rounds
// to 1.0f in float, and 8388609.0f + 0.5f rounds to 8388610. Values beyond the int range saturate
// at INT_MAX or INT_MIN, and NaN gives 0.
TEST(MathfTest, RoundToInt_RoundsHalvesToEven) {
    struct Case {
        float value;
        int expected;
    };
    const Case cases[] = {
        {0.5f, 0},
        {1.5f, 2},
        {2.5f, 2},
        {3.5f, 4},
        {-0.5f, 0},
        {-1.5f, -2},
        {-2.5f, -2},
        {0.49999997f, 0},
        {0.50000006f, 1},
        {1.4f, 1},
        {1.6f, 2},
        {-1.6f, -2},
        {90.5f, 90},
        {91.5f, 92},
        {359.6f, 360},
        {-0.0f, 0},
        {8388609.0f, 8388609},
        {1e10f, INT_MAX},
        {-1e10f, INT_MIN},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Mathf::RoundToInt(c.value), c.expected) << c.value;
}

// The tolerance grows with the operands: at 1e6 a gap of 0.5 passes and 2.0 fails, while at 1 a
// gap of 1e-5 already fails. Near zero a purely relative tolerance would shrink to nothing, so a
// fixed floor lets 0 match 1e-7 but not 1e-6.
TEST(MathfTest, Approximately_ScalesWithMagnitudeAndHasAFloorNearZero) {
    struct Case {
        float a, b;
        bool expected;
    };
    const Case cases[] = {
        {0.0f, 0.0f, true},         {1.0f, 1.0f + 1e-7f, true}, {1.0f, 1.00001f, false},
        {0.0f, 1e-7f, true},        {0.0f, 1e-6f, false},       {1e6f, 1e6f + 0.5f, true},
        {1e6f, 1e6f + 2.0f, false}, {-1.0f, 1.0f, false},       {-5.0f, -5.0f - 1e-6f, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Swapping the operands must not change the answer, so the tolerance cannot depend on just
        // one of them.
        EXPECT_EQ(Mathf::Approximately(c.b, c.a), c.expected) << c.b << " vs " << c.a;
    }
}

TEST(MathfTest, RepeatAndDeltaAngle_WrapDegrees) {
    struct Case {
        float t, expected;
    };
    // The upper end can be reached through rounding: -1e-8 wraps to 360 - 1e-8, whose nearest
    // float is 360 itself.
    const Case repeats[] = {{370.0f, 10.0f}, {-10.0f, 350.0f}, {360.0f, 0.0f},
                            {0.0f, 0.0f},    {-720.0f, 0.0f},  {-1e-8f, 360.0f}};
    for (const Case& c : repeats) EXPECT_FLOAT_EQ(Mathf::Repeat(c.t, 360.0f), c.expected) << c.t;

    struct Turn {
        float current, target, expected;
    };
    // The result lies in (-180, 180], so a half turn reads +180 whichever way it is asked: 0 to
    // -180 and 180 to 0 both give 180. One degree further, 0 to 181, flips to -179.
    const Turn turns[] = {{350.0f, 10.0f, 20.0f}, {10.0f, 350.0f, -20.0f}, {0.0f, 180.0f, 180.0f},
                          {180.0f, 0.0f, 180.0f}, {0.0f, -180.0f, 180.0f}, {90.0f, -270.0f, 0.0f},
                          {0.0f, 540.0f, 180.0f}, {0.0f, 181.0f, -179.0f}};
    for (const Turn& t : turns) {
        EXPECT_FLOAT_EQ(Mathf::DeltaAngle(t.current, t.target), t.expected)
            << t.current << " -> " << t.target;
    }
}

TEST(MathfTest, ClampLerpMoveTowards_StopAtTheirLimits) {
    EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 2.0f), 2.0f);
    EXPECT_EQ(Mathf::Clamp(-5, 0, 2), 0);
    EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
    EXPECT_EQ(Mathf::Clamp01(-0.5f), 0.0f);
    EXPECT_EQ(Mathf::Clamp01(0.25f), 0.25f);

    EXPECT_EQ(Mathf::Lerp(0.0f, 10.0f, 0.25f), 2.5f);
    // Lerp limits its fraction to 0..1, so -1 and 2 give the two ends instead of extrapolating to
    // -10 and 20.
    EXPECT_EQ(Mathf::Lerp(0.0f, 10.0f, -1.0f), 0.0f);
    EXPECT_EQ(Mathf::Lerp(0.0f, 10.0f, 2.0f), 10.0f);

    EXPECT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_EQ(Mathf::MoveTowards(10.0f, 0.0f, 3.0f), 7.0f);
    // A step longer than the remaining distance lands on the target and does not overshoot to 20.
    EXPECT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 20.0f), 10.0f);
    EXPECT_EQ(Mathf::MoveTowards(5.0f, 5.0f, 1.0f), 5.0f);
}

// The cutoff is on length: a vector of 0.00001 still counts as zero, while one twice as long gets
// full unit length. Callers therefore receive a zero vector, not NaN, when there is no direction.
TEST(MathfTest, Normalize_TreatsTinyVectorsAsNoDirection) {
    EXPECT_EQ(Mathf::Normalize(glm::vec2(0.00001f, 0.0f)), glm::vec2(0.0f));
    EXPECT_EQ(Mathf::Normalize(glm::vec2(0.0f)), glm::vec2(0.0f));
    glm::vec2 small = Mathf::Normalize(glm::vec2(0.00002f, 0.0f));
    EXPECT_FLOAT_EQ(small.x, 1.0f);
    glm::vec2 v = Mathf::Normalize(glm::vec2(3.0f, -4.0f));
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, -0.8f);

    EXPECT_EQ(Mathf::Normalize(glm::vec3(0.0f, 0.00001f, 0.0f)), glm::vec3(0.0f));
    glm::vec3 w = Mathf::Normalize(glm::vec3(0.0f, 0.0f, -2.0f));
    EXPECT_FLOAT_EQ(w.z, -1.0f);
}

TEST(MathfTest, Distance_IsEuclideanInAllAxes) {
    // The differences are 0, 3 and 4, so the z axis must take part to reach 5.
    EXPECT_FLOAT_EQ(Mathf::Distance(glm::vec3(1, 2, 3), glm::vec3(1, 5, 7)), 5.0f);
    EXPECT_FLOAT_EQ(Mathf::Distance(glm::vec2(-1, 0), glm::vec2(2, 4)), 5.0f);
}

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

TEST(MathfTest, LookRotation_PointsForwardAndKeepsUpClose) {
    struct Case {
        glm::vec3 forward, up;
        glm::vec3 x, y, z;  // where the rotation takes the three axes
    };
    // The rows agree with x = up cross forward: for forward +z and up +x that gives (0, -1, 0).
    // Neither input has to be unit length, and a zero forward yields no rotation.
    const Case cases[] = {
        // Knots of a circle at its top, right and bottom: up from the centre, the first axis
        // running clockwise.
        {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {0, -1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        // Up not square to forward: the up axis leans onto the plane square to forward.
        {{0, 0, 2}, {0, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        glm::quat q = Mathf::LookRotation(c.forward, c.up);
        ExpectNear(q * glm::vec3(1, 0, 0), c.x, "x axis");
        ExpectNear(q * glm::vec3(0, 1, 0), c.y, "y axis");
        ExpectNear(q * glm::vec3(0, 0, 1), c.z, "z axis");
    }
}

// With up parallel or opposite to forward their cross product is zero, so the roll about forward
// is undetermined. Just the forward axis and the unit length of the quaternion are checked here.
TEST(MathfTest, LookRotation_UpAlongForwardStillPointsForward) {
    for (glm::vec3 forward : {glm::vec3(0, 1, 0), glm::vec3(0, -3, 0)}) {
        glm::quat q = Mathf::LookRotation(forward, glm::vec3(0, 1, 0));
        ExpectNear(q * glm::vec3(0, 0, 1), glm::normalize(forward), "forward");
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-6f);
    }
}

TEST(MathfTest, ZRotationAndZAngle_TurnPositiveFromXTowardsY) {
    ExpectNear(Mathf::ZRotation(90.0f) * glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), "90 degrees");
    struct Case {
        float degrees, angle;
    };
    const Case cases[] = {{0.0f, 0.0f},     {90.0f, 90.0f},  {-90.0f, 270.0f},
                          {359.5f, 359.5f}, {765.0f, 45.0f}, {180.0f, 180.0f}};
    for (const Case& c : cases) {
        float angle = Mathf::ZAngle(Mathf::ZRotation(c.degrees));
        EXPECT_NEAR(angle, c.angle, 1e-3f) << c.degrees;
        EXPECT_GE(angle, 0.0f);
        EXPECT_LT(angle, 360.0f);
    }
    // A whisker below a full turn either way still reads inside [0, 360).
    float nearlyFull = Mathf::ZAngle(Mathf::ZRotation(-1e-6f));
    EXPECT_GE(nearlyFull, 0.0f);
    // As a float, 360 - 1e-6 rounds to 360, so adding a full turn to a tiny negative angle is not
    // enough to stay below the open end.
    EXPECT_LT(nearlyFull, 360.0f);
}

}  // namespace
}  // namespace mathf_test
}  // namespace engine
