// The bead links of a level as a player sees them: the real game scene drawn offscreen, a level
// that starts with a chain, and a lone bead swiped into it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "OffscreenWindow.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/PointerEvents.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Preferences.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRenderBridge.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "pieces/PieceMover.h"
#include "scenes/Content.h"
#include "scenes/GameScene.h"
#include "track/BeadLinkSpline.h"
#include "track/ContentLoader.h"

namespace bead_link_pixels_test {
namespace {

using nlohmann::json;

// Two beads side by side on a row, a lone bead further along it, and the ring with its goal on
// a track of their own.
const char* kLevel = R"({
    "levelName": "Links",
    "ringLoc": [0, 4, 0], "goalLoc": [2, 4, -1],
    "splineInfoList": [
        {"knots": [{"position": [0, 0, 0]}, {"position": [4, 0, 0]}]},
        {"knots": [{"position": [0, 4, 0]}, {"position": [2, 4, 0]}]}],
    "piecesList": [
        {"loc": [0, 0, -0.08], "size": [1, 1], "pieceType": "bead", "pieceShape": "circle"},
        {"loc": [1, 0, -0.08], "size": [1, 1], "pieceType": "bead", "pieceShape": "circle"},
        {"loc": [4, 0, -0.08], "size": [1, 1], "pieceType": "bead", "pieceShape": "circle"}]})";

class BeadLinkPixelsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        window = OpenOffscreenWindow(270, 585, error);
        if (!window) GTEST_SKIP() << "no offscreen GL here: " << error;

        SceneContent::UseFolder(TORVY_SOURCE_DIR "/content");
        SceneContent& content = SceneContent::Get();
        const int paletteSize =
            content.records.palettes.colorSets.empty()
                ? 0
                : static_cast<int>(content.records.palettes.colorSets[0].colorList.size());
        json level = json::parse(kLevel);
        json document = {{"worlds", json::array({{{"levels", json::array({level})}}})},
                         {"bonusWorld", {{"levels", json::array({level})}}}};
        WorldContent parsed = ContentLoader::ParseWorlds(document.dump(), "level", paletteSize);
        ASSERT_TRUE(parsed.errors.empty()) << parsed.errors.front();
        SceneContent::UseSingleLevel(parsed.worlds.at(0).levels.at(0));
        engine::Preferences::SetInt("Current World", 0);
        engine::Preferences::SetInt("Current Level", 0);
        engine::Random::Seed(1);

        rt = std::make_unique<engine::Runtime>();
        rt->Service<engine::RenderSystem>().SetBackend(window);
        rt->Service<engine::UiRenderBridge>();
        rt->Service<engine::UiSystem>().SetScreenSize(
            {static_cast<float>(engine::Screen::Width()),
             static_cast<float>(engine::Screen::Height())});
        rt->Service<engine::InputSystem>();
        rt->Service<engine::PointerEvents>();
        auto& scenes = rt->Service<engine::SceneManager>();
        GameScene::Register(scenes);
        scenes.LoadSceneImmediate(GameScene::kName);
        ASSERT_TRUE(StepUntilPlay()) << "the level did not start";
    }
    void TearDown() override {
        if (rt) rt->Service<engine::RenderSystem>().SetBackend(nullptr);
        rt.reset();
        window.reset();
        SceneContent::UseFolder(TORVY_SOURCE_DIR "/content");
        engine::Screen::ReportSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
    }

    bool StepUntilPlay() {
        for (int frame = 0; frame < 60 * 30; ++frame) {
            rt->Step(1, 1.0f / 60.0f);
            GameManager* gm = rt->FindObjectOfType<GameManager>();
            bool moving = false;
            for (PieceMover* m : rt->FindObjectsOfType<PieceMover>()) moving |= m->isMoving;
            if (gm != nullptr && !moving && !gm->LevelBeginRoutine().IsRunning() &&
                gm->currentBoardState == BoardState::play) {
                // Let the links' growth and the landing feedback run out.
                rt->Step(30, 1.0f / 60.0f);
                return true;
            }
        }
        return false;
    }

    glm::vec2 ToScreen(glm::vec3 world) const {
        glm::vec3 s = engine::Camera::Main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }

    // The colour drawn at a world point of the board plane, in the frame just drawn.
    glm::ivec3 PixelAt(const engine::PixelImage& image, glm::vec2 world) const {
        glm::vec2 s = ToScreen({world, 0.0f});
        const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
        const size_t at = (static_cast<size_t>(image.height - 1 - y) * image.width + x) * 4;
        return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2]};
    }

    // How much the links change what is seen at a world point: the frame as drawn against the
    // same frame with the links hidden.
    int LinkContrastAt(glm::vec2 world, const std::string& shot) {
        engine::PixelImage shown, hidden;
        rt->Step(1, 1.0f / 60.0f);
        EXPECT_TRUE(window->ReadPixels(shown));
        engine::WritePng(shown, TORVY_BINARY_DIR "/" + shot);
        std::vector<engine::MeshRenderer*> links;
        for (BeadLinkSpline* link : rt->FindObjectsOfType<BeadLinkSpline>()) {
            if (auto* r = link->GetObject().GetComponent<engine::MeshRenderer>()) {
                r->SetEnabled(false);
                links.push_back(r);
            }
        }
        rt->Step(1, 1.0f / 60.0f);
        EXPECT_TRUE(window->ReadPixels(hidden));
        for (engine::MeshRenderer* r : links) r->SetEnabled(true);
        glm::ivec3 d = glm::abs(PixelAt(shown, world) - PixelAt(hidden, world));
        return d.x + d.y + d.z;
    }

    // A swipe of a unit and a half, through the pointer, as a player drags a piece.
    void Swipe(const Piece& piece, glm::vec2 dir) {
        glm::vec2 start = ToScreen(piece.GetTransform().Position());
        glm::vec2 unit = ToScreen(piece.GetTransform().Position() + glm::vec3(1, 0, 0)) - start;
        glm::vec2 end = start + dir * 1.5f * glm::length(unit);
        engine::InputSystem& input = rt->Service<engine::InputSystem>();
        input.FeedPointerDown(start);
        rt->Step(1, 1.0f / 60.0f);
        for (int i = 1; i <= 4; ++i) {
            input.FeedPointerMove(start + (end - start) * (static_cast<float>(i) / 4.0f));
            rt->Step(1, 1.0f / 60.0f);
        }
        input.FeedPointerUp(end);
        rt->Step(1, 1.0f / 60.0f);
    }

    std::shared_ptr<engine::Window> window;
    std::unique_ptr<engine::Runtime> rt;
};

// Regression: the links' growth set their range and nothing rebuilt their tubes, so the links
// were invisible when a level started and after every join, until some piece moved.
TEST_F(BeadLinkPixelsTest, LinksShowAtLevelStartAndAfterAJoin) {
    LevelDesigner* ld = rt->FindObjectOfType<LevelDesigner>();
    ASSERT_NE(ld, nullptr);
    ASSERT_EQ(ld->beadLinksList.size(), 2u) << "one inner and one outer link";
    // Beside the row's own track, between the two chained beads, only a link is drawn.
    EXPECT_GT(LinkContrastAt({0.5f, 0.1f}, "bead_links_start.png"), 60);

    const Piece* lone = ld->_currentPieces.at(2).Get();
    Swipe(*lone, {-1, 0});
    ASSERT_TRUE(StepUntilPlay());
    ASSERT_EQ(ld->beadLinksList.size(), 4u) << "the lone bead joined the chain";
    EXPECT_NEAR(lone->GetTransform().Position().x, 2.0f, 1e-3f);
    EXPECT_GT(LinkContrastAt({1.5f, 0.1f}, "bead_links_joined.png"), 60);
}

}  // namespace
}  // namespace bead_link_pixels_test
