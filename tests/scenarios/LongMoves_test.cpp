// Moves that run long, played through the driver: a ring that goes out along a track, round a
// loop and back ends where its way ends, however many steps that takes; only a move that goes
// round for ever is stopped, with a warning.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/Driver.h"
#include "engine/curve/Spline.h"
#include "scenarios/BoardInvariants.h"
#include "scenarios/DriverScenario.h"
#include "scenarios/UnsettledSwipe.h"
#include "track/CurveSpacingLibrary.h"

namespace long_moves_test {
namespace {

using nlohmann::json;

json Vec3(glm::vec3 v) {
    return json::array({v.x, v.y, v.z});
}

json Straight(glm::vec2 from, glm::vec2 to) {
    return {{"knots", {{{"position", {from.x, from.y, 0}}}, {{"position", {to.x, to.y, 0}}}}},
            {"splineType", "Straight"}};
}

// A track through the points, straight between them: a gently bending way that the turn rules
// follow chord by chord.
json Polyline(const std::vector<glm::vec2>& points) {
    json knots = json::array();
    for (glm::vec2 p : points) knots.push_back({{"position", {p.x, p.y, 0}}});
    return {{"knots", knots}, {"splineType", "Straight"}};
}

json UTurn(std::vector<engine::BezierKnot> knots, int turn, glm::vec2 at) {
    json list = json::array();
    for (const engine::BezierKnot& k : knots) {
        list.push_back({{"position", Vec3(k.position + glm::vec3(at, 0))},
                        {"tangentIn", Vec3(k.tangentIn)},
                        {"tangentOut", Vec3(k.tangentOut)},
                        {"rotation", {k.rotation.x, k.rotation.y, k.rotation.z, k.rotation.w}}});
    }
    return {{"knots", list}, {"splineType", "UTurn"}, {"turnDirection", turn}};
}

// A loop hung from (6, 0): out toward the upper side of a circle about (9, 0), clockwise round
// it and back from its lower side, so that a piece running east along the row comes back heading
// west.
std::vector<glm::vec2> LassoOfRadius(float radius) {
    const glm::vec2 start(6, 0), centre(9, 0);
    const float touch = std::acos(radius / glm::distance(start, centre));
    const float pi = 3.14159265f;
    std::vector<glm::vec2> points = {start};
    const int parts = 24;
    for (int k = 0; k <= parts; ++k) {
        float a = (pi - touch) - (2.0f * pi - 2.0f * touch) * static_cast<float>(k) / parts;
        points.push_back(centre + radius * glm::vec2(std::cos(a), std::sin(a)));
    }
    points.push_back(start);
    return points;
}

// The loop whose way is 14 units long: whole units lay a waypoint on its end, back at (6, 0).
std::vector<glm::vec2> Lasso() {
    auto length = [](const std::vector<glm::vec2>& points) {
        float sum = 0.0f;
        for (size_t k = 1; k < points.size(); ++k) sum += glm::distance(points[k - 1], points[k]);
        return sum;
    };
    float lo = 1.0f, hi = 2.9f;
    for (int i = 0; i < 50; ++i) {
        const float mid = 0.5f * (lo + hi);
        (length(LassoOfRadius(mid)) < 14.0f ? lo : hi) = mid;
    }
    return LassoOfRadius(0.5f * (lo + hi));
}

json Level(json tracks, glm::vec2 ring, glm::vec2 goal) {
    return {{"levelName", "Long moves"},
            {"ringLoc", {ring.x, ring.y, 0}},
            {"goalLoc", {goal.x, goal.y, -1}},
            {"splineInfoList", tracks},
            {"piecesList", json::array()}};
}

class LongMoves : public DriverScenario {
  protected:
    bool Warned() {
        const json log = Do({{"cmd", "log"}});
        for (const json& line : log["lines"]) {
            if (line["text"].get<std::string>().find("without meeting a block") !=
                std::string::npos) {
                return true;
            }
        }
        return false;
    }
    glm::vec2 Ring() {
        const json state = Do({{"cmd", "state"}});
        return {state["ring"]["pos"][0].get<float>(), state["ring"]["pos"][1].get<float>()};
    }
};

// Regression: a move was cut short after as many steps as the board has waypoints, so a ring
// that went out, round a loop and back stopped mid-track and the level could not be won.
TEST_F(LongMoves, RingRoundALoopAndBackReachesTheGoalAtTheFarEnd) {
    Do({{"cmd", "level"},
        {"level", Level({Straight({0, 0}, {6, 0}), Polyline(Lasso())}, {1, 0}, {0, 0})}});
    Do({{"cmd", "log"}});
    const json waypoints = Do({{"cmd", "waypoints"}});
    // The one level is the last: a settle would run on through the end card to it again, so
    // the won board is looked at as the win begins. Its log is read before the check takes it.
    const json won = unsettled::Swipe(driver, "ring", "E");
    EXPECT_FALSE(Warned());
    const glm::vec2 at = Ring();
    EXPECT_NEAR(at.x, 0.0f, 1e-3f) << "the ring stopped on the way, "
                                   << waypoints["waypoints"].size() << " waypoints on the board";
    EXPECT_NEAR(at.y, 0.0f, 1e-3f);
    EXPECT_TRUE(won["win"].get<bool>());
    EXPECT_EQ(board_invariants::SettledFault(driver), "");
}

TEST_F(LongMoves, RingRoundAClosedCircuitStopsWithAWarning) {
    // Out along the lower row, up the east U-turn, back along the upper row and down the west
    // U-turn onto the lower row again, heading east as it first did.
    json tracks = {Straight({0, 0}, {6, 0}), UTurn(CurveSpacingLibrary::EastUturn(), 2, {6, 0}),
                   Straight({6, 1}, {2, 1}), UTurn(CurveSpacingLibrary::WestUturn(), 6, {2, 0}),
                   Straight({0, 3}, {1, 3})};
    Do({{"cmd", "level"}, {"level", Level(tracks, {0, 0}, {1, 3})}});
    Do({{"cmd", "log"}});
    Do({{"cmd", "swipe"}, {"piece", "ring"}, {"dir", "E"}});
    EXPECT_TRUE(Warned());
    EXPECT_EQ(board_invariants::SettledFault(driver), "");
    EXPECT_EQ(Do({{"cmd", "state"}})["board_state"], "play");
    // The ring stops on the circuit, where it was when the move came round.
    const glm::vec2 at = Ring();
    EXPECT_TRUE(at.y > -0.1f && at.y < 1.1f && at.x > 1.9f) << at.x << ", " << at.y;
}

}  // namespace
}  // namespace long_moves_test
