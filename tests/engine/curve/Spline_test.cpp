/*
 * Checks the spline's arc-length parameter, length, tangents, nearest-point search and change
 * tracking, then the container that places splines in the world. Expected values come from
 * hand-computed points or from the brute-force Bezier helpers in the fixtures, which serve as an
 * independent reference for the spline's own answers. Edits to a spline must change its version,
 * and its length must follow. The container tests build on this: they move and scale the owning
 * object, and step the runtime to see unannounced edits reported.
 */
#include "engine/curve/Spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/curve/CurveFixtures.h"

namespace spline_test {
namespace {

using namespace curve_fixtures;

// A tolerance of 0 is valid and demands exact equality, as the tests of empty and single-knot
// curves use it.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance,
                const std::string& what = "") {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Zero tangents make the raw Bezier parameter bunch up at both ends (u = 1/3 lies at x 0.78),
// so this pins that t is a fraction of arc length.
TEST(Spline, ParameterIsArcLengthFraction) {
    engine::Spline straight = Straight(3.0f);
    struct Case {
        float t;
        float x;
    } cases[] = {{0.0f, 0.0f}, {1.0f / 3.0f, 1.0f}, {0.5f, 1.5f},  {0.9f, 2.7f},
                 {1.0f, 3.0f}, {1.5f, 3.0f},        {-0.5f, 0.0f}, {NAN, 0.0f}};
    // The curve is 3 long, so t = 1/3 must give x = 1. Parameters outside 0..1 stop at the nearer
    // end, and NaN counts as 0.
    for (const Case& c : cases) {
        ExpectNear(straight.EvaluatePosition(c.t), {c.x, 0, 0}, 1e-5f, "t=" + std::to_string(c.t));
    }
}

TEST(Spline, ShapeLengthsMatchTheBezierRule) {
    struct Case {
        const char* name;
        std::function<engine::Spline()> make;
        float about;
    } cases[] = {
        {"small U-turn", NorthUturn, 2.551f},
        {"small east U-turn", EastUturn, 2.551f},
        {"big U-turn", NorthUturnBig, 3.164f},
        {"right angle", NorthRightAngle, 1.549f},
        {"west right angle", WestRightAngle, 1.549f},
        {"east right angle", EastRightAngle, 1.582f},
        {"straight", [] { return Straight(1.0f); }, 1.0f},
    };
    for (const Case& c : cases) {
        engine::Spline s = c.make();
        double reference = BruteForceLength(s);
        // The two checks guard different things. The reference is computed from the same spline,
        // so it tests the length calculation but would follow a changed fixture; the fixed figure
        // below catches a changed shape. Its wider tolerance covers rounding to three decimals.
        EXPECT_NEAR(s.Length(), reference, 1e-4) << c.name;
        EXPECT_NEAR(s.Length(), c.about, 5e-4) << c.name;
    }
}

TEST(Spline, UTurnApexLiesHalfwayAlong) {
    // The small U-turn is symmetric about its apex, so half its length lands on the apex.
    ExpectNear(NorthUturn().EvaluatePosition(0.5f), {0.5f, 1.0f, 0.0f}, 1e-5f);
    ExpectNear(NorthUturnBig().EvaluatePosition(0.5f), {1.0f, 1.0f, 0.0f}, 1e-5f);
}

TEST(Spline, PointsLieAtTheirArcLength) {
    // Walk a fine polyline through the Bezier rule and compare the point reached after each
    // stretch of arc with the curve's own answer.
    struct Case {
        const char* name;
        engine::Spline spline;
    } cases[] = {
        {"big U-turn", NorthUturnBig()},
        {"east right angle", EastRightAngle()},
        {"closed circle", Circle(1.5f)},
        {"S-bend",
         engine::Spline({Knot({0, 0}, {0, 0}, {0, 0.5f}), Knot({1, 1}, {-0.5f, 0}, {0.5f, 0}),
                         Knot({2, 2}, {0, -0.5f}, {0, 0})})},
    };
    for (const Case& c : cases) {
        const engine::Spline& s = c.spline;
        const int chords = 20000;
        const double total = BruteForceLength(s, chords);
        const int checks = 97;
        // Index of the next checkpoint, which lies at arc length total * next / checks. Checkpoint
        // 0 is met on the first chord with f = 0 and so tests the starting point.
        int next = 0;
        double walked = 0.0;
        int segments = s.SegmentCount();
        // Doubles keep the rounding error of the running sum small; the circle alone adds up 80000
        // chords.
        glm::dvec3 prev = BruteForcePoint(s, 0, 0.0);
        for (int seg = 0; seg < segments && next <= checks; ++seg) {
            // Counting starts at 1 because prev already holds the segment's start, which is the
            // end of the segment before it.
            for (int i = 1; i <= chords && next <= checks; ++i) {
                glm::dvec3 p = BruteForcePoint(s, seg, double(i) / chords);
                double step = glm::length(p - prev);
                while (next <= checks && walked + step >= total * next / checks) {
                    // Places the checkpoint within the chord by linear interpolation. A chord of
                    // zero length would divide by zero, so it uses its start point instead.
                    double f = step > 0 ? (total * next / checks - walked) / step : 0.0;
                    glm::vec3 expected(prev + (p - prev) * f);
                    float t = float(next) / checks;
                    ASSERT_LT(glm::distance(s.EvaluatePosition(t), expected), 2e-5f)
                        << c.name << " t=" << t;
                    ++next;
                }
                // The sum must grow after the checkpoint loop, which needs the length up to the
                // start of this chord.
                walked += step;
                prev = p;
            }
        }
        // The last checkpoint equals the total length, and rounding in the sum may leave the walk
        // a hair short of it, so reaching it is not required.
        EXPECT_GE(next, checks) << c.name;
    }
}

TEST(Spline, TangentHeadsAlongTheCurveEvenWhereSpeedVanishes) {
    struct Case {
        const char* name;
        engine::Spline spline;
        float t;
        glm::vec3 heading;
    } cases[] = {
        {"straight start", Straight(3.0f), 0.0f, {1, 0, 0}},
        {"straight middle", Straight(3.0f), 0.5f, {1, 0, 0}},
        {"straight end", Straight(3.0f), 1.0f, {1, 0, 0}},
        {"north right angle start", NorthRightAngle(), 0.0f, {0, 1, 0}},
        {"north right angle end", NorthRightAngle(), 1.0f, {1, 0, 0}},
        {"U-turn apex", NorthUturn(), 0.5f, {1, 0, 0}},
        {"U-turn end", NorthUturn(), 1.0f, {0, -1, 0}},
        {"east right angle end", EastRightAngle(), 1.0f, {0, -1, 0}},
    };
    // The headings have length 1, so this also requires a normalised tangent. At the middle of the
    // straight the raw derivative is 4.5 long, and at its ends it is zero and gives no direction
    // by itself.
    for (const Case& c : cases) ExpectNear(c.spline.EvaluateTangent(c.t), c.heading, 1e-4f, c.name);
}

TEST(Spline, NearestPointFindsFootAndParameter) {
    struct Case {
        const char* name;
        engine::Spline spline;
        glm::vec3 query;
        glm::vec3 foot;
        float t;
    } cases[] = {
        {"beside a straight", Straight(3.0f), {1.2f, 0.5f, 0}, {1.2f, 0, 0}, 0.4f},
        {"beyond a straight's end", Straight(3.0f), {4, 1, 0}, {3, 0, 0}, 1.0f},
        {"before a straight's start", Straight(3.0f), {-2, 0, 0}, {0, 0, 0}, 0.0f},
        {"above a U-turn's apex", NorthUturn(), {0.5f, 2, 0}, {0.5f, 1, 0}, 0.5f},
        {"on a knot of a right angle", NorthRightAngle(), {1, 1, 0}, {1, 1, 0}, 1.0f},
        {"in front of the board", Straight(3.0f), {2, 0, -1}, {2, 0, 0}, 2.0f / 3.0f},
    };
    for (const Case& c : cases) {
        glm::vec3 foot;
        // A start value outside 0..1 makes the check below fail if the call leaves the parameter
        // unset.
        float t = -1.0f;
        float distance = c.spline.GetNearestPoint(c.query, &foot, &t);
        ExpectNear(foot, c.foot, 1e-4f, c.name);
        EXPECT_NEAR(t, c.t, 1e-4f) << c.name;
        // The distance is measured in all three axes: the query one unit in front of the board
        // gives 1, though its x and y lie on the curve.
        EXPECT_NEAR(distance, glm::distance(c.query, c.foot), 1e-4f) << c.name;
    }
}

TEST(Spline, NearestPointRecoversParameterOfPointsOffTheCurve) {
    // Step off the curve along its normal by less than the radius of curvature; the nearest
    // point is then the one we started from.
    engine::Spline s = NorthUturnBig();
    for (float t = 0.05f; t < 1.0f; t += 0.1f) {
        glm::vec3 p = s.EvaluatePosition(t);
        glm::vec3 d = s.EvaluateTangent(t);
        // The tangent rotated by a quarter turn. It has unit length, so the query point below sits
        // 0.2 from the point it started from.
        glm::vec3 normal(-d.y, d.x, 0.0f);
        float found = -1.0f;
        // Passing null for the foot is allowed when just the parameter and distance are wanted.
        float distance = s.GetNearestPoint(p + 0.2f * normal, nullptr, &found);
        EXPECT_NEAR(found, t, 1e-4f) << "t=" << t;
        EXPECT_NEAR(distance, 0.2f, 1e-4f) << "t=" << t;
    }
}

TEST(Spline, ClosedCurveAddsTheSegmentBackToTheFirstKnot) {
    engine::Spline circle = Circle(2.0f);
    EXPECT_EQ(circle.SegmentCount(), 4);
    EXPECT_NEAR(circle.Length(), BruteForceLength(circle), 1e-4);
    // Within 0.03% of a true circle.
    EXPECT_NEAR(circle.Length(), 2.0 * M_PI * 2.0, 2.0 * M_PI * 2.0 * 3e-4);
    ExpectNear(circle.EvaluatePosition(0.0f), {0, 2, 0}, 1e-5f, "start");
    ExpectNear(circle.EvaluatePosition(0.25f), {2, 0, 0}, 1e-4f, "quarter");
    ExpectNear(circle.EvaluatePosition(0.75f), {-2, 0, 0}, 1e-4f, "three quarters");
    ExpectNear(circle.EvaluatePosition(1.0f), {0, 2, 0}, 1e-5f, "end meets start");
    ExpectNear(circle.EvaluateTangent(1.0f), circle.EvaluateTangent(0.0f), 1e-4f, "smooth join");

    float closedLength = circle.Length();
    uint64_t before = circle.Version();
    // Opening the curve drops the segment from the last knot back to the first. The four segments
    // are equally long, so three quarters of the length remain, and t = 1 now lands on the last
    // knot at (-2, 0), which was t = 0.75 while closed.
    circle.SetClosed(false);
    EXPECT_NE(circle.Version(), before);
    EXPECT_EQ(circle.SegmentCount(), 3);
    EXPECT_NEAR(circle.Length(), closedLength * 0.75f, 1e-4f);
    ExpectNear(circle.EvaluatePosition(1.0f), {-2, 0, 0}, 1e-5f, "open end");
}

TEST(Spline, EditsChangeLengthAndVersion) {
    engine::Spline s;
    EXPECT_EQ(s.Length(), 0.0f);
    // An empty curve evaluates to the origin, and a curve with a single knot to that knot,
    // whatever the parameter.
    ExpectNear(s.EvaluatePosition(0.5f), {0, 0, 0}, 0.0f, "empty");

    std::vector<uint64_t> versions{s.Version()};
    s.Add(Knot({1, 2}, {0, 0}, {0, 0}));
    versions.push_back(s.Version());
    EXPECT_EQ(s.Length(), 0.0f) << "one knot has no extent";
    ExpectNear(s.EvaluatePosition(0.7f), {1, 2, 0}, 0.0f, "single knot");

    s.Add(Knot({4, 6}, {0, 0}, {0, 0}));
    versions.push_back(s.Version());
    // The knots differ by (3, 4), hence the length 5. Moving the second one to (1, 3) leaves a gap
    // of 1, so a length cached from before the edit would be noticed.
    EXPECT_NEAR(s.Length(), 5.0f, 1e-5f);

    s.SetKnot(1, Knot({1, 3}, {0, 0}, {0, 0}));
    versions.push_back(s.Version());
    EXPECT_NEAR(s.Length(), 1.0f, 1e-5f) << "the table follows an edited knot";

    s.Clear();
    versions.push_back(s.Version());
    EXPECT_EQ(s.Count(), 0);
    EXPECT_EQ(s.Length(), 0.0f);
    for (size_t i = 1; i < versions.size(); ++i) EXPECT_NE(versions[i], versions[i - 1]) << i;

    // Two curves edited alike never share a version, so a swapped-in curve is seen as a change.
    engine::Spline other;
    // Clearing an already empty curve leaves no visible difference, yet its version must still
    // differ from that of the other cleared curve.
    other.Clear();
    EXPECT_NE(other.Version(), s.Version());
}

// The middle segment has zero length, so the total is 1 + 2 = 3. A third of the way is distance 1,
// exactly at the doubled knot, and two thirds is distance 2, halfway along the last segment at (1,
// 1).
TEST(Spline, CoincidentKnotsAddNoLengthAndDoNotTrapTheParameter) {
    engine::Spline s({Knot({0, 0}, {0, 0}, {0, 0}), Knot({1, 0}, {0, 0}, {0, 0}),
                      Knot({1, 0}, {0, 0}, {0, 0}), Knot({1, 2}, {0, 0}, {0, 0})});
    EXPECT_NEAR(s.Length(), 3.0f, 1e-5f);
    ExpectNear(s.EvaluatePosition(1.0f / 3.0f), {1, 0, 0}, 1e-5f, "at the doubled knot");
    ExpectNear(s.EvaluatePosition(2.0f / 3.0f), {1, 1, 0}, 1e-5f, "past it");
}

// The members must stay in this order, since each initialiser uses the one before it. The fixture
// is built anew for each test, so listeners on the holder itself do not carry over.
class SplineContainerTest : public ::testing::Test {
  protected:
    engine::Runtime rt;
    engine::Object& object = rt.CreateObject("track");
    engine::SplineContainer& holder = object.AddComponent<engine::SplineContainer>();
};

TEST_F(SplineContainerTest, EvaluatesThroughTheObjectsTransform) {
    holder.GetSpline() = Straight(3.0f);
    object.GetTransform().SetPosition({2, 3, 0});
    object.GetTransform().SetEulerAngles({0, 0, 90});
    object.GetTransform().SetLocalScale({2, 2, 2});
    ExpectNear(holder.EvaluatePosition(0.0f), {2, 3, 0}, 1e-5f, "start");
    // Halfway is (1.5, 0) locally; the scale makes it (3, 0), the quarter turn (0, 3), and the
    // shift (2, 6). The tangent keeps length 1 despite the scale.
    ExpectNear(holder.EvaluatePosition(0.5f), {2, 6, 0}, 1e-5f, "middle");
    ExpectNear(holder.EvaluateTangent(0.5f), {0, 1, 0}, 1e-5f, "turned tangent");
    EXPECT_NEAR(holder.CalculateLength(), 6.0f, 1e-4f);
}

// No single factor can correct the length under uneven scale. The expected curve has its knots and
// tangents stretched in x instead, for example the end knot from (1, 1) to (2, 1).
TEST_F(SplineContainerTest, WorldLengthFollowsUnevenScale) {
    holder.GetSpline() = NorthRightAngle();
    object.GetTransform().SetLocalScale({2, 1, 1});
    engine::Spline stretched({Knot({0, 0}, {0, 0}, {0, 0.5f}), Knot({2, 1}, {-1, 0}, {0, 0})});
    EXPECT_NEAR(holder.CalculateLength(), stretched.Length(), 1e-4f);
}

TEST_F(SplineContainerTest, ReportsChangesOnceWhetherToldOrNoticed) {
    int local = 0;
    int global = 0;
    holder.onChanged.push_back([&] { ++local; });
    // This list is shared by all containers, so the callback filters by address. It captures
    // locals by reference and therefore has to be removed before the test returns.
    int id = engine::SplineContainer::AddChangedListener([&](engine::SplineContainer& c) {
        if (&c == &holder) ++global;
    });

    holder.NotifyChanged();
    EXPECT_EQ(local, 1);
    EXPECT_EQ(global, 1);
    // NotifyChanged must also mark the current state as reported, or the next update would
    // announce the same change again.
    rt.Step(2);
    EXPECT_EQ(local, 1) << "nothing changed since the last report";

    // An edit made without telling anyone is noticed at the holder's next update, once.
    holder.GetSpline().Add(Knot({0, 0}, {0, 0}, {0, 0}));
    // Several steps after a single edit still give one report, to the holder's own listeners and
    // to the shared ones alike.
    rt.Step(3);
    EXPECT_EQ(local, 2);
    EXPECT_EQ(global, 2);

    // So is a curve added to the list.
    holder.splines.push_back(Straight(1.0f));
    rt.Step(1);
    EXPECT_EQ(local, 3);

    engine::SplineContainer::RemoveChangedListener(id);
    holder.NotifyChanged();
    // The shared count reached 3 with the added curve and stays there, while the holder's own
    // listener still hears this fourth report.
    EXPECT_EQ(global, 3) << "a removed listener hears nothing";
    EXPECT_EQ(local, 4);
}

}  // namespace
}  // namespace spline_test
