// The game screen drawn offscreen as a player sees it: the theme's colours on the board and the
// tracks' shadows fading in as a level begins. Writes screenshots beside the build.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DrawnScenario.h"
#include "driver/Driver.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiRenderBridge.h"
#include "game/GameManager.h"

namespace theme_pixels_test {
namespace {

using nlohmann::json;

constexpr int kWidth = 540;
constexpr int kHeight = 1170;

class ThemePixels : public DrawnScenario {
  protected:
    ThemePixels() : DrawnScenario(kWidth, kHeight) {}
    engine::PixelImage image;

    // Opens a level and draws its frames offscreen from now on; false without GL.
    bool OpenDrawn(int world, int level) {
        Do({{"cmd", "open"}, {"world", world}, {"level", level}});
        std::string error;
        return DrawOffscreen(error);
    }
    // Draws one more frame and reads it back, saving it under this name when given.
    void Shoot(const std::string& name = "") {
        Step(1);
        ASSERT_TRUE(window->ReadPixels(image));
        if (!name.empty()) engine::WritePng(image, TORVY_BINARY_DIR "/" + name + ".png");
    }
    glm::ivec3 PixelAtWorld(glm::vec2 world) const {
        glm::vec3 s = engine::Camera::Main()->WorldToScreenPoint({world.x, world.y, 0});
        int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
        size_t at = (static_cast<size_t>(image.height - 1 - y) * image.width + x) * 4;
        return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2]};
    }
    static glm::ivec3 Bytes(engine::Color c) {
        return glm::ivec3(glm::round(glm::vec3(c) * 255.0f));
    }
    GameManager& Gm() { return *driver.GetRuntime()->FindObjectOfType<GameManager>(); }
};

void ExpectNear(glm::ivec3 got, glm::ivec3 want, int tolerance, const std::string& where) {
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], want[c], tolerance) << where << " channel " << c;
}

// The first level's short track runs up from the piece at (2, 0) to (2, 2), away from the ring
// and the hint that leaves it.
constexpr glm::vec2 kOnTrack{2.0f, 1.3f};
// Right of the track, where its shadow falls and the tube does not.
constexpr glm::vec2 kInShadow{2.09f, 1.3f};
constexpr glm::vec2 kOnBoard{2.6f, 1.3f};

TEST_F(ThemePixels, BoardAndTracks_TakeTheThemeColoursOnScreen) {
    if (!OpenDrawn(0, 0)) GTEST_SKIP() << "no offscreen GL here";
    GameManager& gm = Gm();
    Shoot("theme_light");
    ExpectNear(PixelAtWorld(kOnTrack), Bytes(gm.darkPurple), 3, "light track");
    ExpectNear(PixelAtWorld(kOnBoard), Bytes(gm.LevelColor()), 3, "light board");
    Do({{"cmd", "press"}, {"button", "menu"}});
    Do({{"cmd", "press"}, {"button", "darkmode"}});
    Shoot("theme_dark");
    ExpectNear(PixelAtWorld(kOnTrack), Bytes(gm.whitePurple), 3, "dark track");
    ExpectNear(PixelAtWorld(kOnBoard), Bytes(gm.darkPurple), 3, "dark board");
}

// Regression: back in the light theme the goal stayed dark until the next level.
TEST_F(ThemePixels, GoalAfterADarkToLightToggle_LooksAsItDidInTheLight) {
    if (!OpenDrawn(0, 0)) GTEST_SKIP() << "no offscreen GL here";
    Do({{"cmd", "press"}, {"button", "menu"}});
    Shoot();
    // The goal stands at (3, 0), clear of the pieces, the hint and the menu bar.
    std::vector<glm::ivec3> light;
    for (float x = 2.6f; x <= 3.4f; x += 0.05f) {
        for (float y = -0.4f; y <= 0.4f; y += 0.05f) light.push_back(PixelAtWorld({x, y}));
    }
    Do({{"cmd", "press"}, {"button", "darkmode"}});
    Do({{"cmd", "press"}, {"button", "darkmode"}});
    Shoot("theme_dark_to_light");
    size_t i = 0, differing = 0;
    for (float x = 2.6f; x <= 3.4f; x += 0.05f) {
        for (float y = -0.4f; y <= 0.4f; y += 0.05f) {
            glm::ivec3 now = PixelAtWorld({x, y});
            glm::ivec3 was = light[i++];
            if (glm::any(glm::greaterThan(glm::abs(now - was), glm::ivec3(3)))) ++differing;
        }
    }
    EXPECT_EQ(differing, 0u) << "of " << light.size() << " pixels over the goal";
}

// Regression: the shadow's material was faded in, but nothing drew with it.
TEST_F(ThemePixels, TrackShadow_FadesInBelowTheTrackAsTheLevelBegins) {
    if (!OpenDrawn(0, 0)) GTEST_SKIP() << "no offscreen GL here";
    Do({{"cmd", "press"}, {"button", "reset"}});
    // The new level is built a second after the reset; its shadow waits half a second more.
    Step(60 + 24);
    Shoot();
    glm::ivec3 board = PixelAtWorld(kOnBoard);
    glm::ivec3 before = PixelAtWorld(kInShadow);
    Step(22);
    Shoot();
    glm::ivec3 during = PixelAtWorld(kInShadow);
    Do({{"cmd", "settle"}});
    Step(60);
    Shoot("theme_track_shadow");
    glm::ivec3 after = PixelAtWorld(kInShadow);
    ExpectNear(before, board, 2, "before the fade");
    // Black at 0.15 over the board.
    ExpectNear(after, glm::ivec3(glm::vec3(board) * 0.85f), 4, "after the fade");
    for (int c = 0; c < 3; ++c) {
        EXPECT_LT(during[c], before[c]) << c;
        EXPECT_GT(during[c], after[c]) << c;
    }
}

}  // namespace
}  // namespace theme_pixels_test
