/*
 * Checks the order in which a frame's items are drawn, at two levels. The parameterised cases hand
 * bare sort keys to SortDrawOrder and compare the list of indices it fills in. The DrawFrameTest
 * fixture builds a small scene, asks RenderSystem for a DrawFrame without stepping the runtime,
 * and maps drawn items back to object names through a red level unique to each sprite. Sorting
 * layers and screen size are set through static calls, so the fixture sets them before each test
 * and resets them afterwards.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace draw_order_test {
namespace {

struct OrderCase {
    const char* name;
    std::vector<SortKey> keys;
    // Indices into keys in drawing order, not the rank of each key: depths 1, 9, 5 on one layer
    // and order give {1, 2, 0}, since key 1 is the farthest and key 0 the nearest.
    std::vector<uint32_t> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name for a failing
// parameter instead of its raw bytes.
void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class SortDrawOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(SortDrawOrderTest, LayerThenOrderThenFartherFirst) {
    std::vector<uint32_t> order;
    SortDrawOrder(GetParam().keys, order);
    EXPECT_EQ(order, GetParam().expected);
}

// The lambda at the end makes each case name the suffix of its test name, so names must be unique
// and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SortDrawOrderTest,
    ::testing::Values(OrderCase{"LayerBeatsOrderAndDepth", {{1, -5, 1}, {0, 50, 100}}, {1, 0}},
                      OrderCase{"OrderBeatsDepth", {{0, 2, 100}, {0, 1, 1}}, {1, 0}},
                      OrderCase{"NegativeOrderFirst", {{0, 0, 0}, {0, -1, 0}}, {1, 0}},
                      OrderCase{
                          "FartherFirstWithinOrder", {{0, 0, 1}, {0, 0, 9}, {0, 0, 5}}, {1, 2, 0}},
                      OrderCase{"TiesKeepListOrder", {{0, 0, 3}, {0, 0, 3}, {0, 0, 3}}, {0, 1, 2}},
                      OrderCase{"AllThreeKeys",
                                {{2, 0, 0}, {0, 1, 5}, {0, 1, 7}, {1, -3, 0}, {0, 0, 0}},
                                {4, 2, 1, 3, 0}},
                      OrderCase{"Empty", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A small scene: a camera at z = -10 and renderers the tests place.
class DrawFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SortingLayers::Define({"Background", "Default", "Pieces"});
        Screen::ReportSize(400, 800);
        Object& cam = rt.CreateObject("Camera");
        cam.GetTransform().SetPosition({0, 0, -10});
        camera = &cam.AddComponent<Camera>();
    }
    void TearDown() override {
        SortingLayers::Define({});
        Screen::ReportSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
    }

    // Each sprite gets its own red level, by which the drawn items are told apart.
    SpriteRenderer& AddSprite(const std::string& name, const std::string& layer, int order,
                              float z) {
        Object& o = rt.CreateObject(name);
        o.GetTransform().SetPosition({0, 0, z});
        auto& sr = o.AddComponent<SpriteRenderer>();
        sr.sprite = SpriteLibrary::Get("circle");
        sr.sortingLayerName = layer;
        sr.sortingOrder = order;
        names.push_back(name);
        // The level is the sprite's position in names, counted from one, over 64: the third sprite
        // gets 3/64. Dividing by a power of two keeps it exact in a float.
        sr.color = Color(static_cast<float>(names.size()) / 64.0f, 1, 1, 1);
        return sr;
    }

    // Object names of the first camera's draws, in drawing order.
    std::vector<std::string> DrawnNames() {
        DrawFrame frame;
        rt.Service<RenderSystem>().BuildFrame(frame);
        std::vector<std::string> drawn;
        if (frame.cameras.empty()) return drawn;
        for (uint32_t i : frame.cameras[0].order) {
            // Adding 0.5 before the cast rounds to the nearest integer: 3/64 gives 3.5, cut to 3,
            // which is names[2].
            auto index = static_cast<size_t>(frame.items[i].color.x * 64.0f + 0.5f);
            drawn.push_back(index >= 1 && index <= names.size() ? names[index - 1] : "?");
        }
        return drawn;
    }

    std::vector<std::string> names;
    Runtime rt;
    Camera* camera = nullptr;
};

TEST_F(DrawFrameTest, SortsByNamedLayerThenOrderThenDepth) {
    // Seen from z = -10, piece-back is 12 away and piece-front 9, so the back one comes first.
    // piece-top is 15 away, yet its higher order puts it last.
    AddSprite("piece-front", "Pieces", 0, -1);
    AddSprite("board", "Background", 10, -5);
    AddSprite("piece-back", "Pieces", 0, 2);
    AddSprite("track", "Default", 3, 0);
    AddSprite("piece-top", "Pieces", 1, 5);
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"board", "track", "piece-back", "piece-front",
                                                      "piece-top"}));
}

TEST_F(DrawFrameTest, UnknownLayerDrawsOnDefault) {
    AddSprite("on-default", "Default", 1, 0);
    // Order 0 places this before on-default only if both ended up on the same layer; on-pieces has
    // order -9 and still comes last because its layer does.
    AddSprite("on-missing", "NoSuchLayer", 0, 0);
    AddSprite("on-pieces", "Pieces", -9, 0);
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"on-missing", "on-default", "on-pieces"}));
}

TEST_F(DrawFrameTest, DepthFollowsTheCameraNotTheWorldAxis) {
    AddSprite("near-x", "Default", 0, 0).GetTransform().SetPosition({1, 0, 0});
    AddSprite("far-x", "Default", 0, 0).GetTransform().SetPosition({5, 0, 0});
    // Looking along +x from the left, the sprite at x = 5 is the farther one.
    camera->GetTransform().SetPosition({-10, 0, 0});
    // The yaw of 90 degrees makes x the viewing axis, giving depths of 11 and 15. Both sprites
    // have z = 0, so world z could not tell them apart.
    camera->GetTransform().SetEulerAngles({0, 90, 0});
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"far-x", "near-x"}));
}

TEST_F(DrawFrameTest, SkipsWhatIsNotVisible) {
    AddSprite("shown", "Default", 0, 0);
    AddSprite("disabled", "Default", 0, 0).SetEnabled(false);
    AddSprite("inactive", "Default", 0, 0).GetObject().SetActive(false);
    AddSprite("no-sprite", "Default", 0, 0).sprite = nullptr;
    Object& culled = AddSprite("culled", "Default", 0, 0).GetObject();
    // This is the object's layer, matched against the camera's culling mask by bit number, and has
    // nothing to do with the sorting layer.
    culled.layer = 5;
    camera->cullingMask = ~(1u << 5);
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"shown"}));
}

TEST_F(DrawFrameTest, CamerasDrawByDepthWithTheirOwnBackground) {
    Object& second = rt.CreateObject("Overlay camera");
    auto& front = second.AddComponent<Camera>();
    // The camera created last has the lower depth, so it must become cameras[0]; creation order
    // would put it second.
    front.depth = 1;
    front.clearFlags = CameraClearFlags::Nothing;
    camera->depth = 2;
    camera->backgroundColor = Color(0.5f, 0.0f, 0.0f, 1.0f);
    DrawFrame frame;
    rt.Service<RenderSystem>().BuildFrame(frame);
    ASSERT_EQ(frame.cameras.size(), 2u);
    EXPECT_FALSE(frame.cameras[0].clear);
    EXPECT_TRUE(frame.cameras[1].clear);
    EXPECT_EQ(frame.cameras[1].background, camera->backgroundColor);
    EXPECT_EQ(frame.width, 400);
    EXPECT_EQ(frame.height, 800);
}

TEST_F(DrawFrameTest, SlicedSpritesAreBuiltAtTheirSizeAndFlipMirrors) {
    SpriteRenderer& sr = AddSprite("outline", "Default", 0, 0);
    sr.sprite = SpriteLibrary::Get("roundedRect_outline");
    sr.drawMode = SpriteDrawMode::Sliced;
    sr.size = {3.0f, 1.5f};
    sr.flipX = true;
    DrawItem item;
    ASSERT_TRUE(sr.CollectDraw(item));
    EXPECT_NEAR(item.mesh->bounds.Size().x, 3.0f, 1e-5f);
    EXPECT_NEAR(item.mesh->bounds.Size().y, 1.5f, 1e-5f);
    // The object sits unscaled at the origin, so the model matrix can turn x = 1 into -1 only
    // through the flip. The size is in the mesh, as the bounds above show.
    glm::vec4 right = item.model * glm::vec4(1, 0, 0, 1);
    EXPECT_FLOAT_EQ(right.x, -1.0f);
}

}  // namespace
}  // namespace draw_order_test
}  // namespace engine
