// Frames drawn in part, over the frame before, must show what a whole redraw shows: the first
// level's hint travelling, a piece and a bead chain moving, a turning group dragged and
// snapping, the theme changing with the menu bar sliding. Each moment is read as the game drew it,
// then drawn again whole and compared byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "DrawnScenario.h"
#include "engine/render/RenderSystem.h"

namespace part_redraw_pixels_test {
namespace {

using nlohmann::json;

constexpr int kWidth = 540;
constexpr int kHeight = 960;

class PartRedrawPixels : public DrawnScenario {
  protected:
    PartRedrawPixels() : DrawnScenario(kWidth, kHeight) {}

    engine::RenderSystem& Render() { return driver.GetRuntime()->Service<engine::RenderSystem>(); }

    bool OpenDrawn(int world, int level) {
        Do({{"cmd", "open"}, {"world", world}, {"level", level}});
        std::string error;
        return DrawOffscreen(error);
    }

    void Pointer(const char* phase, glm::vec2 at) {
        Do({{"cmd", "pointer"}, {"phase", phase}, {"x", at.x}, {"y", at.y}, {"space", "world"}});
    }

    // Steps `frames` frames as the game draws them, then checks the picture against the same
    // frame drawn whole. Counts the frames of the stretch that were drawn in part.
    void StepAndCompare(int frames, const std::string& name) {
        uint64_t before = Render().PartFrames();
        Do({{"cmd", "step"}, {"frames", frames}});
        partFrames += Render().PartFrames() - before;
        engine::PixelImage drawn;
        ASSERT_TRUE(window->ReadPixels(drawn));
        Render().Invalidate();
        Render().Draw();
        engine::PixelImage whole;
        ASSERT_TRUE(window->ReadPixels(whole));
        ASSERT_EQ(drawn.rgba.size(), whole.rgba.size());
        size_t differing = 0;
        size_t first = 0;
        for (size_t i = 0; i < drawn.rgba.size(); ++i) {
            if (drawn.rgba[i] == whole.rgba[i]) continue;
            if (differing++ == 0) first = i / 4;
        }
        if (differing > 0) {
            engine::WritePng(drawn, TORVY_BINARY_DIR "/part_" + name + "_drawn.png");
            engine::WritePng(whole, TORVY_BINARY_DIR "/part_" + name + "_whole.png");
        }
        EXPECT_EQ(differing, 0u) << name << ": first differing pixel at (" << first % kWidth << ", "
                                 << first / kWidth << ") from the top left";
    }

    uint64_t partFrames = 0;
};

TEST_F(PartRedrawPixels, HintTravellingLooksAsDrawnWhole) {
    if (!OpenDrawn(0, 0)) GTEST_SKIP() << "no offscreen GL here";
    // Until the hint shows, then through two of its showings, one frame apart and further.
    Do({{"cmd", "step"}, {"frames", 90}});
    int moment = 0;
    for (int frames : {1, 1, 7, 13, 20, 1, 30, 9, 40}) {
        StepAndCompare(frames, "hint_" + std::to_string(moment++));
    }
    // The dot alone changes: all but the first frames after the whole redraws are drawn in part.
    EXPECT_GT(partFrames, 50u);
    const engine::ClipRect& part = Render().LastDamage();
    EXPECT_LT(part.Area(), kWidth * kHeight / 20) << part.width << "x" << part.height;
}

TEST_F(PartRedrawPixels, MovingPieceLooksAsDrawnWhole) {
    if (!OpenDrawn(0, 0)) GTEST_SKIP() << "no offscreen GL here";
    json state = Do({{"cmd", "state"}});
    glm::vec2 piece(state["pieces"][0]["pos"][0].get<float>(),
                    state["pieces"][0]["pos"][1].get<float>());
    // The piece on the crossing track swipes north, pressed and dragged as a finger does.
    Pointer("down", piece);
    StepAndCompare(1, "move_press");
    Pointer("drag", piece + glm::vec2(0, 0.4f));
    StepAndCompare(1, "move_drag");
    Pointer("drag", piece + glm::vec2(0, 0.9f));
    StepAndCompare(1, "move_start");
    Pointer("up", piece + glm::vec2(0, 1.2f));
    int moment = 0;
    for (int frames : {1, 2, 3, 5, 8, 13, 30}) {
        StepAndCompare(frames, "move_" + std::to_string(moment++));
    }
    EXPECT_GT(partFrames, 10u);
}

// The links between beads are refilled in place as the chain moves.
TEST_F(PartRedrawPixels, MovingBeadChainLooksAsDrawnWhole) {
    if (!OpenDrawn(3, 0)) GTEST_SKIP() << "no offscreen GL here";
    json state = Do({{"cmd", "state"}});
    glm::vec2 bead(state["pieces"][0]["pos"][0].get<float>(),
                   state["pieces"][0]["pos"][1].get<float>());
    Pointer("down", bead);
    Pointer("drag", bead + glm::vec2(0, 0.9f));
    StepAndCompare(1, "beads_start");
    Pointer("up", bead + glm::vec2(0, 1.2f));
    int moment = 0;
    for (int frames : {1, 2, 3, 5, 8, 13, 30}) {
        StepAndCompare(frames, "beads_" + std::to_string(moment++));
    }
    EXPECT_GT(partFrames, 10u);
}

TEST_F(PartRedrawPixels, TurningGroupLooksAsDrawnWhole) {
    if (!OpenDrawn(4, 0)) GTEST_SKIP() << "no offscreen GL here";
    json group = Do({{"cmd", "state"}})["groups"][0]["pos"];
    glm::vec2 centre(group[0].get<float>(), group[1].get<float>());
    auto onDisc = [&](float degrees) {
        float a = glm::radians(90.0f + degrees);
        return centre + 0.8f * glm::vec2(std::cos(a), std::sin(a));
    };
    Pointer("down", onDisc(0));
    StepAndCompare(1, "turn_press");
    int moment = 0;
    for (float degrees : {-10.0f, -25.0f, -40.0f, -55.0f}) {
        Pointer("drag", onDisc(degrees));
        StepAndCompare(1, "turn_drag_" + std::to_string(moment++));
    }
    // Released short of a quarter turn: the group snaps on over 0.3 s.
    Pointer("up", onDisc(-55.0f));
    for (int frames : {1, 3, 5, 8, 30}) {
        StepAndCompare(frames, "turn_snap_" + std::to_string(moment++));
    }
}

TEST_F(PartRedrawPixels, ThemeChangeLooksAsDrawnWhole) {
    if (!OpenDrawn(0, 0)) GTEST_SKIP() << "no offscreen GL here";
    Do({{"cmd", "press"}, {"button", "menu"}});
    int moment = 0;
    for (int frames : {1, 4, 10, 30}) StepAndCompare(frames, "menu_" + std::to_string(moment++));
    Do({{"cmd", "press"}, {"button", "darkmode"}});
    for (int frames : {1, 2, 5, 10, 30}) {
        StepAndCompare(frames, "dark_" + std::to_string(moment++));
    }
    Do({{"cmd", "press"}, {"button", "darkmode"}});
    for (int frames : {1, 5, 30}) StepAndCompare(frames, "light_" + std::to_string(moment++));
}

}  // namespace
}  // namespace part_redraw_pixels_test
