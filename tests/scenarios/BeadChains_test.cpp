// Bead chains played through the driver as a player swipes them: levels that start with chains,
// swipes that take a whole chain or refuse it, and chains that join. After every swipe the board
// must be sound (scenarios/BoardInvariants.h).
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/Driver.h"
#include "scenarios/BeadLevels.h"
#include "scenarios/BoardInvariants.h"
#include "scenarios/DriverScenario.h"

namespace bead_chains_test {
namespace {

using nlohmann::json;

using bead_levels::Bead;
using bead_levels::Track;

// A level of straight tracks and beads, with the ring and the goal on a track of their own out
// of the way.
json BeadLevel(const std::vector<std::pair<glm::vec2, glm::vec2>>& tracks,
               const std::vector<glm::vec2>& beads) {
    json trackList = json::array({Track({6, 0}, {6, 2})});
    for (const auto& [from, to] : tracks) trackList.push_back(Track(from, to));
    json pieces = json::array();
    for (glm::vec2 b : beads) pieces.push_back(Bead(b));
    return {{"levelName", "Beads"},
            {"ringLoc", {6, 0, 0}},
            {"goalLoc", {6, 2, -1}},
            {"splineInfoList", trackList},
            {"piecesList", pieces}};
}

class BeadChains : public DriverScenario {
  protected:
    void Load(const json& level) {
        Do({{"cmd", "level"}, {"level", level}});
        EXPECT_EQ(board_invariants::SettledFault(driver), "") << "at the start";
        Do({{"cmd", "sounds"}});
    }

    // Swipes a piece (a compass name or a drag vector), then checks the board at rest; returns
    // the clips that sounded.
    std::vector<std::string> Swipe(int piece, const json& dir) {
        Do({{"cmd", "swipe"}, {"piece", piece}, {"dir", dir}});
        EXPECT_EQ(board_invariants::SettledFault(driver), "") << "after swiping " << dir.dump();
        std::vector<std::string> clips;
        const json sounds = Do({{"cmd", "sounds"}});
        for (const json& s : sounds["sounds"]) {
            clips.push_back(s["clip"].get<std::string>());
        }
        return clips;
    }

    std::vector<glm::vec2> Positions() {
        std::vector<glm::vec2> out;
        const json state = Do({{"cmd", "state"}});
        for (const json& p : state["pieces"]) {
            out.emplace_back(p["pos"][0].get<float>(), p["pos"][1].get<float>());
        }
        return out;
    }

    std::vector<int> ChainSizes() {
        std::vector<int> out;
        const json state = Do({{"cmd", "state"}});
        for (const json& p : state["pieces"]) out.push_back(p["chain"].get<int>());
        return out;
    }

    static bool Sounded(const std::vector<std::string>& clips, const std::string& clip) {
        return std::find(clips.begin(), clips.end(), clip) != clips.end();
    }
};

void ExpectAt(const std::vector<glm::vec2>& got, const std::vector<glm::vec2>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_NEAR(got[k].x, want[k].x, 1e-3f) << "bead " << k;
        EXPECT_NEAR(got[k].y, want[k].y, 1e-3f) << "bead " << k;
    }
}

// Regression: a chain up a column whose bottom bead stands at the track's end, swiped down and
// a little more to the left, found its head at the top by the sideways search; the head then
// stepped down into its own chain, leaving two beads in one cell.
TEST_F(BeadChains, ChainUpAColumnTakesOnlyMovesThatLeaveEveryBeadACellOfItsOwn) {
    const auto column = BeadLevel({{{1, 0}, {1, 4}}}, {{1, 0}, {1, 1}, {1, 2}});
    struct Case {
        const char* name;
        json dir;
        std::vector<glm::vec2> after;
        bool jiggles;
    };
    const std::vector<Case> cases = {
        {"down and more to the left", json::array({-1.0f, -0.7f}), {{1, 0}, {1, 1}, {1, 2}}, true},
        {"down and more to the right", json::array({1.0f, -0.7f}), {{1, 0}, {1, 1}, {1, 2}}, true},
        {"straight down, against the end", "S", {{1, 0}, {1, 1}, {1, 2}}, true},
        {"up along the track", "N", {{1, 2}, {1, 3}, {1, 4}}, false},
        {"up and more to the left", json::array({-1.0f, 0.7f}), {{1, 2}, {1, 3}, {1, 4}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(column);
        ASSERT_EQ(ChainSizes(), (std::vector<int>{3, 3, 3}));
        const std::vector<std::string> clips = Swipe(0, c.dir);
        ExpectAt(Positions(), c.after);
        EXPECT_EQ(Sounded(clips, "ac_stuck"), c.jiggles);
    }
}

// Regression: three beads in an L at level start made two chains that shared the corner bead;
// swiped west, the upper chain then ran two beads into one cell.
TEST_F(BeadChains, BeadsInAnLAtLevelStartMakeOneChainAndALoneBead) {
    const auto ell =
        BeadLevel({{{4, 2}, {2, 2}}, {{3, 4}, {3, 1}}, {{2, 3}, {3, 3}}}, {{3, 2}, {3, 3}, {2, 2}});
    Load(ell);
    EXPECT_EQ(ChainSizes(), (std::vector<int>{2, 2, 0}));

    // The chain lies across the swipe; its lower bead finds the lone bead in its way.
    std::vector<std::string> clips = Swipe(1, "W");
    EXPECT_TRUE(Sounded(clips, "ac_stuck"));
    ExpectAt(Positions(), {{3, 2}, {3, 3}, {2, 2}});

    // The lone bead runs into the corner and joins the chain: one chain of three.
    clips = Swipe(2, "E");
    EXPECT_TRUE(Sounded(clips, "ac_beadsLink"));
    EXPECT_EQ(ChainSizes(), (std::vector<int>{3, 3, 3}));
}

// Regression: a chain moved sideways lies across two parallel tracks with no track between its
// beads; a bead that then ran into it along one of those tracks joined it, and the bead beside
// the joining line was left without its links.
TEST_F(BeadChains, AChainMovedSidewaysAndJoinedAlongOneTrackLinksEveryNeighbour) {
    Load(BeadLevel({{{4, 0}, {4, 3}}, {{5, 0}, {5, 3}}, {{3, 3}, {5, 3}}},
                   {{4, 3}, {5, 3}, {5, 0}}));
    ASSERT_EQ(ChainSizes(), (std::vector<int>{2, 2, 0}));
    Swipe(0, "S");
    ExpectAt(Positions(), {{4, 1}, {5, 1}, {5, 0}});
    const std::vector<std::string> clips = Swipe(2, "N");
    EXPECT_TRUE(Sounded(clips, "ac_beadsLink"));
    EXPECT_EQ(ChainSizes(), (std::vector<int>{3, 3, 3}));
}

}  // namespace
}  // namespace bead_chains_test
