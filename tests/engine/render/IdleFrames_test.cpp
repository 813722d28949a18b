/*
 * Checks that a frame equal to the one before is neither rendered nor presented, and that a change
 * to the scene, the overlay or the view gets through once. A counting back end stands in for the
 * window, and the fixture's setup draws the first frame, so tests start from a count of one. Each
 * test then changes something, steps several frames and expects a single new draw: the first frame
 * shows the change and the rest match it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace idle_frames_test {
namespace {

// Counts what reaches the back end.
class CountingBackend : public RenderBackend {
  public:
    void Render(const DrawFrame& frame) override {
        ++rendered;
        lastItems = frame.items.size();
        lastOverlay = frame.overlay.size();
    }
    void Present() override { ++presented; }
    // There are no pixels to hand out, so every read reports failure.
    bool ReadPixels(PixelImage&) override { return false; }

    int rendered = 0;
    int presented = 0;
    size_t lastItems = 0;
    size_t lastOverlay = 0;
};

class IdleFramesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rt.CreateObject("Camera").AddComponent<Camera>().GetTransform().SetPosition({0, 0, -10});
        Object& o = rt.CreateObject("Piece");
        sprite = &o.AddComponent<SpriteRenderer>();
        sprite->sprite = SpriteLibrary::Get("hexagon");
        Object& t = rt.CreateObject("Track");
        filter = &t.AddComponent<MeshFilter>();
        shapes::Build(*filter->mesh, ShapeSpec{}, {3, 0.1f});
        t.AddComponent<MeshRenderer>().material = material;
        renderer().SetBackend(backend);
        rt.Step(1);
        // The counts in the tests below build on this first draw; without it they would all be off
        // by one.
        ASSERT_EQ(backend->rendered, 1);
    }
    void TearDown() override { Screen::ReportSize(Screen::kDefaultWidth, Screen::kDefaultHeight); }

    RenderSystem& renderer() { return rt.Service<RenderSystem>(); }

    Runtime rt;
    // Shared with the RenderSystem through SetBackend, so the tests can read the counters while
    // frames are being drawn.
    std::shared_ptr<CountingBackend> backend = std::make_shared<CountingBackend>();
    std::shared_ptr<Material> material = Material::Create("Track");
    SpriteRenderer* sprite = nullptr;
    MeshFilter* filter = nullptr;
};

TEST_F(IdleFramesTest, AnUnchangedFrameIsNeitherRasterisedNorPresented) {
    rt.Step(30);
    EXPECT_EQ(backend->rendered, 1);
    EXPECT_EQ(backend->presented, 1);
    EXPECT_EQ(renderer().SkippedFrames(), 30u);
}

// Each change that alters the picture must reach the back end exactly once.
TEST_F(IdleFramesTest, EveryKindOfChangeDrawsOnce) {
    // The changes run in order on one scene and are not undone, so each must differ from the state
    // its predecessors left: enabling the renderer again counts only because the entry before
    // disabled it.
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"move",
         [&] {
             sprite->GetTransform().SetPosition({1, 0, 0});
         }},
        {"turn",
         [&] {
             sprite->GetTransform().SetEulerAngles({0, 0, 30});
         }},
        {"colour", [&] { sprite->color.w = 0.5f; }},
        {"shared material colour", [&] { material->color = Color(1, 0, 0, 1); }},
        {"sorting order", [&] { sprite->sortingOrder = 3; }},
        {"sprite", [&] { sprite->sprite = SpriteLibrary::Get("circle"); }},
        {"sliced size",
         [&] {
             sprite->drawMode = SpriteDrawMode::Sliced;
             sprite->size = {2, 2};
         }},
        {"mesh rebuilt in place",
         [&] {
             // The mesh pointer stays the same, so comparing pointers would miss this; the new
             // contents have to be noticed.
             shapes::Build(*filter->mesh, ShapeSpec{}, {4, 0.1f});
         }},
        {"renderer disabled", [&] { sprite->SetEnabled(false); }},
        {"renderer enabled again", [&] { sprite->SetEnabled(true); }},
        {"camera zoom", [&] { Camera::Main()->orthographicSize = 7; }},
        {"camera background", [&] { Camera::Main()->backgroundColor = Color(1); }},
        {"screen resized", [&] { Screen::ReportSize(800, 600); }},
        {"window exposed", [&] { renderer().Invalidate(); }},
    };
    int expected = backend->rendered;
    for (const Change& c : changes) {
        c.apply();
        // Three frames per change catch both errors: a missed change leaves the count one short,
        // and a change that keeps redrawing pushes it past expected.
        rt.Step(3);
        ++expected;
        EXPECT_EQ(backend->rendered, expected) << c.what;
        EXPECT_EQ(backend->presented, expected) << c.what;
    }
}

TEST_F(IdleFramesTest, OverlayItemsTakePartInTheComparison) {
    auto quad = std::make_shared<Mesh>();
    shapes::Build(*quad, ShapeSpec{}, {100, 40});
    auto glyphs = std::make_shared<Texture>();
    glyphs->Resize(8, 8);
    Color tint(1);
    // The source captures by reference and is asked for its items again in later frames, which is
    // how the new tint below reaches the overlay without registering anew.
    int id = renderer().AddOverlaySource([&](std::vector<DrawItem>& overlay) {
        DrawItem& item = overlay.emplace_back();
        item.mesh = quad;
        item.texture = glyphs;
        item.color = tint;
    });
    rt.Step(2);
    EXPECT_EQ(backend->rendered, 2);
    EXPECT_EQ(backend->lastOverlay, 1u);
    glyphs->pixels[0] = 255;
    // Writing to pixels directly goes through no setter, so the texture is told that its contents
    // changed.
    glyphs->MarkChanged();
    rt.Step(2);
    EXPECT_EQ(backend->rendered, 3) << "a changed glyph atlas draws again";
    tint.w = 0.5f;
    rt.Step(2);
    EXPECT_EQ(backend->rendered, 4);
    renderer().RemoveOverlaySource(id);
    rt.Step(2);
    // Removal is a change as well: the frame without the quad must be drawn once to clear it from
    // the picture.
    EXPECT_EQ(backend->rendered, 5);
    EXPECT_EQ(backend->lastOverlay, 0u);
}

TEST_F(IdleFramesTest, DestroyedRendererDrawsOnceMore) {
    Runtime::Current().Destroy(&sprite->GetObject());
    rt.Step(1);  // gone by the draw phase of the frame that destroys it
    rt.Step(2);
    EXPECT_EQ(backend->rendered, 2);
    // The track's mesh is the one item left.
    EXPECT_EQ(backend->lastItems, 1u);
}

TEST(IdleFramesHeadless, WithoutABackEndFramesAreStillCounted) {
    Runtime rt;
    rt.CreateObject("Camera").AddComponent<Camera>();
    RenderSystem& r = rt.Service<RenderSystem>();
    rt.Step(5);
    // The comparison works without a back end: the first of five frames counts as rasterised and
    // the four equal ones as skipped.
    EXPECT_EQ(r.RasterisedFrames(), 1u);
    EXPECT_EQ(r.SkippedFrames(), 4u);
}

}  // namespace
}  // namespace idle_frames_test
}  // namespace engine
