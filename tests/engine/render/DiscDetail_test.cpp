// A disc is built with as many segments as its size on screen needs: small ones with few, large
// ones with up to the finest, and on screen each looks as the finest one does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "OffscreenWindow.h"
#include "engine/core/Runtime.h"
#include "engine/render/RenderSystem.h"

namespace engine {
namespace disc_detail_test {
namespace {

constexpr int kSize = 200;
// The camera shows 10 units across the 200 pixels.
constexpr float kPixelsPerUnit = 20.0f;

size_t DrawnTriangles(const DrawFrame& frame) {
    size_t indices = 0;
    for (const CameraPass& pass : frame.cameras) {
        for (uint32_t i : pass.order) indices += frame.items[i].mesh->indices.size();
    }
    return indices / 3;
}

class DiscDetail : public ::testing::Test {
  protected:
    void TearDown() override {
        if (window) CloseOffscreenWindow(rt, window);
    }
    Runtime rt;
    std::shared_ptr<Window> window;
};

TEST_F(DiscDetail, SegmentsFollowTheSizeOnScreenAndTheRimLooksTheSame) {
    std::string error;
    window = OpenOffscreenWindow(kSize, kSize, error);
    if (!window) GTEST_SKIP() << "no offscreen GL here: " << error;
    SortingLayers::Define({"Default"});
    AddMainCamera(rt, {0, 0}, kSize / kPixelsPerUnit / 2.0f, Color(0.1f, 0.1f, 0.3f, 1.0f));
    RenderSystem& render = rt.Service<RenderSystem>();
    render.SetBackend(window);
    ShapeSpec finest;
    finest.kind = ShapeKind::Ellipse;
    finest.segments = shapes::kEllipseSegments;
    const auto reference = Sprite::Create("finest circle", finest);
    SpriteRenderer& disc = AddSprite(rt, "disc", "circle", "Default", {0.13f, -0.07f, 0}, 1.0f,
                                     Color(1.0f, 0.9f, 0.2f, 1.0f));

    struct Case {
        float pixelsAcross;
        size_t mostTriangles;  // a fan and its fringe: three triangles a segment
    } cases[] = {{6, 16 * 3}, {12, 24 * 3}, {30, 32 * 3}, {80, 56 * 3}, {190, 96 * 3}};
    size_t previous = 0;
    for (const Case& c : cases) {
        const std::string name = std::to_string(int(c.pixelsAcross)) + " px";
        disc.GetTransform().SetLocalScale(glm::vec3(c.pixelsAcross / kPixelsPerUnit));
        disc.sprite = SpriteLibrary::Get("circle");
        render.Invalidate();
        rt.Step(1);
        size_t triangles = DrawnTriangles(render.LastFrame());
        EXPECT_LE(triangles, c.mostTriangles) << name;
        EXPECT_GE(triangles, previous) << name << ": a larger disc never gets fewer segments";
        previous = triangles;
        PixelImage coarse;
        ASSERT_TRUE(window->ReadPixels(coarse));

        disc.sprite = reference;
        render.Invalidate();
        rt.Step(1);
        PixelImage fine;
        ASSERT_TRUE(window->ReadPixels(fine));
        ASSERT_EQ(coarse.rgba.size(), fine.rgba.size());
        // A segment strays at most a tenth of a pixel inside the rim, which shifts the rim's
        // antialiased pixels by a tenth of the contrast at most.
        int worst = 0;
        for (size_t i = 0; i < coarse.rgba.size(); ++i) {
            worst = std::max(worst, std::abs(int(coarse.rgba[i]) - int(fine.rgba[i])));
        }
        EXPECT_LE(worst, 26) << name;
    }
}

}  // namespace
}  // namespace disc_detail_test
}  // namespace engine
