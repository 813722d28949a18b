/*
 * Checks the spacing lookup for each pairing of curve type and size, with the warning it logs when
 * an entry is missing, and the shapes of the twelve curve templates. Each template row holds a
 * build function, the expected turn of each knot and the expected control points. The
 * parameterised test runs once per row: it builds the knots, checks their rotations, then has
 * ControlPoints bring the tangents into board coordinates for comparison. Checking both matters,
 * since a wrong rotation could be hidden by tangents that are wrong in the opposite way.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "track/CurveSpacingLibrary.h"

namespace curve_spacing_library_test {
namespace {

using Knots = std::vector<engine::BezierKnot>;

TEST(CurveSpacing, TableValuesAndTheFallbackForMissingFamilies) {
    struct Case {
        SplineType type;
        CurveSize size;
        float spacing;
        const char* warning;  // null when the family has an entry
    };
    // Straight-Small has an entry of 1.0 and Straight-Big falls back to 1.0, so only the warning
    // tells a real entry from the fallback.
    const Case cases[] = {
        {SplineType::RightAngle, CurveSize::Small, 1.54f, nullptr},
        {SplineType::RightAngle, CurveSize::Big, 1.06f, nullptr},
        {SplineType::UTurn, CurveSize::Small, 1.27f, nullptr},
        {SplineType::UTurn, CurveSize::Big, 1.05f, nullptr},
        {SplineType::Straight, CurveSize::Small, 1.0f, nullptr},
        {SplineType::Straight, CurveSize::Big, 1.0f, "Missing spacing config for Straight-Big"},
        {SplineType::DoubleUTurn, CurveSize::Small, 1.0f,
         "Missing spacing config for DoubleUTurn-Small"},
        {SplineType::DoubleUTurn, CurveSize::Big, 1.0f,
         "Missing spacing config for DoubleUTurn-Big"},
    };
    for (const Case& c : cases) {
        // Captures the messages of this row alone, so the counts below start from zero.
        engine::LogCapture log;
        EXPECT_FLOAT_EQ(CurveSpacingLibrary::GetSpacing(c.type, c.size), c.spacing);
        if (c.warning == nullptr) {
            EXPECT_TRUE(log.Lines().empty()) << EnumName(c.type) << "-" << EnumName(c.size);
        } else {
            // Fatal, because the next lines read the first message. Exactly one is expected, so a
            // lookup that warns twice fails as well.
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Warning);
            EXPECT_EQ(log.Lines()[0].text, c.warning);
        }
    }
}

// The Bezier control points of a knot list in board coordinates, segment after segment, each
// shared end point listed once.
std::vector<glm::vec2> ControlPoints(const Knots& knots) {
    // The list must hold at least one knot. A list of n knots gives 3 * (n - 1) + 1 points: 7 for
    // the three knots of a U-turn and 4 for the two of a right angle.
    std::vector<glm::vec2> out{glm::vec2(knots[0].position)};
    for (size_t i = 0; i + 1 < knots.size(); ++i) {
        const engine::BezierKnot& a = knots[i];
        const engine::BezierKnot& b = knots[i + 1];
        // Tangents are stored in the knot's own frame, so they are rotated before the position is
        // added. In NorthUturn the first knot is turned by 90 degrees, and a local tangent of
        // (0.5, 0) becomes the board point (0, 0.5).
        out.emplace_back(a.position + a.rotation * a.tangentOut);
        out.emplace_back(b.position + b.rotation * b.tangentIn);
        out.emplace_back(b.position);
    }
    return out;
}

// One expected curve: degrees has one entry per knot, and controlPoints follows the order that
// ControlPoints returns.
struct Template {
    const char* name;
    Knots (*build)();
    std::vector<float> degrees;
    std::vector<glm::vec2> controlPoints;
};

class CurveTemplateTest : public ::testing::TestWithParam<Template> {};

TEST_P(CurveTemplateTest, KnotsGiveTheShapeOfTheirDirection) {
    const Template& t = GetParam();
    Knots knots = t.build();
    // Fatal on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(knots.size(), t.degrees.size());
    for (size_t i = 0; i < knots.size(); ++i) {
        const engine::BezierKnot& k = knots[i];
        // The points are compared in x and y only, so depth is checked here: positions and
        // tangents must lie exactly in the board plane.
        EXPECT_EQ(k.position.z, 0.0f);
        EXPECT_EQ(k.tangentIn.z, 0.0f);
        EXPECT_EQ(k.tangentOut.z, 0.0f);
        // A turn about z, written as (0, 0, sin(a/2), cos(a/2)) with the angle as given.
        float half = t.degrees[i] * 3.14159265f / 360.0f;
        EXPECT_EQ(k.rotation.x, 0.0f);
        EXPECT_EQ(k.rotation.y, 0.0f);
        // The sign of the quaternion counts. 270 degrees gives z = 0.707, w = -0.707, while -90
        // gives z = -0.707, w = 0.707: the same turn, but not equal here. That is why the table
        // has 270 for SouthUturn and -90 for SouthRightAngle.
        EXPECT_NEAR(k.rotation.z, std::sin(half), 1e-6f) << "knot " << i;
        EXPECT_NEAR(k.rotation.w, std::cos(half), 1e-6f) << "knot " << i;
    }
    std::vector<glm::vec2> points = ControlPoints(knots);
    ASSERT_EQ(points.size(), t.controlPoints.size());
    for (size_t i = 0; i < points.size(); ++i) {
        // Rotating the tangents brings in rounding, so the points get a tolerance.
        EXPECT_NEAR(points[i].x, t.controlPoints[i].x, 1e-5f) << "point " << i;
        EXPECT_NEAR(points[i].y, t.controlPoints[i].y, 1e-5f) << "point " << i;
    }
}

// In the U-turn rows the point at index 3 is the middle knot, and the ends lie 1 unit apart, or 2
// in the Big rows. The closing lambda puts each row's name into its test name, so names must be
// unique and hold only characters valid in a test name.
INSTANTIATE_TEST_SUITE_P(
    AllTwelve, CurveTemplateTest,
    ::testing::Values(
        Template{"NorthUturn",
                 CurveSpacingLibrary::NorthUturn,
                 {90, 90, 90},
                 {{0, 0}, {0, 0.5f}, {0, 1}, {0.5f, 1}, {1, 1}, {1, 0.5f}, {1, 0}}},
        Template{"NorthUturnBig",
                 CurveSpacingLibrary::NorthUturnBig,
                 {90, 90, 90},
                 {{0, 0}, {0, 0.5f}, {0.35f, 1}, {1, 1}, {1.65f, 1}, {2, 0.5f}, {2, 0}}},
        Template{"EastUturn",
                 CurveSpacingLibrary::EastUturn,
                 {0, 180, 0},
                 {{0, 0}, {0.5f, 0}, {1, 0}, {1, 0.5f}, {1, 1}, {0.5f, 1}, {0, 1}}},
        Template{"EastUturnBig",
                 CurveSpacingLibrary::EastUturnBig,
                 {0, 180, 0},
                 {{0, 0}, {0.5f, 0}, {1, 0.35f}, {1, 1}, {1, 1.65f}, {0.5f, 2}, {0, 2}}},
        Template{"SouthUturn",
                 CurveSpacingLibrary::SouthUturn,
                 {270, 90, 270},
                 {{0, 0}, {0, -0.5f}, {0, -1}, {0.5f, -1}, {1, -1}, {1, -0.5f}, {1, 0}}},
        Template{"SouthUturnBig",
                 CurveSpacingLibrary::SouthUturnBig,
                 {270, 90, 270},
                 {{0, 0}, {0, -0.5f}, {0.35f, -1}, {1, -1}, {1.65f, -1}, {2, -0.5f}, {2, 0}}},
        Template{"WestUturn",
                 CurveSpacingLibrary::WestUturn,
                 {180, 180, 180},
                 {{0, 0}, {-0.5f, 0}, {-1, 0}, {-1, 0.5f}, {-1, 1}, {-0.5f, 1}, {0, 1}}},
        Template{"WestUturnBig",
                 CurveSpacingLibrary::WestUturnBig,
                 {180, 180, 180},
                 {{0, 0}, {-0.5f, 0}, {-1, 0.35f}, {-1, 1}, {-1, 1.65f}, {-0.5f, 2}, {0, 2}}},
        Template{"NorthRightAngle",
                 CurveSpacingLibrary::NorthRightAngle,
                 {90, 90},
                 {{0, 0}, {0, 0.5f}, {0.5f, 1}, {1, 1}}},
        Template{"EastRightAngle",
                 CurveSpacingLibrary::EastRightAngle,
                 {0, 0},
                 {{0, 0}, {0.5f, 0}, {1, -0.35f}, {1, -1}}},
        Template{"SouthRightAngle",
                 CurveSpacingLibrary::SouthRightAngle,
                 {-90, -90},
                 {{0, 0}, {0, -0.5f}, {-0.5f, -1}, {-1, -1}}},
        Template{"WestRightAngle",
                 CurveSpacingLibrary::WestRightAngle,
                 {180, 180},
                 {{0, 0}, {-0.5f, 0}, {-1, 0.5f}, {-1, 1}}}),
    [](const ::testing::TestParamInfo<Template>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace curve_spacing_library_test
