// The menu played through the driver: the level grid and its row bars, settings and their saved
// keys, the confirmations and the overlay, the bonus level, the theme, languages and the back
// input, checked by what the player sees (labels, locks, bars, pop-ups) and what is stored.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "driver/Driver.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/store/Preferences.h"
#include "engine/store/SaveStore.h"
#include "frontend/InputHandler.h"
#include "frontend/MenuManager.h"
#include "frontend/UI_Tab.h"
#include "scenarios/DriverScenario.h"
#include "track/ContentLoader.h"

namespace menu_test {
namespace {

using nlohmann::json;

// Builds the smallest playable level: one straight track of length 2 with the ring on its start
// and the goal over its end. n appears only in the name. The json library reads a braced list of
// pairs that begin with a string as an object and other lists as arrays, so the extra braces round
// "knots" make splineInfoList an array holding one track.
json RingLevel(int n) {
    return {
        {"levelName", "L" + std::to_string(n)},
        {"ringLoc", {0, 0, 0}},
        {"goalLoc", {2, 0, -1}},
        {"splineInfoList", {{{"knots", {{{"position", {0, 0, 0}}}, {{"position", {2, 0, 0}}}}}}}}};
}

// The repo's content with worlds of six levels, `levels` in all (the last world partial).
std::string ContentWith(int levels) {
    // One folder per level count, built on first use and reused by later tests and cases. Being
    // static, the map keeps its TempDir objects alive until the process ends, so a driver can
    // still read from a folder after the call that made it has returned.
    static std::map<int, TempDir> folders;
    auto it = folders.find(levels);
    if (it != folders.end()) return it->second.Path().string();
    // try_emplace builds the TempDir inside the map node, so nothing is copied or moved. The
    // reference stays valid because adding to a std::map does not move its nodes.
    const std::filesystem::path& d = folders.try_emplace(levels, "torvy-menu").first->second.Path();
    for (const auto& e : std::filesystem::directory_iterator(TORVY_SOURCE_DIR "/content")) {
        // The repo's own worlds are left out because a generated worlds.json takes that place
        // below.
        if (e.path().filename() == "worlds.json" || e.path().filename() == "solutions") continue;
        std::filesystem::copy(e.path(), d / e.path().filename(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    }
    json worlds = json::array();
    // Steps through the flat level numbers six at a time. For 45 levels n ends at 42, which gives
    // seven full worlds and an eighth holding levels 42 to 44. For 5 there is one world of five.
    for (int n = 0; n < levels; n += 6) {
        json list = json::array();
        for (int l = n; l < std::min(levels, n + 6); ++l) list.push_back(RingLevel(l));
        worlds.push_back({{"levels", list}});
    }
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the caller starts a driver on the folder.
    std::ofstream(d / "worlds.json")
        << json{{"worlds", worlds}, {"bonusWorld", {{"levels", {RingLevel(99)}}}}}.dump();
    return d.string();
}

// A driver of its own for each content set a test puts in force.
class Menu : public ::testing::Test, protected DriverCommands {
  protected:
    // The driver in force. UseContent replaces it, so a runtime, manager or other object got from
    // the previous one must not be used after that call.
    std::unique_ptr<torvy::drive::Driver> driver;
    // Gives the inherited commands the current driver at the time they ask, so Do and State follow
    // a replacement without being told. It needs SetUp to have run, since the pointer is empty
    // until then.
    torvy::drive::Driver& CommandedDriver() override { return *driver; }

    // Kept apart from the driver so that choices add up: UseContent keeps the display set earlier,
    // and UseDisplay keeps the content folder.
    torvy::drive::DriverOptions options;

    void SetUp() override { UseContent(TORVY_SOURCE_DIR "/content"); }
    // Starts afresh with another content folder. Tests that also seed SaveStore do so after this
    // call and before OpenMenu, so that the values are in the new driver's store when the menu
    // reads them.
    void UseContent(const std::string& folder) {
        options.contentDir = folder;
        // One driver at a time: each owns the data folder and the log capture while it lives.
        driver.reset();
        // The old driver has to be gone already: an assignment alone would build the new one first
        // and destroy the old one afterwards, leaving two alive for a moment.
        driver = std::make_unique<torvy::drive::Driver>(options);
    }
    // A display of that size and modes, which the window fills at launch.
    void UseDisplay(engine::Resolution display, std::vector<engine::Resolution> modes) {
        // These options count only when a driver is made, which is why the method ends by making a
        // new one on the same content.
        options.screenWidth = display.width;
        options.screenHeight = display.height;
        options.displayModes = std::move(modes);
        UseContent(options.contentDir);
    }
    // Also serves as a relaunch: values written to the store beforehand are what the newly opened
    // menu starts from.
    void OpenMenu() { Do({{"cmd", "open"}, {"scene", "menu"}}); }
    void Press(const std::string& button) { Do({{"cmd", "press"}, {"button", button}}); }
    void Key(const std::string& key) { Do({{"cmd", "key"}, {"key", key}}); }
    // A copy of the store at this moment, so it must be asked for again after anything that may
    // write. Progress and settings are found here, while the current world and level are found in
    // Prefs.
    json Save() { return Do({{"cmd", "store"}})["save"]; }
    json Prefs() { return Do({{"cmd", "store"}})["prefs"]; }
    // Gives tests direct access to the menu's lists, to set up states the buttons cannot reach.
    // The reference belongs to the open scene and should not be kept across another open.
    MenuManager& Manager() {
        auto* m = driver->GetRuntime()->FindObjectOfType<MenuManager>();
        EXPECT_NE(m, nullptr);
        return *m;
    }
    std::string LogText() {
        std::string all;
        // The answer is held in a named variable because the loop runs over a reference into it.
        // Looping straight over Do(...)["lines"] would leave the range pointing into a temporary
        // already destroyed.
        json answer = Do({{"cmd", "log"}});
        for (const json& line : answer["lines"]) all += line["text"].get<std::string>() + "\n";
        return all;
    }
};

using Bar = std::tuple<std::string, int, int>;

// Turns the reported bars into a set, so that comparisons do not depend on the order in which the
// menu lists them.
std::set<Bar> BarsOf(const json& state) {
    std::set<Bar> bars;
    for (const json& b : state["bars"]) {
        bars.insert({b["kind"].get<std::string>(), b["from"].get<int>(), b["to"].get<int>()});
    }
    return bars;
}

// The bars a grid of n buttons shows with the last unlocked button at flat index u.
struct GridCase {
    int levels;
    // The value stored as "HighestLevelPassed". The last open button is one past it, u = highest +
    // 1, so -1 opens button 0 alone and 99 opens the whole of a 45-level grid.
    int highest;
    // Both ends of a bar are flat button indexes and inclusive, so a bar that starts and ends on
    // the same button has length 0.
    std::set<Bar> bars;
};

// One bar over the whole width of each row from `from` to `to`, both included. A row has seven
// buttons, so row 1 gives the bar 7 to 13.
std::set<Bar> FullRows(int from, int to, const char* kind) {
    std::set<Bar> out;
    for (int r = from; r <= to; ++r) out.insert({kind, 7 * r, 7 * r + 6});
    return out;
}

// The first set is taken by value, so it can be added to and returned without touching the
// caller's.
std::set<Bar> Join(std::set<Bar> a, const std::set<Bar>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

TEST_F(Menu, Grid_LocksAccentsSpritesAndRowBarsFollowTheHighestLevelPassed) {
    const GridCase cases[] = {
        // Nothing passed: a zero-length open bar at button 0, the rest of row 0 locked.
        {45, -1,
         Join(FullRows(1, 5, "locked"),
              {{"unlocked", 0, 0}, {"locked", 0, 6}, {"locked", 42, 44}})},
        // u = 10 splits row 1 at button 10.
        {45, 9,
         Join(Join(FullRows(0, 0, "unlocked"), FullRows(2, 5, "locked")),
              {{"unlocked", 7, 10}, {"locked", 10, 13}, {"locked", 42, 44}})},
        // Unlock-all: every row open, the partial row in one open bar.
        {45, 99, Join(FullRows(0, 5, "unlocked"), {{"unlocked", 42, 44}})},
        // u = 42 = 7R: the partial row starts open at length 0 and is locked after.
        {45, 41, Join(FullRows(0, 5, "unlocked"), {{"unlocked", 42, 42}, {"locked", 42, 44}})},
        // A multiple of 7: no partial-row bar whatever H is.
        {42, 9,
         Join(Join(FullRows(0, 0, "unlocked"), FullRows(2, 5, "locked")),
              {{"unlocked", 7, 10}, {"locked", 10, 13}})},
        {42, 99, FullRows(0, 5, "unlocked")},
        // Fewer than 7 levels: only the partial row's bars.
        {5, -1, {{"unlocked", 0, 0}, {"locked", 0, 4}}},
        {5, 2, {{"unlocked", 0, 3}, {"locked", 3, 4}}},
        {5, 99, {{"unlocked", 0, 4}}},
    };
    // The cases sit on the borders of the bar rules: nothing passed, a split inside a row,
    // everything open, the border on the first button of the partial row, no partial row, and a
    // grid shorter than one row.
    for (const GridCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.levels) + " levels, H = " + std::to_string(c.highest));
        // A new driver for each case keeps the stored progress and the grid of one case out of the
        // next.
        UseContent(ContentWith(c.levels));
        engine::SaveStore::Save("HighestLevelPassed", c.highest);
        OpenMenu();
        json state = State();
        EXPECT_EQ(BarsOf(state), c.bars);
        ASSERT_EQ(state["grid"].size(), static_cast<size_t>(c.levels));
        // The level after the highest one passed is open as well, since it is the one to play
        // next. With 99 stored u is 100, past the last index, so nothing is locked.
        int u = c.highest + 1;
        for (const json& b : state["grid"]) {
            int i = b["index"].get<int>();
            bool locked = i > u;
            EXPECT_EQ(b["locked"].get<bool>(), locked) << i;
            EXPECT_EQ(b["interactable"].get<bool>(), !locked) << i;
            // The buttons numbered 10, 20, 30 and so on have index 9, 19, 29 and take the square
            // sprite.
            EXPECT_EQ(b["sprite"].get<std::string>(), i % 10 == 9 ? "square" : "roundedRect") << i;
            // The generated worlds hold six levels, so button 7 must carry world 1, level 1: 1 * 6
            // + 1 = 7.
            EXPECT_EQ(b["world"].get<int>() * 6 + b["level"].get<int>(), i) << "flat order";
            EXPECT_EQ(b["number"].get<std::string>(), std::to_string(i + 1));
            if (locked) {
                // These are the light theme's colour numbers for a locked button. The dark theme
                // test expects others for the same two parts.
                EXPECT_EQ(b["fill"].get<int>(), 3) << i;
                EXPECT_EQ(b["outer"].get<int>(), 5) << i;
            } else {
                // Accents run 1, 2, 3, 4 and begin again, so button 3 has 4 and button 4 has 1.
                // They are checked on open buttons only, as a locked one is judged by its fill.
                EXPECT_EQ(b["accent"].get<int>(), i % 4 + 1) << i;
                EXPECT_EQ(b["outer"].get<int>(), 1) << i;
            }
        }
        // A bar from 7 to 10 must measure 3 * 140 = 420, and the one from 0 to 0 must measure 0.
        // The tolerance allows half a unit of rounding.
        for (const json& b : state["bars"]) {
            bool open = b["kind"] == "unlocked";
            EXPECT_EQ(b["color"].get<int>(), open ? 1 : 5);
            // Buttons stand 140 apart in a row; a bar spans its buttons exactly.
            EXPECT_NEAR(b["length"].get<float>(),
                        140.0f * static_cast<float>(b["to"].get<int>() - b["from"].get<int>()),
                        0.5f);
        }
    }
}

// Regression: a menu opened with no "HighestLevelPassed" saved locked by one value and drew
// its bars by another.
TEST_F(Menu, Grid_MissingHighestLevelPassed_IsNothingPassedAndIsWritten) {
    // Twelve levels make one full row and a partial one of five, so the bars below show both a
    // split full row and a partial row that is locked throughout.
    UseContent(ContentWith(12));
    OpenMenu();
    json state = State();
    // Opening the menu is enough to write the missing key, and -1 is the value that stands for
    // nothing passed.
    EXPECT_EQ(Save()["HighestLevelPassed"], -1);
    for (const json& b : state["grid"]) {
        EXPECT_EQ(b["locked"].get<bool>(), b["index"].get<int>() > 0);
    }
    EXPECT_EQ(BarsOf(state),
              (std::set<Bar>{{"unlocked", 0, 0}, {"locked", 0, 6}, {"locked", 7, 11}}));
    EXPECT_NE(LogText().find("HighestLevelPassed"), std::string::npos);
}

// Regression: "HighestLevelPassed" = 2147483647 overflowed in the grid (the sanitizer build
// aborted, the plain build showed every level locked). A stored value beyond what the game
// writes reads as the nearest it does write.
TEST_F(Menu, Grid_StoredHighestLevelPassedBeyondWhatTheGameWrites_IsClampedToIt) {
    const struct {
        int stored;
        // Whether the stored value must act as 99, with the whole grid open, or as -1, with button
        // 0 alone open.
        bool allOpen;
    } cases[] = {{2147483647, true}, {595, true}, {-2147483647 - 1, false}, {-7, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        UseContent(ContentWith(45));
        engine::SaveStore::Save("HighestLevelPassed", c.stored);
        OpenMenu();
        json state = State();
        ASSERT_EQ(state["grid"].size(), 45u);
        for (const json& b : state["grid"]) {
            // The expected state comes from the flag and not from stored + 1, which would overflow
            // in the test itself for the largest value.
            bool open = c.allOpen || b["index"].get<int>() == 0;
            EXPECT_EQ(b["locked"].get<bool>(), !open) << b["index"];
            EXPECT_EQ(b["interactable"].get<bool>(), open) << b["index"];
        }
        // The two results are those the 45-level grid gives for 99 and for -1 in the test of the
        // ordinary values.
        EXPECT_EQ(BarsOf(state),
                  c.allOpen ? Join(FullRows(0, 5, "unlocked"), {{"unlocked", 42, 44}})
                            : Join(FullRows(1, 5, "locked"),
                                   {{"unlocked", 0, 0}, {"locked", 0, 6}, {"locked", 42, 44}}));
    }
}

TEST_F(Menu, LevelButton_OpensItsLevelThroughTheFlatOrder_LockedOnesDoNothing) {
    // With 7 passed, button 8 is the last open one, so button 9 is the first that must refuse a
    // press.
    engine::SaveStore::Save("HighestLevelPassed", 7);
    OpenMenu();
    Press("levels");
    Step(5);
    EXPECT_EQ(State()["panel"], "levels");
    Press("level:9");  // locked: u = 8
    Step(5);
    EXPECT_EQ(State()["scene"], "Menu");
    Press("level:7");  // world 1, level 1
    Settle();
    // The chosen position goes through the preferences, where the game finds it. The state read
    // below then proves that the game opened that level and did not merely store it.
    EXPECT_EQ(Prefs()["Current World"], 1);
    EXPECT_EQ(Prefs()["Current Level"], 1);
    json state = State();
    EXPECT_EQ(state["world"], 1);
    EXPECT_EQ(state["level"], 1);
    // value() falls back to an empty string when the state carries no "scene" entry, where a plain
    // lookup would give null.
    EXPECT_NE(state.value("scene", ""), "Menu");
}

// Nothing is seeded here, so the values found in the store are those the menu wrote on opening.
// The window is the default upright display of 1080 × 2340.
TEST_F(Menu, FirstVisit_WritesTheSettingsAndTheTabsShowTheWindowAsItIs) {
    OpenMenu();
    json save = Save();
    EXPECT_EQ(save["Sound"], true);
    EXPECT_EQ(save["FullScreen"], true) << "the window fills the phone's display";
    EXPECT_EQ(save["ScreenRes"], 0);
    EXPECT_EQ(save["DarkMode"], false);
    EXPECT_EQ(save["Language"], 0);
    // The saved size is what marks a choice by the player: it appears after Apply, and a launch
    // uses it to size the window.
    EXPECT_FALSE(save.contains("ScreenWidth")) << "nothing is chosen before Apply";
    EXPECT_FALSE(save.contains("ScreenHeight"));
    json tabs = State()["tabs"];
    EXPECT_EQ(tabs["display"]["option"], 0);
    EXPECT_EQ(tabs["display"]["text"], "Full screen");
    EXPECT_EQ(tabs["resolution"]["options"], json::array({"1080 × 2340"}));
    EXPECT_EQ(tabs["resolution"]["text"], "1080 × 2340");
}

// Regression: the saved mode and resolution were shown over a window that had neither
// ("Windowed, 1920 x 1080" over a full-screen 1080 x 2340 one). Keys written without a choice
// (as the first visit writes them) change neither the window nor what the tabs show.
TEST_F(Menu, SavedSettingsWithoutAChoice_TheTabsShowTheWindowAndTogglesTheSettings) {
    // No ScreenWidth or ScreenHeight is saved with these, which is what makes them settings
    // without a choice.
    engine::SaveStore::Save("FullScreen", false);
    engine::SaveStore::Save("ScreenRes", 2);
    engine::SaveStore::Save("Sound", false);
    engine::SaveStore::Save("DarkMode", true);
    OpenMenu();
    json state = State();
    EXPECT_EQ(state["screen"], json::array({1080, 2340}));
    EXPECT_EQ(state["fullscreen"], true);
    EXPECT_EQ(state["tabs"]["display"]["option"], 0);
    EXPECT_EQ(state["tabs"]["display"]["text"], "Full screen");
    EXPECT_EQ(state["tabs"]["resolution"]["text"], "1080 × 2340");
    // Unlike the two display tabs, the switches do follow the store. The knob stands at the start
    // for off and at the end for on.
    EXPECT_EQ(state["toggles"]["sound"]["on"], false);
    EXPECT_EQ(state["toggles"]["sound"]["knob"], "start");
    EXPECT_EQ(state["toggles"]["darkmode"]["on"], true);
    EXPECT_EQ(state["toggles"]["darkmode"]["knob"], "end");
    EXPECT_EQ(state["background"], 1) << "dark theme applied at start";
}

// The resolutions a desktop display of 1920 x 1080 offers: its modes, and those of them that
// still fit on it turned upright.
const std::vector<engine::Resolution> kDesktopModes = {{1280, 720}, {1024, 768}, {800, 600}};
// The display's own size comes first although it is not among the modes. Of the modes turned
// upright, 1024 × 768 and 800 × 600 fit a height of 1080, but 1280 × 720 would be 1280 high and is
// left out.
const json kDesktopSizes = json::array(
    {"1920 × 1080", "1280 × 720", "1024 × 768", "768 × 1024", "800 × 600", "600 × 800"});

TEST_F(Menu, ResolutionTab_OffersTheWindowsSizeAndTheDisplaysOwnPortraitOnesIncluded) {
    UseDisplay({1920, 1080}, kDesktopModes);
    OpenMenu();
    json tab = State()["tabs"]["resolution"];
    EXPECT_EQ(tab["options"], kDesktopSizes);
    EXPECT_EQ(tab["text"], "1920 × 1080");
    // A window of a size of its own (resized by hand) is offered beside them, as it is.
    Press("settings");
    // The panel gets a few frames to open before its buttons are pressed.
    Step(5);
    Press("display_right");
    Press("apply");
    Step(1);
    // Resized while windowed and without Apply, so the tabs have to pick up a size that was never
    // one of their options.
    Do({{"cmd", "resize"}, {"width", 700}, {"height", 900}});
    json tabs = State()["tabs"];
    EXPECT_EQ(tabs["display"]["text"], "Windowed");
    EXPECT_EQ(tabs["resolution"]["text"], "700 × 900");
    json sizes = kDesktopSizes;
    // The options run from larger to smaller area. 700 × 900 is 630000 pixels, which falls after
    // the two of 786432 and before the two of 480000, hence place 4.
    sizes.insert(sizes.begin() + 4, "700 × 900");
    EXPECT_EQ(tabs["resolution"]["options"], sizes);
}

TEST_F(Menu, ApplyChanges_TheWindowAnswersAndTheTabsShowWhatItBecame) {
    UseDisplay({1920, 1080}, kDesktopModes);
    OpenMenu();
    Press("settings");
    Step(5);
    Press("display_right");
    while (State()["tabs"]["resolution"]["text"] != "800 × 600") Press("resolution_right");
    // Until Apply the tabs hold the pending choice, while the window keeps its old size.
    json tabs = State()["tabs"];
    EXPECT_EQ(tabs["display"]["text"], "Windowed");
    EXPECT_EQ(State()["screen"], json::array({1920, 1080})) << "nothing applied before Apply";
    Press("apply");
    // The window has not answered yet: the tabs show it as it still is.
    json state = State();
    EXPECT_EQ(state["screen"], json::array({1920, 1080}));
    EXPECT_EQ(state["tabs"]["display"]["text"], "Full screen");
    EXPECT_EQ(state["tabs"]["resolution"]["text"], "1920 × 1080");
    // The window's answer arrives with the next frame, and only then do the tabs take on the new
    // mode and size.
    Step(1);
    state = State();
    EXPECT_EQ(state["screen"], json::array({800, 600}));
    EXPECT_EQ(state["fullscreen"], false);
    EXPECT_EQ(state["tabs"]["display"]["text"], "Windowed");
    EXPECT_EQ(state["tabs"]["resolution"]["text"], "800 × 600");
    json save = Save();
    EXPECT_EQ(save["FullScreen"], false);
    // The index of 800 × 600 in the option list, counted from 0.
    EXPECT_EQ(save["ScreenRes"], 4);
    EXPECT_EQ(save["ScreenWidth"], 800);
    EXPECT_EQ(save["ScreenHeight"], 600);

    // And full screen: the window takes the display's size, whatever size the tab showed, and
    // keeps the one chosen for when it leaves full screen.
    Press("display_left");
    Press("apply");
    Step(1);
    state = State();
    EXPECT_EQ(state["screen"], json::array({1920, 1080}));
    EXPECT_EQ(state["fullscreen"], true);
    EXPECT_EQ(state["tabs"]["display"]["text"], "Full screen");
    EXPECT_EQ(state["tabs"]["resolution"]["text"], "1920 × 1080");
    // Full screen changes the window to 1920 × 1080 but must not overwrite the saved 800 × 600.
    save = Save();
    EXPECT_EQ(save["FullScreen"], true);
    EXPECT_EQ(save["ScreenWidth"], 800);
    EXPECT_EQ(save["ScreenHeight"], 600);
}

// Regression: a resolution tab with more options than the list read past the list's end, and an
// empty list was indexed all the same.
TEST_F(Menu, ApplyChanges_AnOptionBeyondTheListIsClamped_AnEmptyListChangesNoResolution) {
    UseDisplay({1920, 1080}, kDesktopModes);
    OpenMenu();
    Press("settings");
    Step(5);
    Press("display_right");
    // Added to the tab's labels but not to the manager's resolutions, so option 6 has no
    // resolution behind it: that list ends at index 5.
    Manager().tab_Resolution->optionsList.push_back("5120 × 2880");
    while (State()["tabs"]["resolution"]["option"] != 6) Press("resolution_right");
    Press("apply");
    Step(1);
    // Option 6 is brought back to 5, the last resolution, and that same index is what gets saved.
    EXPECT_EQ(State()["screen"], json::array({600, 800})) << "the last entry";
    EXPECT_EQ(Save()["ScreenRes"], 5);
    EXPECT_NE(LogText().find("beyond"), std::string::npos);

    // With no resolution left to choose, Apply must skip the size and still carry out the change
    // of mode.
    Manager().resolutionsList.clear();
    Press("display_left");
    Press("apply");
    Step(1);
    json state = State();
    EXPECT_EQ(state["screen"], json::array({1920, 1080})) << "full screen fills the display";
    EXPECT_EQ(state["fullscreen"], true) << "the display mode still applies";
    EXPECT_EQ(Save()["FullScreen"], true);
    EXPECT_NE(LogText().find("No resolutions"), std::string::npos);
}

TEST_F(Menu, ApplyChanges_AWindowLargerThanTheDisplayIsRefusedWithAWarning) {
    UseDisplay({1920, 1080}, kDesktopModes);
    OpenMenu();
    Press("settings");
    Step(5);
    // The size goes into both lists so that the label and the resolution share an index. The
    // refusal then comes from the size itself and not from an option past the end.
    Manager().resolutionsList.push_back({2560, 1440});
    Manager().tab_Resolution->optionsList.push_back("2560 × 1440");
    Press("display_right");
    // The tab starts on its first option, so one step left wraps round to the entry just added.
    Press("resolution_left");
    EXPECT_EQ(State()["tabs"]["resolution"]["text"], "2560 × 1440");
    // Reads off the earlier log lines, so that the warning looked for below is the one Apply
    // gives.
    LogText();
    Press("apply");
    Step(1);
    json state = State();
    EXPECT_EQ(state["screen"], json::array({1920, 1080})) << "the size stays";
    EXPECT_EQ(state["fullscreen"], false) << "the mode applies";
    EXPECT_NE(LogText().find("does not fit"), std::string::npos);
    EXPECT_EQ(Save()["ScreenWidth"], 1920) << "what is kept is what the window has";
    EXPECT_EQ(Save()["ScreenHeight"], 1080);
}

// Each new runtime of the driver is a launch: the window opens as the player chose it.
TEST_F(Menu, Launch_OpensTheWindowThePlayerChose) {
    UseDisplay({1920, 1080}, kDesktopModes);
    OpenMenu();
    Press("settings");
    Step(5);
    Press("display_right");
    while (State()["tabs"]["resolution"]["text"] != "600 × 800") Press("resolution_right");
    Press("apply");
    Step(1);
    // Both scenes are tried because either can be the first to open, and the window has to be set
    // up in both.
    for (const char* scene : {"menu", "game"}) {
        SCOPED_TRACE(scene);
        Do({{"cmd", "open"}, {"scene", scene}});
        json state = State();
        EXPECT_EQ(state["screen"], json::array({600, 800}));
    }
    Do({{"cmd", "open"}, {"scene", "menu"}});
    json state = State();
    EXPECT_EQ(state["fullscreen"], false);
    EXPECT_EQ(state["tabs"]["display"]["text"], "Windowed");
    EXPECT_EQ(state["tabs"]["resolution"]["text"], "600 × 800");

    // A size kept from a larger display shrinks to fit, keeping its shape; one that is not a
    // size at all leaves the window as it starts.
    const struct {
        int width, height;
        bool fullScreen;
        // The window expected after the launch. 3000 × 2000 on a 1920 × 1080 display is limited by
        // its height, 1080 / 2000 = 0.54, which gives 1620 × 1080.
        json screen;
        // Differs from fullScreen where the saved size is unusable: with a width of 0 or 99999 the
        // saved windowed mode is ignored too, and the window stays full screen.
        bool expectFullScreen;
    } cases[] = {{3000, 2000, false, json::array({1620, 1080}), false},
                 {800, 600, true, json::array({1920, 1080}), true},
                 {0, 600, false, json::array({1920, 1080}), true},
                 {99999, 600, false, json::array({1920, 1080}), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // The three keys are written before the open, since the window is set up from them as the
        // new runtime starts.
        engine::SaveStore::Save("ScreenWidth", c.width);
        engine::SaveStore::Save("ScreenHeight", c.height);
        engine::SaveStore::Save("FullScreen", c.fullScreen);
        Do({{"cmd", "open"}, {"scene", "menu"}});
        state = State();
        EXPECT_EQ(state["screen"], c.screen);
        EXPECT_EQ(state["fullscreen"], c.expectFullScreen);
    }
}

TEST_F(Menu, BonusButton_StoresWorld99Level0AndOpensTheGame) {
    OpenMenu();
    // No progress has been stored, so this also shows that the bonus level opens without any level
    // passed.
    Press("bonus");
    Settle();
    EXPECT_EQ(Prefs()["Current World"], 99);
    EXPECT_EQ(Prefs()["Current Level"], 0);
    json state = State();
    EXPECT_NE(state.value("scene", ""), "Menu");
    EXPECT_EQ(state["world"], 99);
    EXPECT_EQ(state["level"], 0);
}

TEST_F(Menu, ResumeButton_OpensTheStoredPosition) {
    OpenMenu();
    // Set after the menu has opened, so the button has to read the position when it is pressed.
    // World 1, level 4 lies beyond the open part of the grid here, which does not hold resuming
    // back.
    engine::Preferences::SetInt("Current World", 1);
    engine::Preferences::SetInt("Current Level", 4);
    Press("resume");
    Settle();
    json state = State();
    EXPECT_EQ(state["world"], 1);
    EXPECT_EQ(state["level"], 4);
}

TEST_F(Menu, UnlockAllAndClearProgress_ThroughTheirConfirmations) {
    UseContent(ContentWith(45));
    engine::SaveStore::Save("HighestLevelPassed", 3);
    // Given values other than 0, here and in the preferences, so that the reset to 0 at the end
    // can be seen.
    engine::SaveStore::Save("CurrentLevel", 103);
    engine::Preferences::SetInt("Current World", 1);
    engine::Preferences::SetInt("Current Level", 3);
    OpenMenu();
    Press("settings");
    Step(5);
    Press("unlock");
    // Gives the pop-up time to slide in before it is read and answered.
    Step(20);
    json state = State();
    ASSERT_EQ(state["popups"].size(), 1u);
    EXPECT_EQ(state["popups"][0]["message"], "Unlock every level?");
    EXPECT_EQ(state["popups"][0]["yes"], "Yes");
    EXPECT_TRUE(state["panels"]["overlay"].get<bool>());
    Press("popup:yes");
    Step(30);
    state = State();
    // Unlock-all stores 99, which is past the last index of this grid and so leaves nothing
    // locked.
    EXPECT_EQ(Save()["HighestLevelPassed"], 99);
    EXPECT_TRUE(state["popups"].empty());
    EXPECT_FALSE(state["panels"]["overlay"].get<bool>());
    for (const json& b : state["grid"]) EXPECT_FALSE(b["locked"].get<bool>());
    EXPECT_EQ(BarsOf(state), Join(FullRows(0, 5, "unlocked"), {{"unlocked", 42, 44}}))
        << "the old bars are gone, the new ones drawn once";

    Press("clear");
    Step(20);
    EXPECT_EQ(State()["popups"][0]["message"], "Clear all progress?");
    Press("popup:no");
    Step(30);
    EXPECT_EQ(Save()["HighestLevelPassed"], 99) << "no keeps everything";
    Press("clear");
    Step(20);
    Press("popup:yes");
    Step(30);
    json save = Save();
    // Clearing goes back to -1 and not to 0, because 0 would mean that the first level had been
    // passed.
    EXPECT_EQ(save["HighestLevelPassed"], -1);
    EXPECT_EQ(save["CurrentLevel"], 0);
    EXPECT_EQ(Prefs()["Current World"], 0);
    EXPECT_EQ(Prefs()["Current Level"], 0);
    // The menu was not opened again, so the locks and bars must have been redrawn in place.
    state = State();
    for (const json& b : state["grid"]) {
        EXPECT_EQ(b["locked"].get<bool>(), b["index"].get<int>() > 0);
    }
    EXPECT_EQ(BarsOf(state), Join(FullRows(1, 5, "locked"),
                                  {{"unlocked", 0, 0}, {"locked", 0, 6}, {"locked", 42, 44}}));
}

TEST_F(Menu, QuitPopUps_StackAnswerOneAtATimeAndTheOverlayDismissesAll) {
    OpenMenu();
    Press("quit");
    EXPECT_EQ(State()["panels"]["overlay"], true);
    // The overlay now covers the quit button; the back input asks once more.
    Key("Escape");
    Step(20);
    json state = State();
    // Stops the test before the second pop-up is read if it is not there. Pop-ups are listed
    // oldest first.
    ASSERT_EQ(state["popups"].size(), 2u);
    EXPECT_EQ(state["popups"][1]["message"], "Quit the game?");
    EXPECT_FLOAT_EQ(state["popups"][1]["y"].get<float>(), 0.0f) << "slid in";
    Press("popup:no");
    Step(30);
    state = State();
    EXPECT_EQ(state["popups"].size(), 1u) << "only the answered one goes";
    // The quit flag is looked at after a "no", after a dismissal and, last of all, after a "yes",
    // which alone may set it.
    EXPECT_FALSE(engine::Application::IsQuitRequested());
    // Regression: the overlay went with the answered pop-up while the other still asked.
    EXPECT_TRUE(state["panels"]["overlay"].get<bool>()) << "a pop-up still asks";
    Press("popup:no");
    Step(30);
    state = State();
    EXPECT_TRUE(state["popups"].empty());
    EXPECT_FALSE(state["panels"]["overlay"].get<bool>()) << "the last answer takes it away";

    Press("quit");
    Key("Escape");
    Key("Escape");
    Step(20);
    // One pop-up from the button and one from each of the two back inputs.
    ASSERT_EQ(State()["popups"].size(), 3u);
    Press("overlay");
    Step(30);
    state = State();
    EXPECT_TRUE(state["popups"].empty());
    EXPECT_FALSE(state["panels"]["overlay"].get<bool>());
    EXPECT_FALSE(engine::Application::IsQuitRequested()) << "dismissing is no answer";

    Press("quit");
    Step(20);
    Press("popup:yes");
    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

TEST_F(Menu, DarkMode_RecoloursBarsGridAndPanelsBothWays) {
    UseContent(ContentWith(45));
    // Puts the border at button 10, so the grid has locked and open buttons and bars of both kinds
    // to recolour.
    engine::SaveStore::Save("HighestLevelPassed", 9);
    OpenMenu();
    Press("settings");
    Step(5);
    Press("darkmode");
    json state = State();
    EXPECT_EQ(Save()["DarkMode"], true);
    EXPECT_EQ(state["background"], 1);
    EXPECT_EQ(state["toggles"]["darkmode"]["on"], true);
    // In the dark theme open and locked bars share one colour, where the light theme tells them
    // apart.
    for (const json& b : state["bars"]) EXPECT_EQ(b["color"], 2) << b.dump();
    for (const json& b : state["grid"]) {
        EXPECT_EQ(b["outer"], 2);
        if (b["locked"].get<bool>()) {
            EXPECT_EQ(b["fill"], 1);
        } else {
            EXPECT_EQ(b["accent"], b["index"].get<int>() % 4 + 1) << "accents stay";
        }
    }
    // Unlock-all redraws the bars in the dark theme too.
    Press("unlock");
    Step(20);
    Press("popup:yes");
    Step(30);
    state = State();
    for (const json& b : state["bars"]) EXPECT_EQ(b["color"], 2) << b.dump();

    // Switching back must restore the light colours on bars that were drawn while the dark theme
    // was on.
    Press("darkmode");
    state = State();
    EXPECT_EQ(state["background"], 4);
    for (const json& b : state["bars"]) EXPECT_EQ(b["color"], b["kind"] == "unlocked" ? 1 : 5);
}

TEST_F(Menu, SoundSwitch_SavesAndClicksOnlyWhenSwitchedOn) {
    OpenMenu();
    Press("settings");
    Step(5);
    // Takes away the sounds played so far, so that the next reading holds only what the switch
    // itself causes.
    Do({{"cmd", "sounds"}});
    Press("sound");
    EXPECT_EQ(Save()["Sound"], false);
    EXPECT_EQ(State()["toggles"]["sound"]["on"], false);
    json sounds = Do({{"cmd", "sounds"}})["sounds"];
    // Sound is already off when the click would play, so switching off is silent. Switching on
    // again is heard.
    for (const json& s : sounds) EXPECT_NE(s["clip"], "ac_Click");
    Press("sound");
    EXPECT_EQ(Save()["Sound"], true);
    sounds = Do({{"cmd", "sounds"}})["sounds"];
    EXPECT_TRUE(std::any_of(sounds.begin(), sounds.end(),
                            [](const json& s) { return s["clip"] == "ac_Click"; }));
    json toggle = State()["toggles"]["sound"];
    // Checked as a range because any of the four accents will do for a switch that is on.
    EXPECT_GE(toggle["accent"].get<int>(), 1);
    EXPECT_LE(toggle["accent"].get<int>(), 4);
}

TEST_F(Menu, Credits_ScrollFromTheTopWhileOpenAndStopWhereTheyAre) {
    OpenMenu();
    Press("credits");
    json credits = State()["credits"];
    EXPECT_TRUE(credits["auto_scroll"].get<bool>());
    Step(60);
    float moved = State()["credits"]["offset"].get<float>();
    Press("exit_credits");
    // Read again after the press and not taken from `moved`, so the check that follows holds even
    // if the press lets the credits move a little.
    float stopped = State()["credits"]["offset"].get<float>();
    Step(60);
    EXPECT_FLOAT_EQ(State()["credits"]["offset"].get<float>(), stopped);
    // Sixty frames must scroll about half a unit each. The reopened credits must be under 1.5,
    // which cannot be mistaken for the place where they stopped.
    EXPECT_GT(moved, 29.0f);
    EXPECT_FALSE(State()["credits"]["auto_scroll"].get<bool>());
    Press("credits");
    EXPECT_LT(State()["credits"]["offset"].get<float>(), 1.5f) << "back to the top";
    json labels = State()["labels"];
    EXPECT_EQ(labels["creditsTeam"]["text"], "The Torvy team");
    EXPECT_NE(labels["creditsLibraries"]["text"].get<std::string>().find("SDL2"),
              std::string::npos);
}

// Every language file as the menu shows it: its strings on the labels, in its font.
TEST_F(Menu, LanguageButton_StepsThroughEveryLanguageWithItsFontAndWraps) {
    // The expected strings are loaded from the same language files, so rewording a translation
    // does not break the test.
    Content content = ContentLoader::LoadContent(TORVY_SOURCE_DIR "/content");
    ASSERT_EQ(content.languages.languages.size(), 11u);
    // Indexed by language number, so it must have as many entries, and in the same order, as the
    // language list checked above.
    const char* fonts[] = {"DejaVu Sans",      "DejaVu Sans",      "DejaVu Sans",
                           "DejaVu Sans",      "DejaVu Sans",      "DejaVu Sans",
                           "DejaVu Sans",      "Noto Sans CJK TC", "Noto Sans CJK SC",
                           "Noto Sans CJK KR", "Noto Sans CJK JP"};
    OpenMenu();
    Press("settings");
    Step(5);
    Press("display_right");  // windowed: a language change keeps the option
    // The menu starts at language 0, so the eleventh press gives 11 % 11 = 0 and checks the wrap
    // back to the first.
    for (int step = 1; step <= 11; ++step) {
        Press("language");
        int index = step % 11;
        SCOPED_TRACE(index);
        const Language& l = content.languages.languages[static_cast<size_t>(index)];
        json state = State();
        EXPECT_EQ(state["language"], index);
        EXPECT_EQ(Save()["Language"], index);
        EXPECT_EQ(state["labels"]["resume"]["text"], l.resume);
        EXPECT_EQ(state["labels"]["options_Menu"]["text"], l.options);
        EXPECT_EQ(state["labels"]["unlock_Button"]["text"], l.unlock);
        EXPECT_EQ(state["labels"]["thanksMomDad"]["text"], l.thanksMomDad);
        EXPECT_EQ(state["labels"]["resume"]["font"], fonts[index]);
        EXPECT_EQ(state["labels"]["creditsTeam"]["font"], fonts[index]);
        EXPECT_EQ(state["tabs"]["display"]["option"], 1);
        EXPECT_EQ(state["tabs"]["display"]["text"], l.windowed);
        EXPECT_EQ(state["tabs"]["display"]["options"], json::array({l.fullscreen, l.windowed}));
        EXPECT_NE(state["language_button"].get<int>(), 0);
    }
}

TEST_F(Menu, SavedLanguage_SetsFontsAndLaterPopUps_OneOutsideTheListReadsAsFirst) {
    // Saved before the menu opens, so the labels must start in that language, and a pop-up made
    // later must take both its text and its font.
    engine::SaveStore::Save("Language", 8);
    OpenMenu();
    Press("quit");
    Step(20);
    json state = State();
    EXPECT_EQ(state["labels"]["quit"]["text"], "退出");
    EXPECT_EQ(state["labels"]["quit"]["font"], "Noto Sans CJK SC");
    EXPECT_EQ(state["popups"][0]["message"], "要退出游戏吗？");
    EXPECT_EQ(state["popups"][0]["font"], "Noto Sans CJK SC");

    // Regression: a saved number past the list left the labels with no record at all.
    UseContent(TORVY_SOURCE_DIR "/content");
    // Past the eleven languages there are. The menu falls back to the first and also corrects the
    // stored number.
    engine::SaveStore::Save("Language", 42);
    OpenMenu();
    state = State();
    EXPECT_EQ(state["language"], 0);
    EXPECT_EQ(Save()["Language"], 0);
    EXPECT_EQ(state["labels"]["resume"]["text"], "Resume");
}

// The back input through its real path, scene by scene.
TEST_F(Menu, BackInput_QuitConfirmationInTheMenuAndHomeFromTheGame) {
    for (const char* key : {"Escape", "Back", "GamepadEast"}) {
        SCOPED_TRACE(key);
        // A new driver for each key, so the count of pop-ups starts from none.
        UseContent(TORVY_SOURCE_DIR "/content");
        OpenMenu();
        Key(key);
        Key(key);
        Step(20);
        json popups = State()["popups"];
        ASSERT_EQ(popups.size(), 2u) << "every back input stacks one more";
        EXPECT_EQ(popups[1]["message"], "Quit the game?");
        EXPECT_TRUE(State()["panels"]["overlay"].get<bool>());

        Do({{"cmd", "open"}, {"world", 0}, {"level", 1}});
        Key(key);
        // From a level the same input asks nothing: it goes home, and the scene change needs time
        // to finish.
        Settle();
        EXPECT_EQ(State()["scene"], "Menu");
    }
}

TEST_F(Menu, BackInput_OneHandlerLivesAcrossScenes_TheSecondDestroysItself) {
    OpenMenu();
    // Kept as a bare pointer to compare identity later: the same object has to survive the change
    // to the game scene and back.
    InputHandler* first = InputHandler::Instance();
    ASSERT_NE(first, nullptr);
    Press("resume");
    Settle();
    auto handlers = driver->GetRuntime()->FindObjectsOfType<InputHandler>(true);
    ASSERT_EQ(handlers.size(), 1u) << "the game scene's own handler went";
    EXPECT_EQ(handlers[0], first);
    Key("Escape");
    Settle();
    EXPECT_EQ(State()["scene"], "Menu");
    EXPECT_EQ(InputHandler::Instance(), first);
    Key("Escape");
    Step(20);
    // A second handler left alive would have heard the same key and stacked a second pop-up.
    EXPECT_EQ(State()["popups"].size(), 1u) << "one handler heard it, once";
}

}  // namespace
}  // namespace menu_test
