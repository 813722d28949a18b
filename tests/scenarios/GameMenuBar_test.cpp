// The game screen's menu bar as a player meets it: the menu button opens it, a press anywhere
// outside it shuts it and brings the button back, a second tap where the button was does not
// reach the theme, it shuts when a level begins, and open it never hides the level's number.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DrawnScenario.h"
#include "DriverScenario.h"
#include "engine/core/Runtime.h"
#include "engine/ui/RectTransform.h"

namespace game_menu_bar_test {
namespace {

using nlohmann::json;

// The centre of a control's [x, y, w, h] (top left origin) as the screen point a finger presses
// (origin bottom left).
glm::vec2 Centre(const json& rect, const json& screen) {
    return {rect[0].get<float>() + 0.5f * rect[2].get<float>(),
            screen[1].get<float>() - (rect[1].get<float>() + 0.5f * rect[3].get<float>())};
}

bool Inside(const json& rect, glm::vec2 screenPoint, const json& screen) {
    const float x = screenPoint.x, y = screen[1].get<float>() - screenPoint.y;
    return x >= rect[0].get<float>() && x <= rect[0].get<float>() + rect[2].get<float>() &&
           y >= rect[1].get<float>() && y <= rect[1].get<float>() + rect[3].get<float>();
}

class GameMenuBar : public DriverScenario {
  protected:
    void Tap(glm::vec2 screen) {
        for (const char* phase : {"down", "up"}) {
            Do({{"cmd", "pointer"}, {"phase", phase}, {"x", screen.x}, {"y", screen.y}});
        }
    }
    std::string Bar() { return State()["menu_bar"].get<std::string>(); }
    bool DarkSaved() { return Do({{"cmd", "store"}})["save"]["DarkMode"].get<bool>(); }
};

TEST_F(GameMenuBar, APressOutsideShutsItAndBringsTheMenuButtonBack_APressInsideKeepsIt) {
    Do({{"cmd", "open"}, {"world", 0}, {"level", 0}});
    json closed = State();
    const json screen = closed["screen"];
    const glm::vec2 menuAt = Centre(closed["controls"]["menu"], screen);
    const glm::vec2 numberAt = Centre(closed["controls"]["home"], screen) * glm::vec2(0.0f, 1.0f) +
                               glm::vec2(0.5f * screen[0].get<float>(), 0.0f);
    struct Outside {
        const char* what;
        glm::vec2 at;
    };
    const Outside outside[] = {
        {"where the menu button was", menuAt},
        {"on the level number", numberAt},
        {"on the empty board", {0.5f * screen[0].get<float>(), 0.3f * screen[1].get<float>()}},
    };
    for (const Outside& o : outside) {
        SCOPED_TRACE(o.what);
        Do({{"cmd", "press"}, {"button", "menu"}});
        json open = State();
        ASSERT_EQ(open["menu_bar"], "open");
        EXPECT_FALSE(open["controls"].contains("menu"));
        for (const char* button : {"sound", "music", "dark"}) {
            EXPECT_TRUE(open["controls"].contains(button)) << button;
            EXPECT_FALSE(Inside(open["controls"][button], menuAt, screen))
                << button << " stands where the menu button was";
        }
        // Between the sound and the music buttons, on the bar itself.
        const glm::vec2 between = 0.5f * (Centre(open["controls"]["sound"], screen) +
                                          Centre(open["controls"]["music"], screen));
        Tap(between);
        EXPECT_EQ(Bar(), "open") << "a press on the bar shut it";
        Tap(o.at);
        json after = State();
        EXPECT_EQ(after["menu_bar"], "closed");
        EXPECT_TRUE(after["controls"].contains("menu"));
        EXPECT_FALSE(after["controls"].contains("dark"));
        EXPECT_FALSE(DarkSaved()) << "the theme flipped";
        EXPECT_EQ(after["level"], 0);
    }
}

TEST_F(GameMenuBar, ItsButtonsActAndKeepItOpen) {
    Do({{"cmd", "open"}, {"world", 0}, {"level", 0}});
    Do({{"cmd", "press"}, {"button", "menu"}});
    Do({{"cmd", "press"}, {"button", "sound"}});
    Do({{"cmd", "press"}, {"button", "dark"}});
    EXPECT_EQ(Bar(), "open");
    json save = Do({{"cmd", "store"}})["save"];
    EXPECT_EQ(save["Sound"], false);
    EXPECT_EQ(save["DarkMode"], true);
}

TEST_F(GameMenuBar, ALevelBeginsWithItShut) {
    Do({{"cmd", "open"}, {"world", 0}, {"level", 0}});
    Do({{"cmd", "swipe"}, {"piece", "ring"}, {"dir", "E"}});
    // Opened while the winning move still runs, before the celebration covers the screen.
    for (auto [phase, y] : {std::pair{"down", 0.0}, {"drag", 0.5}, {"drag", 1.5}, {"up", 1.5}}) {
        Do({{"cmd", "pointer"}, {"phase", phase}, {"x", 2}, {"y", y}, {"space", "world"}});
    }
    Do({{"cmd", "press"}, {"button", "menu"}});
    ASSERT_EQ(Bar(), "open");
    Do({{"cmd", "settle"}});
    json state = State();
    EXPECT_EQ(state["level"], 1);
    EXPECT_EQ(state["menu_bar"], "closed");
    EXPECT_TRUE(state["controls"].contains("menu"));
}

struct Phone {
    int width, height;
};

void PrintTo(const Phone& p, std::ostream* os) {
    *os << p.width << "x" << p.height;
}

// The bar drawn open and shut over levels whose numbers have one and two digits.
class GameMenuBarDrawn : public DrawnScenario, public ::testing::WithParamInterface<Phone> {
  protected:
    GameMenuBarDrawn() : DrawnScenario(GetParam().width, GetParam().height) {}

    // The pixels of the level number's rectangle in a frame drawn now.
    std::vector<uint32_t> NumberPixels(const std::string& name) {
        Do({{"cmd", "step"}, {"frames", 1}});
        engine::PixelImage image;
        EXPECT_TRUE(window->ReadPixels(image));
        engine::WritePng(image, TORVY_BINARY_DIR "/" + name + ".png");
        engine::Object* number = driver.GetRuntime()->FindObject("Level Number");
        EXPECT_NE(number, nullptr);
        auto corners = number->GetComponent<engine::RectTransform>()->WorldCorners();
        std::vector<uint32_t> out;
        for (int y = static_cast<int>(corners[0].y); y < static_cast<int>(corners[2].y); ++y) {
            for (int x = static_cast<int>(corners[0].x); x < static_cast<int>(corners[2].x); ++x) {
                if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
                const size_t at = (static_cast<size_t>(image.height - 1 - y) * image.width + x) * 4;
                out.push_back(image.rgba[at] << 16 | image.rgba[at + 1] << 8 | image.rgba[at + 2]);
            }
        }
        return out;
    }
};

// Regression test: from level 10 on, the open bar covered the level's number.
TEST_P(GameMenuBarDrawn, OpenItLeavesTheLevelNumberAsItWas) {
    struct Level {
        int world, level;
    };
    for (Level l : {Level{0, 0}, Level{1, 4}, Level{5, 5}}) {
        SCOPED_TRACE(std::to_string(l.world * 6 + l.level + 1));
        Do({{"cmd", "open"}, {"world", l.world}, {"level", l.level}});
        std::string error;
        if (window) window.reset();
        if (!DrawOffscreen(error)) GTEST_SKIP() << "no offscreen GL here: " << error;
        const std::string size = std::to_string(width_) + "x" + std::to_string(height_);
        const std::string name = "menu_bar_" + size + "_" + std::to_string(l.world * 6 + l.level);
        std::vector<uint32_t> shut = NumberPixels(name + "_shut");
        Do({{"cmd", "press"}, {"button", "menu"}});
        Do({{"cmd", "step"}, {"frames", 5}});
        std::vector<uint32_t> open = NumberPixels(name + "_open");
        ASSERT_EQ(shut.size(), open.size());
        ASSERT_FALSE(shut.empty());
        size_t differing = 0;
        for (size_t i = 0; i < shut.size(); ++i) differing += shut[i] != open[i];
        EXPECT_EQ(differing, 0u) << "of " << shut.size() << " pixels of the number";
    }
}

INSTANTIATE_TEST_SUITE_P(Phones, GameMenuBarDrawn,
                         ::testing::Values(Phone{540, 960}, Phone{1080, 2340}),
                         [](const ::testing::TestParamInfo<Phone>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace game_menu_bar_test
