#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/PointerEvents.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"

namespace world_pointer_test {
namespace {

using engine::PointerEventData;

// Follows the pointer in the world while dragged, as a board piece does, and notes what it hears.
class Draggable : public engine::Component,
                  public engine::PointerDownHandler,
                  public engine::DragHandler,
                  public engine::PointerUpHandler {
  public:
    void OnPointerDown(PointerEventData& d) override {
        heard.push_back("Down");
        grab = World(d.position) - glm::vec2(GetTransform().Position());
    }
    void OnDrag(PointerEventData& d) override {
        heard.push_back("Drag");
        glm::vec2 at = World(d.position) - grab;
        GetTransform().SetPosition({at, GetTransform().Position().z});
    }
    void OnPointerUp(PointerEventData&) override { heard.push_back("Up"); }

    std::vector<std::string> heard;
    glm::vec2 grab{0.0f};

  private:
    static glm::vec2 World(glm::vec2 screen) {
        return engine::Runtime::Current().Service<engine::PointerEvents>().screenToWorld(screen);
    }
};

// A portrait screen and a camera away from the origin, so that screen pixels and world units
// differ in scale and in origin. Only the input service is made: pointer routing comes with it.
class WorldPointer : public ::testing::Test {
  protected:
    WorldPointer() {
        engine::Screen::ReportSize(540, 960);
        engine::Object& cam = rt.CreateObject("Main Camera");
        cam.tag = "MainCamera";
        cam.GetTransform().SetPosition({3, -1, -10});
        camera = &cam.AddComponent<engine::Camera>();
        camera->orthographicSize = 4;  // 120 pixels a unit
        input = &rt.Service<engine::InputSystem>();
    }
    ~WorldPointer() override {
        engine::Screen::ReportSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
    }
    Draggable& Box(const std::string& name, glm::vec3 at) {
        engine::Object& o = rt.CreateObject(name);
        o.GetTransform().SetPosition(at);
        o.AddComponent<engine::BoxCollider2D>().size = {1, 1};
        return o.AddComponent<Draggable>();
    }
    glm::vec2 ScreenOf(glm::vec2 world) const {
        return glm::vec2(camera->WorldToScreenPoint({world, 0.0f}));
    }

    engine::Runtime rt;
    engine::Camera* camera;
    engine::InputSystem* input;
};

TEST_F(WorldPointer, PressDragAndReleaseReachTheColliderThroughTheCamera) {
    Draggable& piece = Box("Piece", {2, 0, 0});
    glm::vec2 start = ScreenOf({2.25f, 0.1f});
    input->FeedPointerDown(start);
    rt.Step();
    // A press a quarter unit right of the centre: the conversion lands in world units.
    EXPECT_NEAR(piece.grab.x, 0.25f, 1e-4f);
    EXPECT_NEAR(piece.grab.y, 0.1f, 1e-4f);
    // Two units right and one down, in steps; the piece keeps the grab offset under the pointer.
    for (int i = 1; i <= 4; ++i) {
        input->FeedPointerMove(start + glm::vec2(60.0f * i, -30.0f * i));
        rt.Step();
    }
    input->FeedPointerUp(start + glm::vec2(240.0f, -120.0f));
    rt.Step();
    EXPECT_EQ(piece.heard,
              (std::vector<std::string>{"Down", "Drag", "Drag", "Drag", "Drag", "Up"}));
    glm::vec3 at = piece.GetTransform().Position();
    EXPECT_NEAR(at.x, 4.0f, 1e-3f);
    EXPECT_NEAR(at.y, -1.0f, 1e-3f);
}

TEST_F(WorldPointer, TheNearestColliderUnderThePointerTakesThePress) {
    // Overlapping boxes: the back one spans x 1.5..2.5, the front one 2..3 and stands nearer.
    Draggable& back = Box("Back", {2, 0, 1});
    Draggable& front = Box("Front", {2.5f, 0, -1});
    struct Case {
        const char* where;
        glm::vec2 world;
        const Draggable* taker;
    } cases[] = {
        {"overlap", {2.25f, 0}, &front},
        {"back only", {1.75f, 0}, &back},
        {"front only", {2.75f, 0}, &front},
        {"neither", {0.5f, 0}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        back.heard.clear();
        front.heard.clear();
        input->FeedPointerDown(ScreenOf(c.world));
        input->FeedPointerUp(ScreenOf(c.world));
        rt.Step();
        for (const Draggable* d : {&back, &front}) {
            EXPECT_EQ(d->heard.size(), d == c.taker ? 2u : 0u) << d->GetObject().name;
        }
    }
}

}  // namespace
}  // namespace world_pointer_test
