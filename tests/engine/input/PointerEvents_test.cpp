/*
 * Moves a simulated pointer over world colliders and UI images, steps the Runtime and checks which
 * objects heard which events. Recorder components on different objects append to one shared log,
 * so comparing the whole log checks both the receivers and the order between them. Input is fed
 * first, handled in Step (uikit::Click covers a full press and release), and the log is read
 * afterwards. Tests with several phases clear the log in between, since it otherwise keeps
 * growing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/PointerEvents.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/UiKit.h"

namespace pointer_events_test {
namespace {

using engine::PointerEventData;

// Writes every pointer event it hears as "Name:Event".
class Recorder : public engine::Component,
                 public engine::PointerDownHandler,
                 public engine::PointerUpHandler,
                 public engine::PointerClickHandler,
                 public engine::BeginDragHandler,
                 public engine::DragHandler,
                 public engine::EndDragHandler,
                 public engine::PointerEnterHandler,
                 public engine::PointerExitHandler {
  public:
    // The log is borrowed, not owned; the fixture passes the same vector to all its recorders.
    explicit Recorder(std::vector<std::string>* log) : log_(log) {}
    void OnPointerDown(PointerEventData&) override { Add("Down"); }
    void OnPointerUp(PointerEventData&) override { Add("Up"); }
    void OnPointerClick(PointerEventData&) override { Add("Click"); }
    // Keeps both positions so a test can tell where the drag was recognised from where the press
    // began.
    void OnBeginDrag(PointerEventData& d) override {
        Add("BeginDrag");
        beginAt = d.position;
        pressAt = d.pressPosition;
    }
    void OnDrag(PointerEventData&) override { Add("Drag"); }
    void OnEndDrag(PointerEventData&) override { Add("EndDrag"); }
    void OnPointerEnter(PointerEventData&) override { Add("Enter"); }
    void OnPointerExit(PointerEventData&) override { Add("Exit"); }
    // Both components start at -1, so a begin-drag that never came cannot pass for one with a
    // press at (0, 0).
    glm::vec2 beginAt{-1}, pressAt{-1};

  private:
    void Add(const char* what) { log_->push_back(GetObject().name + ":" + what); }
    std::vector<std::string>* log_;
};

// Tests that leave screenToWorld alone use the same numbers for pixels and world units: a press at
// (100, 100) is meant for a collider at (100, 100).
class PointerRouting : public ::testing::Test {
  protected:
    PointerRouting() {
        events = &rt.Service<engine::PointerEvents>();
        input = &rt.Service<engine::InputSystem>();
    }

    // A world box collider of one unit at (x, y, z) with a recorder.
    engine::Object& WorldBox(const std::string& name, glm::vec3 at, glm::vec2 size = {1, 1}) {
        engine::Object& o = rt.CreateObject(name);
        o.GetTransform().SetPosition(at);
        o.AddComponent<engine::BoxCollider2D>().size = size;
        o.AddComponent<Recorder>(&log);
        return o;
    }
    // Tells whether the entry occurs at all since the last clear, not when or how often.
    bool Logged(const std::string& entry) const {
        return std::find(log.begin(), log.end(), entry) != log.end();
    }

    engine::Runtime rt;
    engine::PointerEvents* events;
    engine::InputSystem* input;
    std::vector<std::string> log;
};

TEST_F(PointerRouting, BlockingPanel_SwallowsPressOverWorldCollider) {
    // World units are screen pixels / 100 here.
    events->screenToWorld = [](glm::vec2 s) { return s / 100.0f; };
    // Pixel (400, 300) / 100 gives world (4, 3), the middle of this box. The panel covers that
    // pixel too, so blocking alone decides who gets the press.
    WorldBox("Piece", {4, 3, 0});
    auto& canvas = uikit::MakeCanvas(rt);
    auto& panel = uikit::MakeImage(rt, canvas.GetObject(), "Panel", {800, 600});
    auto& group = panel.GetObject().AddComponent<engine::PanelGroup>();

    uikit::Click(rt, {400, 300});
    EXPECT_FALSE(Logged("Piece:Down"));

    // The same panel no longer blocking lets the press through to the world.
    group.blocksRaycasts = false;
    uikit::Click(rt, {400, 300});
    EXPECT_TRUE(Logged("Piece:Down"));
    EXPECT_TRUE(Logged("Piece:Click"));
}

// Smaller z is nearer the camera. The boxes are created as Far, Near, Middle, so neither creation
// order nor its reverse would give the expected result by chance.
TEST_F(PointerRouting, OverlappingColliders_NearestToCameraTakesThePress) {
    WorldBox("Far", {100, 100, 1}, {50, 50});
    WorldBox("Near", {100, 100, -1}, {50, 50});
    WorldBox("Middle", {100, 100, 0}, {50, 50});
    auto hits = events->RaycastAll({100, 100});
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0]->name, "Near");
    EXPECT_EQ(hits[2]->name, "Far");
    uikit::Click(rt, {100, 100});
    // Comparing the whole log also proves that the two boxes behind hear nothing, not even Enter.
    EXPECT_EQ(log, (std::vector<std::string>{"Near:Enter", "Near:Down", "Near:Up", "Near:Click"}));
}

TEST_F(PointerRouting, EventGoesToNearestAncestorWithHandler) {
    engine::Object& parent = rt.CreateObject("Parent");
    parent.AddComponent<Recorder>(&log);
    engine::Object& child = rt.CreateObject("Child");
    child.GetTransform().SetParent(&parent.GetTransform());
    // The child has the collider but no handler, the parent the handler but no collider, so the
    // press can reach the recorder only by climbing from the child.
    child.AddComponent<engine::CircleCollider2D>().radius = 10;
    input->FeedPointerDown({0, 0});
    rt.Step();
    EXPECT_TRUE(Logged("Parent:Down"));

    // An inactive object hears nothing and hides nothing.
    log.clear();
    // The release is stepped before the child is switched off, so the next down counts as a new
    // press. With the child inactive, no collider is left at (0, 0).
    input->FeedPointerUp({0, 0});
    rt.Step();
    child.SetActive(false);
    input->FeedPointerDown({0, 0});
    rt.Step();
    EXPECT_FALSE(Logged("Parent:Down"));
}

TEST_F(PointerRouting, DragAndUp_ReachPressedObjectAfterPointerLeavesIt) {
    WorldBox("Piece", {0, 0, 0}, {20, 20});
    WorldBox("Other", {200, 0, 0}, {20, 20});
    input->FeedPointerDown({0, 0});
    rt.Step();
    // One jump of 200 pixels both changes the hovered object and passes the drag threshold, so a
    // single step yields Exit, Enter, BeginDrag and Drag, in that order. Other is entered but gets
    // neither drag nor release, which stay with the pressed Piece.
    input->FeedPointerMove({200, 0});
    rt.Step();
    input->FeedPointerUp({200, 0});
    rt.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"Piece:Enter", "Piece:Down", "Piece:Exit",
                                             "Other:Enter", "Piece:BeginDrag", "Piece:Drag",
                                             "Piece:Up", "Piece:EndDrag"}));
    // Released over another object: no click anywhere.
    EXPECT_FALSE(Logged("Piece:Click"));
    EXPECT_FALSE(Logged("Other:Click"));
}

TEST_F(PointerRouting, BeginDrag_WaitsForThreshold) {
    auto& piece = WorldBox("Piece", {0, 0, 0}, {100, 100});
    auto* rec = piece.GetComponent<Recorder>();
    events->dragThreshold = 10.0f;
    input->FeedPointerDown({0, 0});
    input->FeedPointerMove({6, 7.9f});  // 9.99 px away
    rt.Step();
    EXPECT_FALSE(Logged("Piece:BeginDrag"));
    EXPECT_FALSE(Logged("Piece:Drag"));
    // The threshold is inclusive: sqrt(36 + 64) = 10 already starts the drag.
    input->FeedPointerMove({6, 8});  // exactly 10 px
    rt.Step();
    EXPECT_TRUE(Logged("Piece:BeginDrag"));
    EXPECT_EQ(rec->beginAt, glm::vec2(6, 8));
    EXPECT_EQ(rec->pressAt, glm::vec2(0, 0));
    // A press held still and released on the object stays a click.
    log.clear();
    // Three inputs in one step are handled in the order fed. The first release ends the drag, yet
    // still gives a Click between Up and EndDrag because it lands on the pressed object. The
    // second press gives no BeginDrag although it is some 42 pixels from the first one: distance
    // counts from the new press point.
    input->FeedPointerUp({6, 8});
    input->FeedPointerDown({30, 30});
    input->FeedPointerUp({30, 30});
    rt.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"Piece:Up", "Piece:Click", "Piece:EndDrag",
                                             "Piece:Down", "Piece:Up", "Piece:Click"}));
}

TEST_F(PointerRouting, TouchAndMouse_DriveOnePointer) {
    WorldBox("Piece", {50, 50, 0}, {20, 20});
    // The last argument is the finger's id, whereas TouchPosition takes an index in the list of
    // touches: finger 4 is at index 1.
    input->FeedPointerDown({50, 50}, 3);
    input->FeedPointerDown({500, 500}, 4);
    rt.Step();
    EXPECT_EQ(input->TouchCount(), 2);
    EXPECT_EQ(input->TouchPosition(1), glm::vec2(500, 500));
    EXPECT_TRUE(input->Pointer().isPressed);
    EXPECT_TRUE(input->Pointer().wasPressedThisFrame);
    // The pointer follows the first finger, not the second.
    EXPECT_EQ(input->Pointer().position, glm::vec2(50, 50));
    EXPECT_TRUE(Logged("Piece:Down"));
    input->FeedPointerUp({50, 50}, 3);
    rt.Step();
    // Finger 4 is still down, but the pointer does not pass over to it: lifting the first finger
    // releases the pointer.
    EXPECT_FALSE(input->Pointer().isPressed);
    EXPECT_TRUE(input->Pointer().wasReleasedThisFrame);
    EXPECT_EQ(input->TouchCount(), 1);
    // A lifted finger leaves the object it hovered.
    EXPECT_TRUE(Logged("Piece:Exit"));
    // The release flag lasts a single frame, so one step without new input clears it.
    rt.Step();
    EXPECT_FALSE(input->Pointer().wasReleasedThisFrame);
}

TEST_F(PointerRouting, UiRaycast_ReturnsHitObjectsTopmostFirst) {
    auto& back = uikit::MakeCanvas(rt, {800, 600}, 0);
    auto& front = uikit::MakeCanvas(rt, {800, 600}, 5);
    uikit::MakeImage(rt, back.GetObject(), "Back", {100, 100});
    auto& menu = uikit::MakeImage(rt, front.GetObject(), "Menu", {100, 100});
    uikit::MakeImage(rt, menu.GetObject(), "Item", {50, 50});
    // Label is made last and shares Item's size and parent, so it could come out on top; with
    // raycastTarget off it is left out of the hits.
    uikit::MakeImage(rt, menu.GetObject(), "Label", {50, 50}).raycastTarget = false;
    std::vector<std::string> names;
    for (engine::Object* o : rt.Service<engine::UiSystem>().Raycast({400, 300}))
        names.push_back(o->name);
    // Front canvas (order 5) comes before back (order 0), and within a canvas a child before its
    // parent.
    EXPECT_EQ(names, (std::vector<std::string>{"Item", "Menu", "Back"}));
    // This point is 390 pixels left of the hit at (400, 300), well beyond a menu 100 wide, so the
    // empty result shows that a canvas by itself is no hit.
    EXPECT_TRUE(front.Raycast({10, 10}).empty());
}

}  // namespace
}  // namespace pointer_events_test
