// The game scene played through the driver, as a player would: buttons pressed, frames stepped,
// then what stands, sounded and was saved.
#include <gtest/gtest.h>

#include "driver/Driver.h"
#include "scenarios/BoardInvariants.h"
#include "scenarios/DriverScenario.h"

namespace game_flow_test {
namespace {

using nlohmann::json;

// Each test gets a fixture of its own, and so its own driver on the repository's content.
class GameFlowScenario : public DriverScenario {
  protected:
};

// The state is read straight after the open, with no step or settle between, so the open has to
// answer with the entry already over and the board in play.
TEST_F(GameFlowScenario, FirstLevel_DrawsItsTracksOnAndOpensForPlay) {
    Do({{"cmd", "open"}, {"world", 0}, {"level", 0}});
    json state = Do({{"cmd", "state"}});
    EXPECT_EQ(state["board_state"], "play");
    EXPECT_EQ(state["pieces"].size(), 1u);
    EXPECT_EQ(state["goal"]["waypoint"]["track"], 0);
    // Two straights: clips of the straights' range, the second 0.2 s later.
    std::vector<float> delays;
    json sounds = Do({{"cmd", "sounds"}});
    for (const json& s : sounds["sounds"]) {
        std::string clip = s["clip"];
        // The prefix is 13 characters long, so "drawOnSounds_3" leaves "3" for the range check;
        // other clips played during the entry are skipped.
        if (clip.rfind("drawOnSounds_", 0) != 0) continue;
        EXPECT_LE(std::stoi(clip.substr(13)), 5) << clip;
        delays.push_back(s["delay"].get<float>());
    }
    // Stops here on any other count, because the next line indexes both delays.
    ASSERT_EQ(delays.size(), 2u);
    EXPECT_NEAR(delays[1] - delays[0], 0.2f, 1e-4f);
    json store = Do({{"cmd", "store"}});
    EXPECT_EQ(store["save"]["CurrentLevel"], 0);
    EXPECT_EQ(store["save"]["Sound"], true);
}

TEST_F(GameFlowScenario, NextAndPrevious_StepThroughTheWorldAndSaveThePosition) {
    Do({{"cmd", "open"}, {"world", 0}, {"level", 4}});
    Do({{"cmd", "press"}, {"button", "next"}});
    Do({{"cmd", "settle"}});
    EXPECT_EQ(board_invariants::SettledFault(driver), "");
    json state = Do({{"cmd", "state"}});
    EXPECT_EQ(state["level"], 5);
    EXPECT_EQ(state["board_state"], "play");
    json store = Do({{"cmd", "store"}});
    EXPECT_EQ(store["save"]["CurrentLevel"], 5);
    // The position is kept both in the save and in the prefs, and a step has to update the two
    // together.
    EXPECT_EQ(store["prefs"]["Current Level"], 5);
    Do({{"cmd", "press"}, {"button", "previous"}});
    Do({{"cmd", "settle"}});
    EXPECT_EQ(Do({{"cmd", "state"}})["level"], 4);
}

TEST_F(GameFlowScenario, ResetTwice_ReloadsOnce) {
    Do({{"cmd", "open"}, {"world", 0}, {"level", 2}});
    Do({{"cmd", "press"}, {"button", "reset"}});
    EXPECT_EQ(Do({{"cmd", "state"}})["board_state"], "pause");
    // The second press comes 30 frames into the reload begun by the first, so it must neither
    // restart that level begin nor queue another.
    Do({{"cmd", "step"}, {"frames", 30}});
    Do({{"cmd", "press"}, {"button", "reset"}});
    json settled = Do({{"cmd", "settle"}});
    // One level begin of 1 s wait, 1.5 s + 0.1 s per track of draw-on, from the first press.
    EXPECT_LT(settled["frames"].get<int>(), 200);
    EXPECT_EQ(Do({{"cmd", "state"}})["level"], 2);
    EXPECT_EQ(board_invariants::SettledFault(driver), "");
}

TEST_F(GameFlowScenario, InlineLevel_IsPlayedAsTheOnlyLevel) {
    // One straight from (0, 0) to (0, 2) with the ring and the goal at its ends; pieces and groups
    // are left out, so a level has to load without those lists.
    json level = {
        {"levelName", "Tiny"},
        {"ringLoc", {0, 0, 0}},
        {"goalLoc", {0, 2, -1}},
        {"splineInfoList", {{{"knots", {{{"position", {0, 0, 0}}}, {{"position", {0, 2, 0}}}}}}}}};
    Do({{"cmd", "level"}, {"level", level}});
    json state = Do({{"cmd", "state"}});
    // The camera's y of 1 is the middle of the track's span from 0 to 2.
    EXPECT_EQ(state["camera"]["pos"], json({0.0, 1.0, -10.0}));
    // A track two units long has a waypoint at each whole unit: y = 0, 1 and 2.
    EXPECT_EQ(Do({{"cmd", "waypoints"}})["waypoints"].size(), 3u);
    // Sent through Execute because Do would fail the test on a refusal, and here the refusal is
    // what is expected.
    json bad = driver.Execute({{"cmd", "level"}, {"level", {{"ringLoc", "x"}}}});
    EXPECT_FALSE(bad["ok"].get<bool>());
    EXPECT_FALSE(driver.Execute({{"cmd", "swipe"}})["ok"].get<bool>());
}

}  // namespace
}  // namespace game_flow_test
