// Stepping between levels with the game screen's buttons while the level-step overlay counts
// down, and the level numbers the screen and the overlay show.
#include <gtest/gtest.h>

#include <string>

#include "driver/Driver.h"
#include "engine/core/Runtime.h"
#include "engine/text/Text.h"
#include "engine/ui/PanelGroup.h"
#include "frontend/CanvasFadeUtility.h"
#include "game/GameManager.h"
#include "scenarios/DriverScenario.h"

namespace level_step_test {
namespace {

using nlohmann::json;

class LevelStepScenario : public DriverScenario {
  protected:
    void Press(const char* button) { Do({{"cmd", "press"}, {"button", button}}); }
    GameManager& Gm() { return *driver.GetRuntime()->FindObjectOfType<GameManager>(); }
    // The number at the top of the game screen.
    std::string ScreenNumber() { return Gm().levelNumText->text; }
    // The number on the level-step overlay, or nothing while the overlay is not showing.
    std::string OverlayNumber() {
        GameManager& gm = Gm();
        if (gm.overlayFadeUtility->_canvasGroup->alpha <= 0.0f) return "";
        return gm.gameNum->text;
    }
};

TEST_F(LevelStepScenario, TwoNextPressesWithinASecond_StepTwiceAndLoadOnceASecondAfterTheSecond) {
    Do({{"cmd", "open"}, {"world", 0}, {"level", 1}});
    Press("next");
    Step(30);
    EXPECT_EQ(OverlayNumber(), "3");
    // Regression: the overlay took this press, so the first step loaded alone.
    Press("next");
    Step(12);
    EXPECT_EQ(OverlayNumber(), "4");
    // Nothing loads until a second after the second press.
    Step(40);
    EXPECT_EQ(State()["board_state"], "play");
    EXPECT_EQ(ScreenNumber(), "2");
    Do({{"cmd", "settle"}});
    json state = State();
    EXPECT_EQ(state["level"], 3);
    EXPECT_EQ(ScreenNumber(), "4");
    EXPECT_EQ(OverlayNumber(), "");
}

TEST_F(LevelStepScenario, ResetDuringAStep_LoadsTheSteppedToLevelAtOnceAndOnlyOnce) {
    Do({{"cmd", "open"}, {"world", 0}, {"level", 2}});
    Press("next");
    Step(20);
    // Regression: the overlay took this press, so the reset never happened.
    Press("reset");
    EXPECT_EQ(State()["board_state"], "pause");
    Do({{"cmd", "settle"}});
    EXPECT_EQ(State()["level"], 3);
    EXPECT_EQ(ScreenNumber(), "4");
    // The step's countdown became the reset's lock-out: it loads nothing when it ends.
    Step(150);
    EXPECT_EQ(State()["board_state"], "play");
}

struct NumberCase {
    int world, level;
    const char* shown;
};

// Regression: the screen showed "1" until a step, whatever level the game opened at.
TEST_F(LevelStepScenario, ScreenNumber_ShowsTheLevelPlayedAtOpenAfterAResetAndAfterAStep) {
    const NumberCase cases[] = {{0, 0, "1"}, {1, 2, "9"}, {0, 5, "6"}, {99, 0, ""}};
    for (const NumberCase& c : cases) {
        Do({{"cmd", "open"}, {"world", c.world}, {"level", c.level}});
        EXPECT_EQ(ScreenNumber(), c.shown) << c.world << "-" << c.level;
        Press("reset");
        Do({{"cmd", "settle"}});
        EXPECT_EQ(ScreenNumber(), c.shown) << c.world << "-" << c.level << " after a reset";
    }
    Do({{"cmd", "open"}, {"world", 1}, {"level", 2}});
    Press("previous");
    Step(20);
    EXPECT_EQ(OverlayNumber(), "8");
    EXPECT_EQ(ScreenNumber(), "9");
    Do({{"cmd", "settle"}});
    EXPECT_EQ(ScreenNumber(), "8");
}

}  // namespace
}  // namespace level_step_test
