// The driver's `controls`: every visible control a press can reach, by the name `press` takes,
// with its rectangle on the screen. A finger's tap at the middle of a listed rectangle does
// what a press by that name does; a control covered, shut away or not taking presses is not
// listed.
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "scenarios/DriverScenario.h"

namespace driver_controls_test {
namespace {

using nlohmann::json;

std::set<std::string> Names(const json& controls) {
    std::set<std::string> names;
    for (const auto& [name, rect] : controls.items()) names.insert(name);
    return names;
}

class DriverControls : public DriverScenario {
  protected:
    // A finger's tap at the middle of the control's rectangle, which is given from the top left.
    void TapAt(const std::string& name) {
        json state = State();
        ASSERT_TRUE(state["controls"].contains(name)) << name << " in " << state["controls"];
        const json& r = state["controls"][name];
        const float x = r[0].get<float>() + 0.5f * r[2].get<float>();
        const float y =
            state["screen"][1].get<float>() - (r[1].get<float>() + 0.5f * r[3].get<float>());
        for (const char* phase : {"down", "up"}) {
            Do({{"cmd", "pointer"}, {"phase", phase}, {"x", x}, {"y", y}});
        }
    }
    json Save() { return Do({{"cmd", "store"}})["save"]; }
    void ExpectOnScreen(const json& controls) {
        const json screen = State()["screen"];
        for (const auto& [name, r] : controls.items()) {
            EXPECT_GE(r[0].get<float>(), 0.0f) << name;
            EXPECT_GE(r[1].get<float>(), 0.0f) << name;
            EXPECT_GT(r[2].get<float>(), 0.0f) << name;
            EXPECT_GT(r[3].get<float>(), 0.0f) << name;
            EXPECT_LE(r[0].get<float>() + r[2].get<float>(), screen[0].get<float>()) << name;
            EXPECT_LE(r[1].get<float>() + r[3].get<float>(), screen[1].get<float>()) << name;
        }
    }
};

TEST_F(DriverControls, GameScreen_ATapOnEachListedRectangleDoesWhatItsNameDoes) {
    Do({{"cmd", "open"}, {"world", 0}, {"level", 1}});
    json controls = State()["controls"];
    EXPECT_EQ(Names(controls),
              (std::set<std::string>{"home", "menu", "next", "previous", "reset"}));
    ExpectOnScreen(controls);

    TapAt("menu");
    controls = State()["controls"];
    EXPECT_EQ(Names(controls), (std::set<std::string>{"dark", "home", "music", "next", "previous",
                                                      "reset", "sound"}));
    ExpectOnScreen(controls);
    TapAt("sound");
    TapAt("music");
    TapAt("dark");
    json save = Save();
    EXPECT_EQ(save["Sound"], false);
    EXPECT_EQ(save["Music"], false);
    EXPECT_EQ(save["DarkMode"], true);
    // The older name of the dark-mode button still presses it.
    Do({{"cmd", "press"}, {"button", "darkmode"}});
    EXPECT_EQ(Save()["DarkMode"], false);

    TapAt("previous");
    Settle();
    EXPECT_EQ(State()["level"], 0);
    TapAt("next");
    Settle();
    EXPECT_EQ(State()["level"], 1);
    TapAt("reset");
    EXPECT_EQ(State()["board_state"], "pause") << "the level did not begin again";
    Settle();
    TapAt("home");
    EXPECT_TRUE(State()["controls"].empty()) << "the fader covers the screen";
    Settle();
    EXPECT_EQ(State()["scene"], "Menu");
}

TEST_F(DriverControls, CoveredOrIdleControls_AreNotListed) {
    Do({{"cmd", "open"}, {"world", 0}, {"level", 0}});
    Do({{"cmd", "press"}, {"button", "reset"}});
    // The level begins again behind its overlay; the step buttons wait for the board.
    EXPECT_FALSE(State()["controls"].contains("next"));
    Settle();
    EXPECT_TRUE(State()["controls"].contains("next"));

    // The rate-us question leaves only its answers within reach.
    Do({{"cmd", "open"}, {"world", 5}, {"level", 0}});
    std::ifstream in(TORVY_SOURCE_DIR "/content/solutions/5-0.jsonl");
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) Do(json::parse(line));
    }
    json controls = State()["controls"];
    EXPECT_EQ(Names(controls), (std::set<std::string>{"popup:later", "popup:rate"}));
    ExpectOnScreen(controls);
    TapAt("popup:later");
    Settle();
    EXPECT_EQ(State()["level"], 1);

    // The bonus level does not step.
    Do({{"cmd", "open"}, {"world", 99}, {"level", 0}});
    EXPECT_EQ(Names(State()["controls"]), (std::set<std::string>{"home", "menu", "reset"}));
}

TEST_F(DriverControls, Menu_ListsWhatThePanelOnShowOffers) {
    Do({{"cmd", "open"}, {"scene", "menu"}});
    Settle();
    json controls = State()["controls"];
    for (const char* name : {"resume", "levels", "settings", "credits", "quit"}) {
        EXPECT_TRUE(controls.contains(name)) << name;
    }
    EXPECT_FALSE(controls.contains("level:0")) << "the grid is not on show";
    ExpectOnScreen(controls);
    TapAt("levels");
    Settle();
    controls = State()["controls"];
    EXPECT_TRUE(controls.contains("level:0"));
    EXPECT_TRUE(controls.contains("exit_levels"));
    EXPECT_FALSE(controls.contains("level:1")) << "a locked level takes no press";
    EXPECT_FALSE(controls.contains("quit")) << "the grid covers the main panel";
    ExpectOnScreen(controls);
    TapAt("level:0");
    Settle();
    json state = State();
    EXPECT_EQ(state["scene"], "Game");
    EXPECT_EQ(state["level"], 0);
}

TEST_F(DriverControls, BootScene_OffersNothingToPress) {
    Do({{"cmd", "open"}, {"scene", "boot"}});
    EXPECT_TRUE(State()["controls"].empty());
}

}  // namespace
}  // namespace driver_controls_test
