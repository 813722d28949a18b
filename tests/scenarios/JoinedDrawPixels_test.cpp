// The busiest shipped level drawn offscreen with adjacent draws joined and again one call an
// item, at rest and halfway through its entry animation: tracks and their see-through shadows,
// pieces on their sorting layers, the goal, the level's name and the buttons must look the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "DrawnScenario.h"
#include "driver/Driver.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiRenderBridge.h"

namespace joined_draw_pixels_test {
namespace {

using nlohmann::json;

constexpr int kWidth = 540;
constexpr int kHeight = 960;

class JoinedDrawPixels : public DrawnScenario {
  protected:
    JoinedDrawPixels() : DrawnScenario(kWidth, kHeight) {}
    engine::RenderSystem& Render() { return driver.GetRuntime()->Service<engine::RenderSystem>(); }
    // The frame as the game stands now, drawn again without stepping it.
    engine::PixelImage Draw(bool joined) {
        Render().SetJoinDraws(joined);
        Render().Invalidate();
        Render().Draw();
        engine::PixelImage image;
        EXPECT_TRUE(window->ReadPixels(image));
        return image;
    }
    // Pixels off by more than rounding, and the worst channel difference.
    void ExpectSameDrawnBothWays(const std::string& name) {
        engine::PixelImage joined = Draw(true);
        engine::PixelImage single = Draw(false);
        engine::WritePng(joined, TORVY_BINARY_DIR "/" + name + ".png");
        ASSERT_EQ(joined.rgba.size(), single.rgba.size());
        int differing = 0, worst = 0, unlike = 0;
        for (size_t i = 0; i < joined.rgba.size(); ++i) {
            int d = std::abs(int(joined.rgba[i]) - int(single.rgba[i]));
            worst = std::max(worst, d);
            if (d > 2) ++differing;
            if (joined.rgba[i] != joined.rgba[i % 4]) ++unlike;
        }
        EXPECT_EQ(differing, 0) << name << ": worst channel difference " << worst;
        EXPECT_GT(unlike, 10000) << name << " is nearly one colour";
    }
};

TEST_F(JoinedDrawPixels, BusiestLevelLooksTheSameJoinedAtRestAndWhileItEnters) {
    Do({{"cmd", "open"}, {"world", 2}, {"level", 2}});
    std::string error;
    if (!DrawOffscreen(error)) GTEST_SKIP() << "no offscreen GL here: " << error;
    Do({{"cmd", "step"}, {"frames", 2}});
    ExpectSameDrawnBothWays("joined_level_rest");

    // Tracks drawing on, pieces and their shadows fading and flying in.
    Do({{"cmd", "press"}, {"button", "reset"}});
    for (int frames : {84, 30, 30}) {
        Do({{"cmd", "step"}, {"frames", frames}});
        ExpectSameDrawnBothWays("joined_level_entry");
    }
}

}  // namespace
}  // namespace joined_draw_pixels_test
