// A piece longer than one cell swiped sideways, played through the driver: it steps only while
// every one of its cells lands on a track, and stops (or jiggles, on its first step) where a
// cell would hang over no track.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/Driver.h"
#include "scenarios/BoardInvariants.h"
#include "scenarios/DriverScenario.h"

namespace multi_cell_moves_test {
namespace {

using nlohmann::json;

json Straight(glm::vec2 from, glm::vec2 to) {
    return {{"knots", {{{"position", {from.x, from.y, 0}}}, {{"position", {to.x, to.y, 0}}}}},
            {"splineType", "Straight"}};
}

// A three-cell upright piece on the column x = 3, rows 0 to 2, with the ring above it. Rows 1
// and 3 run west to x = 1 (row 1 on to x = 0); row 2 has track only where the case lays it.
json Level(const std::vector<json>& row2) {
    json tracks = {Straight({0, 1}, {3, 1}), Straight({0, 1}, {0, 2}), Straight({3, 1}, {4, 1}),
                   Straight({1, 3}, {1, 6}), Straight({3, 0}, {3, 4}), Straight({0, 4}, {1, 4}),
                   Straight({1, 3}, {4, 3})};
    for (const json& t : row2) tracks.push_back(t);
    return {{"levelName", "Multi-cell moves"},
            {"ringLoc", {3, 3, 0}},
            {"goalLoc", {1, 6, -1}},
            {"splineInfoList", tracks},
            {"piecesList",
             {{{"loc", {3, 0, -0.08}},
               {"size", {1, 3}},
               {"pieceType", "normal"},
               {"pieceShape", "square"}}}}};
}

class MultiCellMoves : public DriverScenario {
  protected:
    glm::vec2 Piece() {
        const json p = State()["pieces"][0]["pos"];
        return {p[0].get<float>(), p[1].get<float>()};
    }
};

struct SidewaysCase {
    const char* name;
    std::vector<json> row2;
    float endX;  // where the piece's lowest cell ends, on row 1
};

// Regression: only the occupancy of the middle cell was probed, so a piece whose middle row had
// no track under it stepped on and rested with that cell on nothing.
TEST_F(MultiCellMoves, SidewaysStepsOnlyWhileEveryRowHasTrack) {
    const std::vector<SidewaysCase> cases = {
        // Row 2 has track under x = 2 only: one step, then the middle cell would hang at (1, 2).
        {"gap after one step", {Straight({2, 1}, {2, 2})}, 2.0f},
        // Row 2 bare: the first step is refused and the piece stays.
        {"gap on the first step", {}, 3.0f},
        // Row 2 under x = 2 and x = 1: on to x = 1, where the top corner meets the end of row 3.
        {"track under every row", {Straight({2, 1}, {2, 2}), Straight({0, 2}, {1, 2})}, 1.0f},
    };
    for (const SidewaysCase& c : cases) {
        SCOPED_TRACE(c.name);
        Do({{"cmd", "level"}, {"level", Level(c.row2)}});
        Do({{"cmd", "swipe"}, {"piece", "ring"}, {"dir", "N"}});
        Do({{"cmd", "swipe"}, {"piece", 0}, {"dir", "N"}});
        glm::vec2 at = Piece();
        ASSERT_NEAR(at.x, 3.0f, 1e-3f);
        ASSERT_NEAR(at.y, 1.0f, 1e-3f);
        Do({{"cmd", "swipe"}, {"piece", 0}, {"dir", "W"}});
        EXPECT_EQ(board_invariants::SettledFault(driver), "");
        at = Piece();
        EXPECT_NEAR(at.x, c.endX, 1e-3f);
        EXPECT_NEAR(at.y, 1.0f, 1e-3f);
    }
}

}  // namespace
}  // namespace multi_cell_moves_test
