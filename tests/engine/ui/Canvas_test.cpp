// A canvas lays out again only when something its layout reads changed, and raycasts answer from
// what the last layout left. Each case changes one thing through the real API between frames and
// checks that the frame's layout equals a full layout made afterwards, and that pointers hit what
// the player sees.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiKit.h"

namespace canvas_test {
namespace {

// Where one object stands, as drawing and raycasts see it.
struct Placed {
    // Part of the comparison, so two placements match only when their objects also come in the
    // same order.
    std::string name;
    glm::vec3 local{0.0f};
    std::array<glm::vec2, 4> corners{};
    glm::vec2 size{0.0f}, anchorMin{0.0f}, anchorMax{0.0f}, pivot{0.0f};
    // Floats are compared exactly, with no tolerance: a frame that lands a rounding step away from
    // the full layout counts as different.
    bool operator==(const Placed&) const = default;
};

// Goes depth first, a parent before its children, so an index means the same object in two lists
// taken with no change to the hierarchy between them. Active state is not checked here, and an
// object without a RectTransform keeps zeros in the rect fields.
void Collect(engine::Object& o, std::vector<Placed>& out) {
    Placed p{o.name, o.GetTransform().LocalPosition()};
    if (auto* r = o.GetComponent<engine::RectTransform>()) {
        p.corners = r->WorldCorners();
        p.size = r->Size();
        p.anchorMin = r->AnchorMin();
        p.anchorMax = r->AnchorMax();
        p.pivot = r->Pivot();
    }
    out.push_back(p);
    for (engine::Transform* child : o.GetTransform().Children()) Collect(child->GetObject(), out);
}

// A scaled canvas with a stretched panel holding a grid of buttons and a corner button, and a
// clipping view beside it.
struct Screen {
    // Declared first, so it is built before the Refs and pointers below and destroyed after them.
    engine::Runtime rt;
    engine::Canvas* canvas = nullptr;
    engine::CanvasScaler* scaler = nullptr;
    engine::RectTransform* panel = nullptr;
    engine::PanelGroup* group = nullptr;
    engine::GridLayoutGroup* grid = nullptr;
    // In order of creation, which stops matching the sibling order once a case reorders the grid.
    // Refs rather than raw pointers, because one case destroys a cell and its entry must then test
    // false.
    std::vector<engine::Ref<engine::Button>> cells;
    engine::Button* corner = nullptr;
    engine::RectTransform* view = nullptr;
    std::vector<std::string> clicks;

    Screen() {
        rt.Service<engine::PointerEvents>();
        canvas = &uikit::MakeCanvas(rt, {800, 600});
        scaler = &canvas->GetObject().AddComponent<engine::CanvasScaler>();
        scaler->referenceResolution = {800, 600};
        scaler->matchWidthOrHeight = 0.5f;
        // The negative size is a delta against the stretched anchors set next: on the 800×600
        // canvas the panel becomes 600×500 and spans x 100..700, y 50..550.
        panel = &uikit::MakeRect(rt, canvas->GetObject(), "Panel", {-200, -100});
        panel->SetAnchors({0, 0}, {1, 1});
        panel->SetAnchoredPosition({0, 0});
        group = &panel->GetObject().AddComponent<engine::PanelGroup>();
        auto& gridRect = uikit::MakeRect(rt, panel->GetObject(), "Grid", {400, 300});
        gridRect.SetAnchors({0, 1}, {0, 1});
        gridRect.SetPivot({0, 1});
        gridRect.SetAnchoredPosition({10, -10});
        grid = &gridRect.GetObject().AddComponent<engine::GridLayoutGroup>();
        // Five such cells with their gaps take 5·60 + 4·10 = 340 of the grid's 400 width and six
        // would need 410, so seven cells cannot stand in one row.
        grid->cellSize = {60, 40};
        grid->spacing = {10, 10};
        for (int i = 0; i < 7; ++i) AddCell("Cell" + std::to_string(i));
        corner = &Button(panel->GetObject(), "Corner", {50, 50}, {-25, -25});
        // Anchored to the panel's top right at (700, 550), 25 in from both sides, which puts the
        // centre at (675, 525).
        engine::RectTransform& cr = *corner->GetComponent<engine::RectTransform>();
        cr.SetAnchors({1, 1}, {1, 1});
        cr.SetAnchoredPosition({-25, -25});
        view = &uikit::MakeRect(rt, canvas->GetObject(), "View", {100, 100}, {300, -200});
        // Off at first, so that Outside can be pressed until a case switches the mask on.
        view->GetObject().AddComponent<engine::RectMask>().SetEnabled(false);
        Button(view->GetObject(), "Inside", {100, 40}, {0, 30});
        Button(view->GetObject(), "Outside", {100, 40}, {0, -80});
        // Lays everything out once before a case touches it. Without this the first layout would
        // take in the case's change along with all the rest and hide a change that goes unnoticed.
        rt.Step();
    }

    // The listener keeps this, so a Screen must stay where it was built; it copies the name, which
    // may be a temporary.
    engine::Button& Button(engine::Object& parent, const std::string& name, glm::vec2 size,
                           glm::vec2 at) {
        auto& b = uikit::MakeButton(rt, parent, name, size, at);
        b.onClick.AddListener([this, name] { clicks.push_back(name); });
        return b;
    }
    // Made 1×1 at the origin, because its size and place are the grid's to give.
    engine::Button& AddCell(const std::string& name) {
        cells.emplace_back(&Button(grid->GetObject(), name, {1, 1}, {0, 0}));
        return *cells.back();
    }
    // Follows the Ref unchecked: test cells[i] first where the cell may have been destroyed.
    engine::Object& Cell(size_t i) { return cells[i]->GetObject(); }
    engine::RectTransform& CellRect(size_t i) {
        return *cells[i]->GetComponent<engine::RectTransform>();
    }

    std::vector<Placed> Placement() {
        std::vector<Placed> out;
        Collect(canvas->GetObject(), out);
        return out;
    }
    // Where the centre of an object is on the screen now.
    glm::vec2 CentreOf(engine::Object& o) {
        // Opposite corners share their midpoint with the rectangle even when it is turned or
        // scaled, so this needs no axis-aligned box.
        auto c = o.GetComponent<engine::RectTransform>()->WorldCorners();
        return (c[0] + c[2]) * 0.5f;
    }
    // Forgets earlier clicks first, then gives the name of the first button that heard this one,
    // or an empty string when none did.
    std::string ClickAt(glm::vec2 p) {
        clicks.clear();
        uikit::Click(rt, p);
        return clicks.empty() ? "" : clicks.front();
    }
};

// The change is applied to a Screen that has already been laid out; it may step frames itself when
// it needs a state in between.
struct Change {
    const char* what;
    std::function<void(Screen&)> apply;
};

// Every kind of thing the layout reads, changed between two frames.
const Change kLayoutChanges[] = {
    {"grid cell size",
     [](Screen& s) {
         // Four cells across now take 4·80 + 3·10 = 350 and five would need 440, so the cells wrap
         // differently as well as grow.
         s.grid->cellSize = {80, 50};
     }},
    {"grid spacing",
     [](Screen& s) {
         s.grid->spacing = {0, 30};
     }},
    {"grid padding",
     [](Screen& s) {
         s.grid->padding = {20, 0, 15, 0};
     }},
    {"grid alignment",
     [](Screen& s) { s.grid->childAlignment = engine::LayoutAlignment::MiddleCenter; }},
    {"grid constraint",
     [](Screen& s) {
         s.grid->constraint = engine::GridLayoutGroup::Constraint::FixedRowCount;
         s.grid->constraintCount = 3;
     }},
    {"grid switched off and a cell moved, then on",
     [](Screen& s) {
         // The frames between let the move be over before the grid returns, so switching it on is
         // the only news in the last frame and must by itself cause a layout.
         s.grid->SetEnabled(false);
         s.rt.Step();
         s.Cell(0).GetTransform().SetLocalPosition({5, 5, 0});
         s.rt.Step();
         s.grid->SetEnabled(true);
     }},
    {"cell hidden", [](Screen& s) { s.Cell(1).SetActive(false); }},
    {"cell shown again",
     [](Screen& s) {
         // The step lets a frame see the cell gone; hidden and shown within one frame, the two
         // would cancel out.
         s.Cell(1).SetActive(false);
         s.rt.Step();
         s.Cell(1).SetActive(true);
     }},
    {"cell destroyed", [](Screen& s) { s.rt.Destroy(&s.Cell(2)); }},
    {"cell created", [](Screen& s) { s.AddCell("Late"); }},
    {"cell put first", [](Screen& s) { s.Cell(4).GetTransform().SetAsFirstSibling(); }},
    {"cell moved by game code",
     [](Screen& s) {
         // None of the grid's own fields change here, only a position that the grid is meant to
         // decide.
         s.Cell(3).GetTransform().SetLocalPosition({-90, 40, 0});
     }},
    {"cell pivot",
     [](Screen& s) {
         // The pivot is the point a position refers to, so the same cell area needs another
         // position once it moves.
         s.CellRect(5).SetPivot({0, 1});
     }},
    {"corner moved under the grid",
     [](Screen& s) { s.corner->GetTransform().SetParent(&s.grid->GetTransform(), false); }},
    {"panel size",
     [](Screen& s) {
         // On the 800×600 canvas this makes the panel 500×550, and the grid and corner anchored to
         // its edges have to follow.
         s.panel->SetSizeDelta({-300, -50});
     }},
    {"panel anchors",
     [](Screen& s) {
         // The anchors now span 0.2..1 of the width and 0..0.8 of the height, 640×480, and the
         // size delta of (-200, -100) leaves 440×380.
         s.panel->SetAnchors({0.2f, 0}, {1, 0.8f});
     }},
    {"panel pivot",
     [](Screen& s) {
         s.panel->SetPivot({0, 0});
     }},
    {"panel hidden and shown",
     [](Screen& s) {
         // The screen changes while the panel is hidden, so on its return it has to catch up with
         // a change made in an earlier frame.
         s.panel->GetObject().SetActive(false);
         s.rt.Service<engine::UiSystem>().SetScreenSize({1000, 500});
         s.rt.Step();
         s.panel->GetObject().SetActive(true);
     }},
    {"screen size",
     [](Screen& s) {
         // Against the 800×600 reference the width grows by 1.25 and the height shrinks to about
         // 0.83, so the shape changes and not just the scale.
         s.rt.Service<engine::UiSystem>().SetScreenSize({1000, 500});
     }},
    {"screen size under a constant scale",
     [](Screen& s) {
         s.scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ConstantPixelSize;
         // Takes in the new scale mode first, so the screen size alone is left for the last frame
         // to notice.
         s.rt.Step();
         s.rt.Service<engine::UiSystem>().SetScreenSize({900, 700});
     }},
    {"scaler reference",
     [](Screen& s) {
         s.scaler->referenceResolution = {1000, 750};
     }},
    {"scaler match", [](Screen& s) { s.scaler->matchWidthOrHeight = 1.0f; }},
    {"scaler switched off", [](Screen& s) { s.scaler->SetEnabled(false); }},
    {"canvas moved by game code",
     [](Screen& s) {
         s.canvas->GetTransform().SetLocalPosition({10, 10, 0});
     }},
};

TEST(CanvasLayout, EachChangeIsLaidOutAsAFullLayoutWouldLayItOut) {
    for (const Change& c : kLayoutChanges) {
        SCOPED_TRACE(c.what);
        // A new Screen for each change keeps one case's state out of the next.
        Screen s;
        c.apply(s);
        s.rt.Step();
        std::vector<Placed> frame = s.Placement();
        // Runs straight after the frame with nothing changed between, so a difference can only
        // come from what the frame failed to lay out.
        s.canvas->UpdateLayout();
        std::vector<Placed> full = s.Placement();
        // Must hold before the loop, which reads both lists by one index.
        ASSERT_EQ(frame.size(), full.size());
        for (size_t i = 0; i < frame.size(); ++i) EXPECT_EQ(frame[i], full[i]) << frame[i].name;
        // What a player presses lands where the layout put it.
        for (size_t i = 0; i < s.cells.size(); ++i) {
            // The destroyed cell's Ref is empty and must be tested before Cell follows it; a
            // hidden cell cannot be pressed.
            if (!s.cells[i] || !s.Cell(i).ActiveInHierarchy()) continue;
            EXPECT_EQ(s.ClickAt(s.CentreOf(s.Cell(i))), s.Cell(i).name);
        }
    }
}

TEST(CanvasLayout, NothingChangedLeavesEveryRectWhereItWas) {
    Screen s;
    std::vector<Placed> before = s.Placement();
    // Idle frames first, then a full layout: neither may make the rects drift.
    s.rt.Step(3);
    EXPECT_EQ(s.Placement(), before);
    s.canvas->UpdateLayout();
    EXPECT_EQ(s.Placement(), before);
}

// Things only a raycast reads, changed without a layout between them and the press.
TEST(CanvasRaycast, PressesFollowWhatChangedSinceTheLastLayout) {
    struct Case {
        const char* what;
        std::function<void(Screen&)> apply;
        glm::vec2 at;
        const char* hit;  // the button clicked, or "" for none
    };
    // Corner is 50×50 centred at (675, 525); under the view, Inside is centred at (700, 130)
    // and Outside, below the view, at (700, 20).
    const Case cases[] = {
        {"nothing", [](Screen&) {}, {675, 525}, "Corner"},
        {"button moved",
         [](Screen& s) {
             // Local to the panel, whose centre is at (400, 300), so the old place is left empty.
             s.corner->GetTransform().SetLocalPosition({0, 0, 0});
         },
         {675, 525},
         ""},
        {"button moved, pressed at its new place",
         [](Screen& s) {
             s.corner->GetTransform().SetLocalPosition({0, 0, 0});
         },
         {400, 300},
         "Corner"},
        {"button scaled up",
         [](Screen& s) {
             // Three times 50 is 150, so the button reaches x 750; unscaled it ends at 700 and a
             // press at 740 would miss.
             s.corner->GetTransform().SetLocalScale({3, 3, 1});
         },
         {740, 525},
         "Corner"},
        {"button turned a quarter",
         [](Screen& s) {
             auto& r = *s.corner->GetComponent<engine::RectTransform>();
             r.SetSizeDelta({200, 10});
             // Lays out the new 200×10 size, so that only the turn is still fresh at the press.
             // Turned, the button covers y 425..625 and takes y 600; unturned it covers just
             // 520..530.
             s.rt.Step();
             s.corner->GetTransform().SetLocalEulerAngles({0, 0, 90});
         },
         {675, 600},
         "Corner"},
        {"canvas's holder moved",
         [](Screen& s) {
             // Moves an ancestor and leaves the canvas's own local position alone; 100 to the
             // right takes the corner from x 675 to 775.
             engine::Object& holder = s.rt.CreateObject("Holder");
             s.canvas->GetTransform().SetParent(&holder.GetTransform(), false);
             s.rt.Step();
             holder.GetTransform().SetPosition({100, 0, 0});
         },
         {775, 525},
         "Corner"},
        {"button hidden",
         [](Screen& s) { s.corner->GetObject().SetActive(false); },
         {675, 525},
         ""},
        {"image switched off",
         [](Screen& s) { s.corner->targetGraphic->SetEnabled(false); },
         {675, 525},
         ""},
        {"image no raycast target",
         [](Screen& s) { s.corner->targetGraphic->raycastTarget = false; },
         {675, 525},
         ""},
        {"group lets raycasts through",
         [](Screen& s) { s.group->blocksRaycasts = false; },
         {675, 525},
         ""},
        {"group below a group that ignores it",
         [](Screen& s) {
             s.group->blocksRaycasts = false;
             // The inner group stops the panel's setting from reaching the button, which then
             // takes presses again.
             s.corner->GetObject().AddComponent<engine::PanelGroup>().ignoreParentGroups = true;
         },
         {675, 525},
         "Corner"},
        {"mask off, outside the view", [](Screen&) {}, {700, 20}, "Outside"},
        {"mask on, outside the view",
         [](Screen& s) { s.view->GetObject().GetComponent<engine::RectMask>()->SetEnabled(true); },
         {700, 20},
         ""},
        {"mask on, inside the view",
         [](Screen& s) { s.view->GetObject().GetComponent<engine::RectMask>()->SetEnabled(true); },
         {700, 130},
         "Inside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        c.apply(s);
        // Pressed straight after the change, with no step made here first.
        EXPECT_EQ(s.ClickAt(c.at), c.hit);
        // And again once it is laid out and nothing moves.
        EXPECT_EQ(s.ClickAt(c.at), c.hit);
    }
}

TEST(CanvasRaycast, HitsComeTopmostFirstAcrossOverlappingRects) {
    Screen s;
    auto& ui = s.rt.Service<engine::UiSystem>();
    // Three stacked images at the screen's centre, the last drawn on top.
    engine::Object& a = uikit::MakeImage(s.rt, s.canvas->GetObject(), "A", {300, 300}).GetObject();
    // A child of A while C is A's later sibling, so the expected order covers both a child over
    // its parent and a sibling over a whole subtree.
    uikit::MakeImage(s.rt, a, "B", {200, 200});
    uikit::MakeImage(s.rt, s.canvas->GetObject(), "C", {100, 100});
    auto names = [&](glm::vec2 p) {
        std::vector<std::string> out;
        for (engine::Object* o : ui.Raycast(p)) out.push_back(o->name);
        return out;
    };
    using Names = std::vector<std::string>;
    // The first round asks before a frame has run with the new images, the second after one. A
    // spans x 250..550, B 300..500 and C 350..450, so 480 is past C and 540 past B as well.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(names({400, 300}), (Names{"C", "B", "A"}));
        EXPECT_EQ(names({480, 300}), (Names{"B", "A"}));
        EXPECT_EQ(names({540, 300}), (Names{"A"}));
        EXPECT_EQ(names({10, 10}), Names{});
        s.rt.Step();
    }
}

// A resting mouse hears enter and exit as things move under it, without a pointer event.
TEST(CanvasRaycast, RestingPointerHoversWhatMovesUnderIt) {
    Screen s;
    std::vector<std::string> log;
    struct Hover : engine::Component, engine::PointerEnterHandler, engine::PointerExitHandler {
        std::vector<std::string>* log = nullptr;
        void OnPointerEnter(engine::PointerEventData&) override { log->push_back("enter"); }
        void OnPointerExit(engine::PointerEventData&) override { log->push_back("exit"); }
    };
    s.corner->GetObject().AddComponent<Hover>().log = &log;
    auto& input = s.rt.Service<engine::InputSystem>();
    // The only pointer input in the whole test; whatever is logged later comes from the button
    // moving.
    input.FeedPointerMove({100, 100});
    s.rt.Step(2);
    EXPECT_TRUE(log.empty());
    s.corner->GetTransform().SetPosition({100, 100, 0});
    s.rt.Step(2);
    EXPECT_EQ(log, std::vector<std::string>{"enter"});
    // The button now covers x 275..325 and has left the pointer at x 100.
    s.corner->GetTransform().SetPosition({300, 100, 0});
    s.rt.Step(2);
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "exit"}));
    // Hidden, it takes the hover away from what is under it; shown again, it takes it back.
    s.corner->GetTransform().SetPosition({100, 100, 0});
    s.corner->GetObject().SetActive(false);
    s.rt.Step();
    s.corner->GetObject().SetActive(true);
    s.rt.Step();
    // Both sides double, so the canvas scales by 2 whatever the match. The button goes from (100,
    // 100) to (200, 200) and covers 150..250, which leaves the resting pointer outside: the last
    // exit.
    s.rt.Service<engine::UiSystem>().SetScreenSize({1600, 1200});
    s.rt.Step(2);
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "exit", "enter", "exit"}));
}

}  // namespace
}  // namespace canvas_test
