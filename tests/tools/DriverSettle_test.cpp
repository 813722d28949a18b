// The driver's settle returns once nothing runs that a player would wait for, whatever the last
// thing done started: the fades a menu press starts, the wait before the rate-us pop-up, the
// end card and the wrap after the last level, a locked disc's shake and a refused swipe's
// jiggle. After it, the next thing a player does lands as it would on a screen at rest.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Runtime.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "pieces/RotatableSplineGroup.h"
#include "scenarios/DriverScenario.h"
#include "scenarios/GroupScenario.h"

namespace driver_settle_test {
namespace {

using nlohmann::json;

class DriverSettle : public DriverScenario {
  protected:
    int Settle() { return Do({{"cmd", "settle"}})["frames"].get<int>(); }
    // Plays a shipped level's recording and answers its last move.
    json PlayRecording(int world, int level) {
        Do({{"cmd", "open"}, {"world", world}, {"level", level}});
        std::ifstream in(TORVY_SOURCE_DIR "/content/solutions/" + std::to_string(world) + "-" +
                         std::to_string(level) + ".jsonl");
        json last;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty()) last = Do(json::parse(line));
        }
        return last;
    }
};

// Regression test: settle returned at once after a press that starts a fade, and the next
// press met a panel that did not take presses yet.
TEST_F(DriverSettle, MenuPresses_SettleThroughTheFadesTheyStart) {
    Do({{"cmd", "open"}, {"scene", "menu"}});
    Settle();
    Do({{"cmd", "press"}, {"button", "levels"}});
    EXPECT_GT(Settle(), 0) << "the grid's fade";
    Do({{"cmd", "press"}, {"button", "level:0"}});
    EXPECT_GT(Settle(), 0) << "the scene fade";
    json state = State();
    EXPECT_EQ(state["scene"], "Game");
    EXPECT_EQ(state["board_state"], "play");
    EXPECT_TRUE(state["fader"].is_null());
    Do({{"cmd", "press"}, {"button", "home"}});
    EXPECT_GT(Settle(), 0);
    state = State();
    EXPECT_EQ(state["scene"], "Menu");
    EXPECT_TRUE(state["fader"].is_null());
    EXPECT_TRUE(state["controls"].contains("levels")) << "the main panel takes presses again";
}

// Regression test: the winning swipe of 5-0 returned before the rate-us pop-up opened.
TEST_F(DriverSettle, WinningSwipeBeforeTheRateUsQuestion_SettlesOnTheQuestion) {
    json last = PlayRecording(5, 0);
    // The celebration's 0.4 s and the second before the question.
    EXPECT_GE(last["frames"].get<int>(), 84);
    json state = State();
    ASSERT_FALSE(state["popup"].is_null());
    EXPECT_TRUE(state["controls"].contains("popup:rate"));
    EXPECT_TRUE(state["controls"].contains("popup:later"));
    EXPECT_EQ(Settle(), 0) << "the question waits for its answer";
    Do({{"cmd", "press"}, {"button", "popup:later"}});
    Settle();
    state = State();
    EXPECT_EQ(state["world"], 5);
    EXPECT_EQ(state["level"], 1);
    EXPECT_EQ(state["board_state"], "play");
    EXPECT_TRUE(state["popup"].is_null());
}

// Regression test: the winning swipe of the last level returned in the pause before the card.
TEST_F(DriverSettle, WinningSwipeOfTheLastLevel_SettlesThroughTheCardOnTheFirstLevel) {
    json last = PlayRecording(5, 5);
    // The celebration, the card's 5.5 s, the countdown and the first level's begin.
    EXPECT_GE(last["frames"].get<int>(), (0.4 + 5.5 + 1.0 + 1.0) * 60);
    json state = State();
    EXPECT_EQ(state["world"], 0);
    EXPECT_EQ(state["level"], 0);
    EXPECT_EQ(state["board_state"], "play");
    EXPECT_EQ(state["end_card"]["alpha"], 0.0f);
    EXPECT_EQ(Do({{"cmd", "store"}})["save"]["HighestLevelPassed"], 35);
}

// Regression test: settle returned while a locked disc still shook.
TEST_F(DriverSettle, APressOnALockedDisc_SettlesOnceItsShakeEnds) {
    using namespace group_scenario;
    Do({{"cmd", "level"},
        {"level", LevelJson({Track({0, 0}, {1, 0}, "bolted"), Track({-3, 3}, {-1, 3})},
                            json::array(), {Disc({0.5f, 0.5f}, true)}, {-3, 3}, {-1, 3})}});
    RotatableSplineGroup* disc = driver.GetRuntime()->FindObjectOfType<RotatableSplineGroup>();
    ASSERT_NE(disc, nullptr);
    engine::Transform& drawn = disc->animOffset->GetTransform();
    // On the disc's track, where a press reaches a disc whose bolt is not home.
    for (const char* phase : {"down", "up"}) {
        Do({{"cmd", "pointer"}, {"phase", phase}, {"x", 0.5}, {"y", 0.0}, {"space", "world"}});
    }
    Do({{"cmd", "step"}, {"frames", 2}});
    ASSERT_GT(std::abs(glm::angle(drawn.LocalRotation())), 1e-3f) << "the disc did not shake";
    EXPECT_GT(Settle(), 0);
    EXPECT_LT(std::abs(glm::angle(drawn.LocalRotation())), 1e-4f) << "still turned by the shake";
    EXPECT_EQ(State()["board_state"], "play");
}

// Regression test: a refused swipe returned while its piece still jiggled.
TEST_F(DriverSettle, ARefusedSwipe_SettlesOnceItsJiggleEnds) {
    Do({{"cmd", "open"}, {"world", 0}, {"level", 0}});
    Piece& piece = *driver.GetRuntime()->FindObjectOfType<LevelDesigner>()->_currentPieces.at(0);
    // The first level's piece has no track to the south.
    json answer = Do({{"cmd", "swipe"}, {"piece", 0}, {"dir", "S"}});
    EXPECT_GT(answer["frames"].get<int>(), 10);
    EXPECT_FALSE(piece.animator->IsPlaying()) << "still jiggling";
}

}  // namespace
}  // namespace driver_settle_test
