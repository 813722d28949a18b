// Every press a player can make at every moment of a win, from the winning release on the first
// level to the next level's play: after each, the board shown, the position the game reports
// and the one it saved agree, every control is back within reach, and the next level after it
// is the next one. Played through the driver's real input on the shipped content.
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DrawnScenario.h"
#include "DriverScenario.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/text/Text.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"

namespace win_presses_test {
namespace {

using nlohmann::json;

const json& Worlds() {
    static const json worlds =
        json::parse(std::ifstream(TORVY_SOURCE_DIR "/content/worlds.json"), nullptr, false);
    return worlds;
}

bool Near(const json& pos, const json& loc) {
    return std::abs(pos[0].get<float>() - loc[0].get<float>()) < 1e-3f &&
           std::abs(pos[1].get<float>() - loc[1].get<float>()) < 1e-3f;
}

// The first level's two solution swipes, then its winning swipe as a raw drag: frames are
// counted from its release.
template <typename Run>
void WinFirstLevelByHand(Run&& run) {
    run({{"cmd", "open"}, {"world", 0}, {"level", 0}});
    run({{"cmd", "swipe"}, {"piece", "ring"}, {"dir", "E"}});
    for (auto [phase, y] : {std::pair{"down", 0.0}, {"drag", 0.5}, {"drag", 1.5}, {"up", 1.5}}) {
        run({{"cmd", "pointer"}, {"phase", phase}, {"x", 2}, {"y", y}, {"space", "world"}});
    }
}

class WinPresses : public DriverScenario {
  protected:
    void WinFirstLevelByHand() {
        win_presses_test::WinFirstLevelByHand([this](const json& c) { return Do(c); });
    }
    // A tap on the button as a player makes it, wherever the button stands: an overlay over it
    // takes the tap. The buttons of the menu bar are reached by opening it first; while the
    // bar cannot open, there is nothing of them to tap.
    void Press(const std::string& button) {
        if (button == "back") {
            Do({{"cmd", "key"}, {"key", "Escape"}});
            return;
        }
        const bool inBar = button == "sound" || button == "music" || button == "dark";
        if (inBar && !State()["controls"].contains(button)) {
            Do({{"cmd", "press"}, {"button", "menu"}});
            if (!State()["controls"].contains(button)) return;
        }
        Do({{"cmd", "press"}, {"button", button}});
    }

    // Where the game and what the player sees part ways on the level in play, or "".
    std::string Disagreement() {
        json state = State();
        if (state["scene"] != "Game") return "not in the game: " + state["scene"].dump();
        if (state["board_state"] != "play" || state["win"].get<bool>()) {
            return "the board rests in " + state["board_state"].dump();
        }
        const int world = state["world"].get<int>(), level = state["level"].get<int>();
        json stored = Do({{"cmd", "store"}});
        if (stored["prefs"]["Current World"] != world ||
            stored["prefs"]["Current Level"] != level ||
            stored["save"]["CurrentLevel"] != world * 100 + level) {
            return "stored " + stored.dump() + " for level " + std::to_string(world) + "-" +
                   std::to_string(level);
        }
        const json& record =
            Worlds()["worlds"][static_cast<size_t>(world)]["levels"][static_cast<size_t>(level)];
        if (!Near(state["ring"]["pos"], record["ringLoc"])) return "the ring is not the level's";
        const json& pieces = record["piecesList"];
        if (state["pieces"].size() != pieces.size()) return "the pieces are not the level's";
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (!Near(state["pieces"][i]["pos"], pieces[i]["loc"])) {
                return "piece " + std::to_string(i) + " is not where the level puts it";
            }
        }
        LevelDesigner* ld = driver.GetRuntime()->FindObjectOfType<LevelDesigner>();
        GameManager* gm = driver.GetRuntime()->FindObjectOfType<GameManager>();
        if (ld->_levelText->text != record["levelName"].get<std::string>() ||
            gm->levelNumText->text != std::to_string(world * 6 + level + 1)) {
            return "the screen names " + gm->levelNumText->text + " " + ld->_levelText->text;
        }
        const json& controls = state["controls"];
        for (const char* button : {"reset", "next", "previous", "home"}) {
            if (!controls.contains(button)) return std::string("no press reaches ") + button;
        }
        const bool open = state["menu_bar"] == "open";
        if (open != (controls.contains("dark") && !controls.contains("menu"))) {
            return "the menu bar is " + state["menu_bar"].dump() + " with " + controls.dump();
        }
        return "";
    }
    int Level() { return State()["level"].get<int>(); }
};

struct Moment {
    int frames;  // after the winning release
    bool won;    // the ring has come to rest on the goal: the win is under way
};
// The ring still travels, then lands; the celebration; the countdown to the next level; that
// level's begin behind its overlay, and its entry.
constexpr Moment kMoments[] = {{3, false}, {18, false}, {30, true},
                               {60, true}, {120, true}, {200, true}};
const char* const kPresses[] = {"reset", "next",  "previous", "home", "back",
                                "menu",  "sound", "music",    "dark"};

struct Case {
    std::string press;
    Moment moment;
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const char* press : kPresses) {
        for (const Moment& m : kMoments) cases.push_back({press, m});
    }
    return cases;
}

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.press << " " << c.moment.frames << " frames after the winning release";
}

class WinPressAt : public WinPresses, public ::testing::WithParamInterface<Case> {};

TEST_P(WinPressAt, LeavesBoardPositionAndScreenAgreeingAndTheNextLevelNext) {
    const std::string& press = GetParam().press;
    const Moment& m = GetParam().moment;
    WinFirstLevelByHand();
    Step(m.frames);
    json before = State();
    ASSERT_EQ(before["win"].get<bool>(), m.won);
    // From the celebration on, the new level's overlay covers the screen and takes taps.
    const bool homeReached =
        press == "back" || (press == "home" && before["controls"].contains("home"));
    Press(press);
    Settle();
    json stored = Do({{"cmd", "store"}});
    if (homeReached) {
        // Home in the menu, which resumes the position saved: the won level or the next.
        ASSERT_EQ(State()["scene"], "Menu");
        Do({{"cmd", "press"}, {"button", "resume"}});
        Settle();
        EXPECT_LE(Level(), 1);
    } else if (!m.won && (press == "reset" || press == "previous" || press == "next")) {
        // Pressed before the ring came to rest: the press replaces the level, nothing is won.
        EXPECT_EQ(Level(), press == "next" ? 1 : 0);
        EXPECT_EQ(stored["save"]["HighestLevelPassed"], -1);
    } else {
        // The win's own road: the next level, the win saved.
        EXPECT_EQ(Level(), 1);
        EXPECT_EQ(stored["save"]["HighestLevelPassed"], 0);
    }
    EXPECT_EQ(Disagreement(), "");
    const int played = Level();
    Do({{"cmd", "press"}, {"button", "next"}});
    Settle();
    EXPECT_EQ(Level(), played + 1) << "a level skipped or missed";
    EXPECT_EQ(Disagreement(), "");
}

INSTANTIATE_TEST_SUITE_P(Moments, WinPressAt, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return info.param.press + "_" +
                                    std::to_string(info.param.moment.frames) + "_frames";
                         });

// The screen a player sees after a reset early in a win, drawn at a phone's size.
class WinPressesDrawn : public DrawnScenario {
  protected:
    WinPressesDrawn() : DrawnScenario(540, 960) {}

    // The share of the board's waypoints where the frame shows something other than the level's
    // colour: a track or a piece over the board, not an overlay in the board's colour over all.
    float BoardShowing() {
        Do({{"cmd", "step"}, {"frames", 1}});
        engine::PixelImage image;
        EXPECT_TRUE(window->ReadPixels(image));
        GameManager* gm = driver.GetRuntime()->FindObjectOfType<GameManager>();
        const glm::ivec3 flat(glm::round(glm::vec3(gm->LevelColor()) * 255.0f));
        int shown = 0, all = 0;
        const json waypoints = Do({{"cmd", "waypoints"}})["waypoints"];
        for (const json& w : waypoints) {
            glm::vec3 s = engine::Camera::Main()->WorldToScreenPoint(
                {w["pos"][0].get<float>(), w["pos"][1].get<float>(), 0.0f});
            const int x = static_cast<int>(s.x), y = image.height - 1 - static_cast<int>(s.y);
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
            const size_t at = (static_cast<size_t>(y) * image.width + x) * 4;
            const glm::ivec3 pixel(image.rgba[at], image.rgba[at + 1], image.rgba[at + 2]);
            ++all;
            shown += glm::any(glm::greaterThan(glm::abs(pixel - flat), glm::ivec3(24)));
        }
        return all == 0 ? 0.0f : static_cast<float>(shown) / static_cast<float>(all);
    }
};

// Regression test: a reset 5, 15 or 30 frames after the winning release rebuilt the won level
// while the game stepped on to the next, under an overlay that stayed over the board for good.
TEST_F(WinPressesDrawn, ResetEarlyInAWin_TheBoardShowsTheLevelTheGameReports) {
    for (int frames : {5, 15, 30}) {
        SCOPED_TRACE(std::to_string(frames) + " frames after the release");
        WinFirstLevelByHand([this](const json& c) { return Do(c); });
        // Each open starts a new runtime, which the window draws for from now on.
        std::string error;
        if (window) window.reset();
        if (!DrawOffscreen(error)) GTEST_SKIP() << "no offscreen GL here: " << error;
        Do({{"cmd", "step"}, {"frames", frames}});
        Do({{"cmd", "press"}, {"button", "reset"}});
        Do({{"cmd", "settle"}});
        json state = Do({{"cmd", "state"}});
        EXPECT_EQ(state["board_state"], "play");
        EXPECT_EQ(Do({{"cmd", "store"}})["save"]["CurrentLevel"], state["level"]);
        EXPECT_GT(BoardShowing(), 0.75f) << "level " << state["level"];
        const int level = state["level"].get<int>();
        Do({{"cmd", "press"}, {"button", "next"}});
        Do({{"cmd", "settle"}});
        EXPECT_EQ(Do({{"cmd", "state"}})["level"], level + 1);
        EXPECT_GT(BoardShowing(), 0.75f) << "level " << level + 1;
    }
}

}  // namespace
}  // namespace win_presses_test
