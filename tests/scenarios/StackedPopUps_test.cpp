// Two pop-ups stacked in the menu, answered one at a time: the dark overlay behind them stays
// while either still asks, keeps the menu out of reach, and goes with the last answer. Drawn
// offscreen, as a player sees it.
#include <string>

#include <gtest/gtest.h>

#include "DrawnScenario.h"

namespace stacked_pop_ups_test {
namespace {

using nlohmann::json;

class StackedPopUps : public DrawnScenario {
  protected:
    StackedPopUps() : DrawnScenario(540, 960) {}

    // The colour of the screen's top left corner, where nothing of the menu or a pop-up stands.
    glm::ivec3 Corner() {
        Do({{"cmd", "step"}, {"frames", 1}});
        engine::PixelImage image;
        EXPECT_TRUE(window->ReadPixels(image));
        const size_t at = (static_cast<size_t>(8) * image.width + 8) * 4;
        return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2]};
    }
    json Controls() { return Do({{"cmd", "state"}})["controls"]; }
};

// Regression test: answering one of two stacked pop-ups took the overlay away from the other.
TEST_F(StackedPopUps, TheOverlayStaysWhileAPopUpStillAsks) {
    Do({{"cmd", "open"}, {"scene", "menu"}});
    std::string error;
    if (!DrawOffscreen(error)) GTEST_SKIP() << "no offscreen GL here: " << error;
    Settle();
    const glm::ivec3 bare = Corner();
    ASSERT_TRUE(Controls().contains("quit"));
    Do({{"cmd", "press"}, {"button", "quit"}});
    Settle();
    // The overlay covers the quit button now; the back key asks once more.
    Do({{"cmd", "key"}, {"key", "Escape"}});
    Settle();
    ASSERT_EQ(Do({{"cmd", "state"}})["popups"].size(), 2u);
    const glm::ivec3 dimmed = Corner();
    ASSERT_NE(dimmed, bare) << "no overlay behind the pop-ups";

    Do({{"cmd", "press"}, {"button", "popup:no"}});
    Settle();
    ASSERT_EQ(Do({{"cmd", "state"}})["popups"].size(), 1u);
    EXPECT_EQ(Corner(), dimmed) << "the overlay went while a pop-up still asks";
    json controls = Controls();
    EXPECT_FALSE(controls.contains("quit")) << "the menu is within reach behind the pop-up";
    EXPECT_TRUE(controls.contains("popup:no"));

    Do({{"cmd", "press"}, {"button", "popup:no"}});
    Settle();
    EXPECT_TRUE(Do({{"cmd", "state"}})["popups"].empty());
    EXPECT_EQ(Corner(), bare) << "the overlay stayed after the last answer";
    EXPECT_TRUE(Controls().contains("quit"));
}

}  // namespace
}  // namespace stacked_pop_ups_test
