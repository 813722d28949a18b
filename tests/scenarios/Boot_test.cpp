// A launch played through the driver: the boot scene's logos, the hand-over to "Game" through
// the fader, the position the game opens in, and the home button's fade.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "driver/Driver.h"
#include "engine/core/Runtime.h"
#include "engine/store/SaveStore.h"
#include "frontend/SceneFader.h"
#include "scenarios/DriverScenario.h"

namespace boot_test {
namespace {

using nlohmann::json;

// On the content in force.
class BootScenario : public DriverScenario {
  protected:
    BootScenario() : DriverScenario(torvy::drive::DriverOptions{}) {}
    // Opens the boot scene and plays it until the game is in play.
    json Launch() {
        Do({{"cmd", "open"}, {"scene", "boot"}});
        return Do({{"cmd", "settle"}});
    }
};

TEST_F(BootScenario, FirstStart_ShowsTheLogosThenFadesThroughBlackIntoWorldZeroLevelZero) {
    Do({{"cmd", "open"}, {"scene", "boot"}});
    json state = State();
    EXPECT_EQ(state["scene"], "Boot");
    EXPECT_TRUE(state["fader"].is_null());
    // 5.2 s of logos: the scene change starts in the frame after 312.
    Do({{"cmd", "step"}, {"frames", 312}});
    EXPECT_TRUE(State()["fader"].is_null());
    Do({{"cmd", "step"}, {"frames", 1}});
    EXPECT_EQ(State()["fader"]["phase"], "loading");
    // Steps carry on across the scene change: the screen darkens, "Game" comes in under it.
    bool sawHalfBlack = false;
    for (int i = 0; i < 120 && State()["scene"] == "Boot"; ++i) {
        json fader = State()["fader"];
        if (fader.is_object() && fader["phase"] == "out") {
            float alpha = fader["alpha"].get<float>();
            sawHalfBlack = sawHalfBlack || (alpha > 0.2f && alpha < 0.8f);
        }
        Do({{"cmd", "step"}, {"frames", 1}});
    }
    EXPECT_TRUE(sawHalfBlack);
    state = State();
    EXPECT_EQ(state["scene"], "Game");
    ASSERT_TRUE(state["fader"].is_object());
    EXPECT_EQ(state["fader"]["alpha"], 1.0);
    json settled = Do({{"cmd", "settle"}});
    EXPECT_EQ(settled["board_state"], "play");
    state = State();
    EXPECT_TRUE(state["fader"].is_null());
    EXPECT_EQ(state["world"], 0);
    EXPECT_EQ(state["level"], 0);
    json save = Do({{"cmd", "store"}})["save"];
    EXPECT_EQ(save["FirstTimeStartUpComplete"], true);
    EXPECT_EQ(save["HighestLevelPassed"], -1);
    EXPECT_EQ(save["CurrentLevel"], 0);
    EXPECT_EQ(save["ReviewAsked"], false);
}

TEST_F(BootScenario, SavedPosition_OpensThatLevelOrWorldZeroLevelZeroWhenThereIsNone) {
    struct Case {
        std::optional<int> saved;  // none: the marker without "CurrentLevel"
        int world, level;
        const char* warning;  // a fragment of the one warning, or null
    };
    // World 90 never exists: a campaign holds at most a hundred levels.
    const Case cases[] = {{102, 1, 2, nullptr},
                          {9900, 99, 0, nullptr},
                          {9003, 0, 0, "world 90 level 3"},
                          {-7, 0, 0, "level -7"},
                          {std::nullopt, 0, 0, "CurrentLevel"}};
    for (const Case& c : cases) {
        std::string name = c.saved ? std::to_string(*c.saved) : "missing";
        torvy::drive::Driver fresh{{}};
        engine::SaveStore::Save("FirstTimeStartUpComplete", true);
        engine::SaveStore::Save("HighestLevelPassed", 3);
        engine::SaveStore::Save("ReviewAsked", false);
        if (c.saved) engine::SaveStore::Save("CurrentLevel", *c.saved);
        fresh.Execute({{"cmd", "open"}, {"scene", "boot"}});
        json settled = fresh.Execute({{"cmd", "settle"}});
        EXPECT_EQ(settled["board_state"], "play") << name;
        json state = fresh.Execute({{"cmd", "state"}});
        EXPECT_EQ(state["world"], c.world) << name;
        EXPECT_EQ(state["level"], c.level) << name;
        int warnings = 0;
        bool named = false;
        json log = fresh.Execute({{"cmd", "log"}});
        for (const json& line : log["lines"]) {
            if (line["level"] != "warning") continue;
            ++warnings;
            named = named || (c.warning != nullptr &&
                              line["text"].get<std::string>().find(c.warning) != std::string::npos);
        }
        EXPECT_EQ(warnings, c.warning ? 1 : 0) << name;
        if (c.warning) {
            EXPECT_TRUE(named) << name;
        }
    }
}

TEST_F(BootScenario, HomeButton_FadesInTheThemesColourIntoTheMenu) {
    struct Case {
        bool dark;
        glm::vec3 color;  // entry 1 (dark) or 4 (light) of the interface palette
    };
    const Case cases[] = {{false, glm::vec3(0xef, 0xe9, 0xf7) / 255.0f},
                          {true, glm::vec3(0x2b, 0x1f, 0x3d) / 255.0f}};
    for (const Case& c : cases) {
        torvy::drive::Driver fresh{{}};
        engine::SaveStore::Save("DarkMode", c.dark);
        fresh.Execute({{"cmd", "open"}, {"world", 0}, {"level", 1}});
        fresh.Execute({{"cmd", "press"}, {"button", "home"}});
        json fader = fresh.Execute({{"cmd", "state"}})["fader"];
        ASSERT_TRUE(fader.is_object()) << c.dark;
        EXPECT_EQ(fader["phase"], "out");
        SceneFader* overlay = SceneFader::Instance();
        ASSERT_NE(overlay, nullptr);
        EXPECT_NEAR(glm::distance(glm::vec3(overlay->_image->color), c.color), 0.0f, 1e-3f);
        EXPECT_TRUE(fresh.Execute({{"cmd", "settle"}})["ok"].get<bool>());
        json state = fresh.Execute({{"cmd", "state"}});
        EXPECT_EQ(state["scene"], "Menu");
        EXPECT_TRUE(state["fader"].is_null());
    }
}

}  // namespace
}  // namespace boot_test
