// Joined draws and culled items, checked on the pixels: a frame drawn with adjacent items joined
// must look as it does drawn one call an item, and leaving out what lies off screen must not
// lose what reaches into it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "OffscreenWindow.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawBatcher.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shapes.h"

namespace engine {
namespace draw_batcher_test {
namespace {

constexpr int kSize = 160;  // pixels, 40 a world unit

class DrawBatcherPixels : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        window = OpenOffscreenWindow(kSize, kSize, error);
        if (!window) GTEST_SKIP() << "no offscreen GL here: " << error;
        SortingLayers::Define({"Background", "Default", "Pieces"});
        camera = &AddMainCamera(rt, {0, 0}, 2.0f, Color(0.1f, 0.1f, 0.3f, 1.0f));
        rt.Service<RenderSystem>().SetBackend(window);
    }
    void TearDown() override { CloseOffscreenWindow(rt, window); }

    SpriteRenderer& Sprite(const char* sprite, const char* layer, glm::vec3 at, float scale,
                           Color color) {
        return AddSprite(rt, sprite, sprite, layer, at, scale, color);
    }

    // Draws the scene as it stands, joined or one call an item, and reads it back.
    PixelImage Draw(bool joined) {
        RenderSystem& render = rt.Service<RenderSystem>();
        render.SetJoinDraws(joined);
        render.Invalidate();
        render.Draw();
        PixelImage image;
        EXPECT_TRUE(window->ReadPixels(image));
        return image;
    }

    glm::ivec3 At(const PixelImage& image, int x, int y) const {
        size_t at = (static_cast<size_t>(image.height - 1 - y) * image.width + x) * 4;
        return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2]};
    }

    std::shared_ptr<Window> window;
    Runtime rt;
    Camera* camera = nullptr;
};

// Pixels differing by more than rounding (a level or two where a product is taken in another
// order), as a count, so a failure says how much went wrong.
int Differing(const PixelImage& a, const PixelImage& b, int* worst) {
    int count = 0;
    *worst = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) {
        int d = std::abs(int(a.rgba[i]) - int(b.rgba[i]));
        *worst = std::max(*worst, d);
        if (d > 2) ++count;
    }
    return count;
}

TEST_F(DrawBatcherPixels, JoinedFrameLooksAsTheFrameDrawnItemByItem) {
    // A board, then runs of alike shapes: turned, flipped, sliced, see-through and tinted, a
    // mesh with colours of its own, a shape tipped out of the screen's plane (its fringe cannot
    // be placed flat), all interleaved across layers and sorting orders.
    Sprite("square", "Background", {0, 0, 0}, 3.6f, Color(0.9f, 0.8f, 0.6f, 1));
    for (int i = 0; i < 8; ++i) {
        float x = -1.5f + 0.42f * float(i);
        SpriteRenderer& s = Sprite(i % 2 ? "circle" : "hexagon", "Default", {x, 1.2f, 0},
                                   0.5f + 0.03f * float(i), Color(0.2f, 0.1f * float(i), 0.7f, 1));
        s.GetTransform().SetEulerAngles({0, 0, 17.0f * float(i)});
        s.flipX = i % 3 == 0;
        s.flipY = i % 4 == 1;
    }
    for (int i = 0; i < 5; ++i) {
        SpriteRenderer& s = Sprite("roundedRect", "Pieces", {-1.4f + 0.7f * float(i), 0.2f, 0},
                                   1.0f, Color(0.1f, 0.6f, 0.3f, 0.35f + 0.1f * float(i)));
        s.drawMode = SpriteDrawMode::Sliced;
        s.size = {0.9f, 0.5f + 0.1f * float(i)};
        s.sortingOrder = i % 2;
    }
    SpriteRenderer& tipped = Sprite("ring", "Pieces", {0.9f, -1.0f, 0}, 1.2f, Color(1, 0.3f, 0, 1));
    tipped.GetTransform().SetEulerAngles({0, 50, 0});
    Object& striped = rt.CreateObject("striped");
    striped.GetTransform().SetPosition({-0.9f, -1.0f, 0});
    auto& filter = striped.AddComponent<MeshFilter>();
    shapes::Build(*filter.mesh, ShapeSpec{}, {1.2f, 0.8f});
    filter.mesh->colors.assign(filter.mesh->positions.size(), glm::vec4(1));
    for (size_t v = 0; v < filter.mesh->colors.size(); v += 2) {
        filter.mesh->colors[v] = glm::vec4(0.2f, 0.9f, 0.9f, 0.6f);
    }
    filter.mesh->MarkChanged();
    auto& mr = striped.AddComponent<MeshRenderer>();
    mr.material = Material::Create("Striped", Color(1, 0.5f, 1, 1));
    mr.sortingLayerName = "Pieces";
    // Screen-space glyph-like quads sharing one coverage texture, then a clipped one.
    auto glyph = std::make_shared<Texture>();
    glyph->Resize(2, 2);
    glyph->pixels = {255, 60, 0, 200};
    auto quad = std::make_shared<Mesh>();
    shapes::Build(*quad, ShapeSpec{}, {18.0f, 12.0f});
    rt.Service<RenderSystem>().AddOverlaySource([&](std::vector<DrawItem>& overlay) {
        for (int i = 0; i < 4; ++i) {
            DrawItem& item = overlay.emplace_back();
            item.mesh = quad;
            item.texture = glyph;
            item.model = glm::translate(glm::mat4(1.0f), glm::vec3(20 + 24 * i, 20, 0));
            item.color = Color(1, 1, 1, 0.5f + 0.15f * float(i));
            item.clip = i == 3;
            item.clipRect = {80, 14, 8, 12};
        }
    });

    rt.Step(1);
    PixelImage joined = Draw(true);
    PixelImage single = Draw(false);
    WritePng(joined, TORVY_BINARY_DIR "/joined_draws.png");
    ASSERT_EQ(joined.rgba.size(), single.rgba.size());
    int worst = 0;
    EXPECT_EQ(Differing(joined, single, &worst), 0) << "worst channel difference " << worst;
    // Not a blank frame compared with a blank one: the shapes are there.
    EXPECT_NE(At(joined, 80, 80), At(joined, 2, 2));
}

// An item this many pixels beyond the left edge, its right edge at that distance from x = 0.
void PlaceBeyondLeftEdge(SpriteRenderer& sprite, float pixels) {
    // A unit square scaled to one world unit: 40 pixels, centred on its position.
    sprite.GetTransform().SetPosition({-2.0f - 0.5f - pixels / 40.0f, 0.0f, 0.0f});
}

TEST_F(DrawBatcherPixels, ItemsReachingIntoTheViewStayAndOnesWellOutsideAreLeftOut) {
    struct Case {
        const char* what;
        float beyond;  // pixels from the screen's left edge to the item's right edge
        bool drawn;    // pixel column 0 takes its colour
        bool kept;     // it stays in the camera's pass
    };
    const Case cases[] = {
        {"two pixels inside", -2.0f, true, true},
        {"edge on the screen's edge", 0.0f, true, true},
        {"a tenth of a pixel outside, its fringe reaching in", 0.1f, true, true},
        {"twenty pixels outside", 20.0f, false, false},
    };
    SpriteRenderer& square = Sprite("square", "Default", {0, 0, 0}, 1.0f, Color(1, 1, 0, 1));
    for (const Case& c : cases) {
        PlaceBeyondLeftEdge(square, c.beyond);
        rt.Step(1);
        PixelImage image;
        ASSERT_TRUE(window->ReadPixels(image));
        glm::ivec3 edge = At(image, 0, kSize / 2);
        bool tinted = edge.x > 35;  // yellow over the dark blue background (26, 26, 76)
        EXPECT_EQ(tinted, c.drawn) << c.what << ": " << edge.x << "," << edge.y << "," << edge.z;
        const DrawFrame& frame = rt.Service<RenderSystem>().LastFrame();
        ASSERT_EQ(frame.cameras.size(), 1u);
        EXPECT_EQ(frame.cameras[0].order.size(), c.kept ? 1u : 0u) << c.what;
    }
}

TEST_F(DrawBatcherPixels, TurnedAndPerspectiveItemsAreJudgedByWhereTheyLand) {
    // A long bar far left of the view, turned a quarter so it stands upright: its mesh's own box
    // lies across the screen's edge only once turned.
    Object& bar = rt.CreateObject("bar");
    auto& filter = bar.AddComponent<MeshFilter>();
    shapes::Build(*filter.mesh, ShapeSpec{}, {0.2f, 6.0f});
    bar.AddComponent<MeshRenderer>().material = Material::Create("Bar", Color(1, 0, 0, 1));
    bar.GetTransform().SetPosition({-1.95f, 0, 0});
    rt.Step(1);
    PixelImage image;
    ASSERT_TRUE(window->ReadPixels(image));
    EXPECT_GT(At(image, 0, kSize / 2).x, 100) << "upright bar at the left edge";
    bar.GetTransform().SetEulerAngles({0, 0, 90});
    bar.GetTransform().SetPosition({-5.2f, 0, 0});  // lying flat, all of it left of the view
    rt.Step(1);
    EXPECT_TRUE(rt.Service<RenderSystem>().LastFrame().cameras[0].order.empty());

    // Seen in perspective, an item beside the camera is judged in clip space.
    camera->orthographic = false;
    camera->fieldOfView = 60.0f;
    bar.GetTransform().SetEulerAngles({0, 0, 0});
    bar.GetTransform().SetPosition({0, 0, 0});
    rt.Step(1);
    ASSERT_TRUE(window->ReadPixels(image));
    EXPECT_GT(At(image, kSize / 2, kSize / 2).x, 100) << "bar straight ahead";
    EXPECT_EQ(rt.Service<RenderSystem>().LastFrame().cameras[0].order.size(), 1u);
    bar.GetTransform().SetPosition({30.0f, 0, 0});  // far to the right of the view's cone
    rt.Step(1);
    EXPECT_TRUE(rt.Service<RenderSystem>().LastFrame().cameras[0].order.empty());
    // Partly behind the camera: kept, the GL clips it.
    bar.GetTransform().SetPosition({0, 0, -10});
    rt.Step(1);
    EXPECT_EQ(rt.Service<RenderSystem>().LastFrame().cameras[0].order.size(), 1u);
}

}  // namespace
}  // namespace draw_batcher_test
}  // namespace engine
