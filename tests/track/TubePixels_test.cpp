/*
 * Draws one extruded tube offscreen, over a board sprite and under a piece sprite, and checks the
 * pixels read back. SetUp builds the scene and hands the window to the render system; the test
 * then steps the runtime once and fills the image, and only after that can colours be looked up.
 * Fixed probes check the drawing order, and a sweep across a slanted stretch checks that the
 * tube's edge is blended.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "OffscreenWindow.h"
#include "engine/core/Runtime.h"
#include "engine/curve/Spline.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "track/CurveSpacingLibrary.h"
#include "track/SplineShapeCreator.h"

namespace tube_pixels_test {
namespace {

using engine::Color;

constexpr int kSize = 200;

// A track's tube along a small U-turn drawn offscreen between a board below it and a piece
// above it, read back as a player would see it.
class TubePixelsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        window = OpenOffscreenWindow(kSize, kSize, error);
        // Skipping here leaves camera and container null, but the test body is then not run.
        // TearDown still runs and passes on the null window.
        if (!window) GTEST_SKIP() << "no offscreen GL here: " << error;
        engine::SortingLayers::Define({"Background", "Splines", "Pieces"});

        camera = &AddMainCamera(rt, {0.5f, 0.5f}, 1.0f, Color(0, 0, 0, 1));  // 100 pixels a unit

        Sprite("board", "square", "Background", {0.5f, 0.5f, 0}, 1.9f, Color(0.2f, 0.2f, 0.6f, 1));
        engine::Object& track = rt.CreateObject("Spline");
        container = &track.AddComponent<engine::SplineContainer>();
        for (const engine::BezierKnot& k : CurveSpacingLibrary::NorthUturn()) {
            container->GetSpline().Add(k);
        }
        SplineShapeCreator::ExtrudeSpline(container, engine::Material::Create("track", kTube),
                                          0.08f, "Splines", 1);
        // A piece over the curve's first knot hides the tube there.
        Sprite("piece", "circle", "Pieces", container->EvaluatePosition(0.0f), 0.3f,
               Color(1, 1, 1, 1));
        rt.Service<engine::RenderSystem>().SetBackend(window);
    }
    void TearDown() override { CloseOffscreenWindow(rt, window); }

    void Sprite(const char* name, const char* sprite, const char* layer, glm::vec3 at, float scale,
                Color color) {
        AddSprite(rt, name, sprite, layer, at, scale, color);
    }

    // Image rows run from the top while screen y runs from the bottom, so the row is flipped: at
    // height 200, y = 0 reads row 199. Pixels are four bytes and alpha is dropped. The point must
    // lie within the view, and image must have been read first.
    glm::ivec3 PixelAtWorld(glm::vec2 world) const {
        glm::vec3 s = camera->WorldToScreenPoint({world.x, world.y, 0});
        int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
        size_t at = (static_cast<size_t>(image.height - 1 - y) * image.width + x) * 4;
        return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2]};
    }

    static inline const Color kTube{1.0f, 0.6f, 0.1f, 1.0f};
    std::shared_ptr<engine::Window> window;
    engine::Runtime rt;
    engine::Camera* camera = nullptr;
    engine::SplineContainer* container = nullptr;
    engine::PixelImage image;
};

TEST_F(TubePixelsTest, UTurnTubeDrawsBetweenBoardAndPiece_WithSoftEdges) {
    rt.Step(1);
    ASSERT_TRUE(window->ReadPixels(image));
    engine::WritePng(image, TORVY_BINARY_DIR "/tube_pixels.png");

    glm::vec3 apex = container->EvaluatePosition(0.5f);
    glm::vec3 start = container->EvaluatePosition(0.0f);
    glm::vec3 end = container->EvaluatePosition(1.0f);
    // These are the scene's colours times 255: the tube's 0.6 gives 153 and its 0.1 gives 25.5,
    // which the tolerance of 3 below lets round either way.
    const glm::ivec3 tube(255, 153, 26), board(51, 51, 153), piece(255, 255, 255);
    struct Probe {
        const char* where;
        glm::vec2 world;
        glm::ivec3 color;
    };
    const Probe probes[] = {
        {"tube at the apex", {apex.x, apex.y}, tube},
        {"tube at the far end", {end.x, end.y}, tube},
        {"piece over the first knot", {start.x, start.y}, piece},
        {"board inside the bend", {(start.x + end.x) * 0.5f, start.y + 0.3f}, board},
    };
    for (const Probe& p : probes) {
        glm::ivec3 got = PixelAtWorld(p.world);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], p.color[c], 3) << p.where;
    }

    // Where the bend runs slanted its edge passes through blended steps, not a hard stair.
    glm::vec3 shoulder = container->EvaluatePosition(0.3f);
    std::set<int> greens;
    // A step of 0.01 units is one pixel. Unblended board and tube would give only the greens 51
    // and 153, so more than four values means that mixed pixels exist.
    for (float dx = -0.12f; dx <= 0.12f; dx += 0.01f) {
        for (float dy = -0.12f; dy <= 0.12f; dy += 0.01f) {
            greens.insert(PixelAtWorld({shoulder.x + dx, shoulder.y + dy}).y);
        }
    }
    EXPECT_GT(greens.size(), 4u);
}

}  // namespace
}  // namespace tube_pixels_test
