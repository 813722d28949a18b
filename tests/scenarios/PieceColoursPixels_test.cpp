// The pieces of a level drawn offscreen as a player sees them once it has come in, against the
// same board after the theme is painted again: nothing on the pieces may change. Writes
// screenshots beside the build.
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
#include "scenarios/GroupScenario.h"

namespace piece_colours_pixels_test {
namespace {

using namespace group_scenario;

constexpr int kWidth = 540;
constexpr int kHeight = 1170;

// The pieces' cells, where their rims, edges, shadows and the links between the beads lie.
const std::vector<glm::vec2> kCells = {{4, 0},  {6, 0},  {3, -2}, {0, -4}, {3, -4},
                                       {0, -2}, {1, -2}, {5, -2}, {-1, 3}};

class PieceColoursPixels : public DrawnScenario {
  protected:
    PieceColoursPixels() : DrawnScenario(kWidth, kHeight) {}
    engine::PixelImage image;

    // Draws the game's frames offscreen from now on; false without GL.
    bool Draw() {
        std::string error;
        return DrawOffscreen(error);
    }
    // The theme button waits in the menu bar, which a level change shuts.
    void ToggleTheme() {
        if (!Do({{"cmd", "state"}})["controls"].contains("dark")) {
            Do({{"cmd", "press"}, {"button", "menu"}});
        }
        Do({{"cmd", "press"}, {"button", "dark"}});
    }
    bool Dark() { return driver.GetRuntime()->FindObjectOfType<GameManager>()->darkMode; }

    // The pixels over every piece's cell in a frame drawn now, saved under the name.
    std::vector<glm::ivec3> ShootPieces(const std::string& name) {
        Do({{"cmd", "step"}, {"frames", 1}});
        EXPECT_TRUE(window->ReadPixels(image));
        engine::WritePng(image, TORVY_BINARY_DIR "/" + name + ".png");
        std::vector<glm::ivec3> out;
        for (glm::vec2 cell : kCells) {
            for (float dx = -0.5f; dx <= 0.5f; dx += 0.05f) {
                for (float dy = -0.5f; dy <= 0.5f; dy += 0.05f) {
                    glm::vec3 s = engine::Camera::Main()->WorldToScreenPoint(
                        {cell.x + dx, cell.y + dy, 0.0f});
                    int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
                    size_t at = (static_cast<size_t>(image.height - 1 - y) * image.width + x) * 4;
                    out.emplace_back(image.rgba[at], image.rgba[at + 1], image.rgba[at + 2]);
                }
            }
        }
        return out;
    }
};

size_t Differing(const std::vector<glm::ivec3>& a, const std::vector<glm::ivec3>& b) {
    size_t differing = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (glm::any(glm::greaterThan(glm::abs(a[i] - b[i]), glm::ivec3(3)))) ++differing;
    }
    return differing;
}

// Regression: the light theme built the pieces' rims, edges, shadows and outer bead links in
// colours of their own, which the first light repaint replaced before the player's eyes.
TEST_F(PieceColoursPixels, PiecesLookTheSameBuiltAndRepaintedInEitherTheme) {
    Do({{"cmd", "level"}, {"level", EveryLookLevel()}});
    if (!Draw()) GTEST_SKIP() << "no offscreen GL here";
    // The theme button waits in the drop-down menu, which stays open for both shots.
    Do({{"cmd", "press"}, {"button", "menu"}});
    Do({{"cmd", "step"}, {"frames", 30}});
    ASSERT_FALSE(Dark());
    const std::vector<glm::ivec3> light = ShootPieces("pieces_light_built");
    ToggleTheme();
    ToggleTheme();
    ASSERT_FALSE(Dark());
    EXPECT_EQ(Differing(light, ShootPieces("pieces_light_repainted")), 0u)
        << "of " << light.size() << " pixels over the pieces";

    ToggleTheme();
    Do({{"cmd", "press"}, {"button", "reset"}});
    Do({{"cmd", "settle"}});
    ASSERT_TRUE(Dark());
    const std::vector<glm::ivec3> dark = ShootPieces("pieces_dark_built");
    ToggleTheme();
    ToggleTheme();
    ASSERT_TRUE(Dark());
    EXPECT_EQ(Differing(dark, ShootPieces("pieces_dark_repainted")), 0u)
        << "of " << dark.size() << " pixels over the pieces";
}

}  // namespace
}  // namespace piece_colours_pixels_test
