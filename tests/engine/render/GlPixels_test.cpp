#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>

#include "OffscreenWindow.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace gl_pixels_test {
namespace {

using Rgb = std::tuple<int, int, int>;

constexpr int kSize = 160;

// Draws a few shapes on two sorting layers plus a mesh between them, offscreen, and reads the
// resolved pixels back.
class GlPixelsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        window = OpenOffscreenWindow(kSize, kSize, error);
        if (!window) GTEST_SKIP() << "no offscreen GL here: " << error;
        SortingLayers::Define({"Background", "Default", "Pieces"});

        camera =
            &AddMainCamera(rt, {0, 0}, 2.0f, Color(0.0f, 0.0f, 0.2f, 1.0f));  // 40 pixels a unit

        Sprite("board", "square", "Background", {0, 0, 0}, 3.0f, Color(1, 0, 0, 1));
        // Same layer and order: the nearer green disc must cover the farther magenta one.
        Sprite("near", "circle", "Pieces", {-0.75f, 0.75f, -1}, 1.2f, Color(0, 1, 0, 1));
        Sprite("far", "circle", "Pieces", {-0.75f, 0.75f, 1}, 1.6f, Color(1, 0, 1, 1));
        Sprite("hex", "hexagon", "Pieces", {0.75f, -0.75f, 0}, 1.0f, Color(0, 0, 1, 1));
        // A later sorting order wins over depth: this white ring sits far behind but on top.
        Sprite("ring", "ring", "Pieces", {0.75f, -0.75f, 5}, 0.6f, Color(1, 1, 1, 1)).sortingOrder =
            1;

        Object& bar = rt.CreateObject("bar");
        auto& filter = bar.AddComponent<MeshFilter>();
        shapes::Build(*filter.mesh, ShapeSpec{}, {4.0f, 0.3f});
        auto& mr = bar.AddComponent<MeshRenderer>();
        mr.material = Material::Create("Bar", Color(1, 1, 0, 1));

        rt.Service<RenderSystem>().SetBackend(window);
    }
    void TearDown() override { CloseOffscreenWindow(rt, window); }

    SpriteRenderer& Sprite(const char* name, const char* sprite, const char* layer, glm::vec3 at,
                           float scale, Color color) {
        return AddSprite(rt, name, sprite, layer, at, scale, color);
    }

    Rgb PixelAtScreen(int x, int y) const {
        // Screen rows count up from the bottom; image rows down from the top.
        size_t at = (static_cast<size_t>(image.height - 1 - y) * image.width + x) * 4;
        return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2]};
    }
    Rgb PixelAtWorld(float x, float y) const {
        glm::vec3 s = camera->WorldToScreenPoint({x, y, 0});
        return PixelAtScreen(static_cast<int>(s.x), static_cast<int>(s.y));
    }

    void RenderAndRead() {
        rt.Step(1);
        ASSERT_TRUE(window->ReadPixels(image));
        ASSERT_EQ(image.width, kSize);
        ASSERT_EQ(image.height, kSize);
    }

    std::shared_ptr<Window> window;
    Runtime rt;
    Camera* camera = nullptr;
    PixelImage image;
};

void ExpectColor(Rgb got, Rgb want, const char* where) {
    EXPECT_NEAR(std::get<0>(got), std::get<0>(want), 2) << where;
    EXPECT_NEAR(std::get<1>(got), std::get<1>(want), 2) << where;
    EXPECT_NEAR(std::get<2>(got), std::get<2>(want), 2) << where;
}

TEST_F(GlPixelsTest, ShapesLandWhereTheCameraPutsThemInSortedOrder) {
    RenderAndRead();
    WritePng(image, TORVY_BINARY_DIR "/render_pixels.png");
    struct Probe {
        const char* where;
        glm::vec2 world;
        Rgb color;
    };
    const Probe probes[] = {
        {"background outside the board", {1.8f, 1.8f}, {0, 0, 51}},
        {"board", {1.2f, 1.2f}, {255, 0, 0}},
        {"mesh on Default over the board", {0.0f, 0.0f}, {255, 255, 0}},
        {"nearer disc over the farther one", {-0.75f, 0.75f}, {0, 255, 0}},
        {"farther disc's rim", {-0.05f, 0.75f}, {255, 0, 255}},
        {"pieces layer over the mesh", {-0.75f, 0.05f}, {255, 0, 255}},
        {"hexagon", {0.75f, -0.35f}, {0, 0, 255}},
        {"higher order over a nearer shape", {0.75f + 0.25f, -0.75f}, {255, 255, 255}},
        {"ring's hole", {0.75f, -0.75f}, {0, 0, 255}},
    };
    for (const Probe& p : probes) ExpectColor(PixelAtWorld(p.world.x, p.world.y), p.color, p.where);
}

TEST_F(GlPixelsTest, EdgesAreAntialiased) {
    RenderAndRead();
    // Across the green disc's left edge, from the board's red into the green.
    glm::vec3 centre = camera->WorldToScreenPoint({-0.75f, 0.75f, 0});
    int y = static_cast<int>(centre.y);
    int edge = static_cast<int>(camera->WorldToScreenPoint({-0.75f - 0.6f, 0.75f, 0}).x);
    std::set<Rgb> levels;
    for (int x = edge - 4; x <= edge + 4; ++x) levels.insert(PixelAtScreen(x, y));
    EXPECT_GT(levels.size(), 2u) << "an aliased edge has just the two colours";
    // A slanted hexagon edge too, against the magenta-free board.
    std::set<Rgb> slant;
    glm::vec3 hexRight = camera->WorldToScreenPoint({0.75f + 0.5f, -0.75f, 0});
    for (int x = static_cast<int>(hexRight.x) - 6; x <= static_cast<int>(hexRight.x) + 3; ++x) {
        slant.insert(PixelAtScreen(x, static_cast<int>(hexRight.y) + 8));
    }
    EXPECT_GT(slant.size(), 2u);
}

TEST_F(GlPixelsTest, OverlayDrawsAfterTheWorldWithItsCoverageTexture) {
    auto glyph = std::make_shared<Texture>();
    glyph->Resize(2, 1);
    glyph->pixels = {255, 0};
    auto quad = std::make_shared<Mesh>();
    shapes::Build(*quad, ShapeSpec{}, {40.0f, 20.0f});
    rt.Service<RenderSystem>().AddOverlaySource([&](std::vector<DrawItem>& overlay) {
        DrawItem& item = overlay.emplace_back();
        item.mesh = quad;
        item.texture = glyph;
        item.model = glm::translate(glm::mat4(1.0f), glm::vec3(80, 80, 0));
        item.color = Color(1, 1, 1, 1);
    });
    RenderAndRead();
    // The left texel is opaque, the right one lets the yellow mesh below show through.
    ExpectColor(PixelAtScreen(80 - 15, 80), {255, 255, 255}, "covered");
    ExpectColor(PixelAtScreen(80 + 15, 80), {255, 255, 0}, "uncovered");
}

TEST_F(GlPixelsTest, ResizedScreenRendersAtTheNewSize) {
    RenderAndRead();
    Screen::ReportSize(100, 50);
    rt.Step(1);
    ASSERT_TRUE(window->ReadPixels(image));
    EXPECT_EQ(image.width, 100);
    EXPECT_EQ(image.height, 50);
    // The camera keeps its height in world units; the centre is still the yellow bar.
    ExpectColor(PixelAtScreen(50, 25), {255, 255, 0}, "centre");
}

}  // namespace
}  // namespace gl_pixels_test
}  // namespace engine
