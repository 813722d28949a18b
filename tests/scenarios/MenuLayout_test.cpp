// The menu played through the driver while its layouts are kept between frames: after each thing
// a player does (the grid scrolled, a pop-up opened, the resolution applied) every canvas stands
// exactly where a full layout puts it.
#include <string>
#include <vector>

#include "DriverScenario.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"

namespace menu_layout_test {
namespace {

using nlohmann::json;

struct Placed {
    std::string name;
    glm::vec3 local{0.0f};
    std::array<glm::vec2, 4> corners{};
    bool active = false;
    bool operator==(const Placed&) const = default;
};

void Collect(engine::Object& o, std::vector<Placed>& out) {
    Placed p{o.name, o.GetTransform().LocalPosition()};
    p.active = o.ActiveInHierarchy();
    if (auto* r = o.GetComponent<engine::RectTransform>()) p.corners = r->WorldCorners();
    out.push_back(p);
    for (engine::Transform* child : o.GetTransform().Children()) Collect(child->GetObject(), out);
}

class MenuLayout : public DriverScenario {
  protected:
    void Press(const std::string& button) { Do({{"cmd", "press"}, {"button", button}}); }
    void Pointer(const char* phase, float x, float y) {
        Do({{"cmd", "pointer"}, {"phase", phase}, {"x", x}, {"y", y}, {"space", "screen"}});
    }

    std::vector<Placed> Everything() {
        std::vector<Placed> out;
        for (engine::Canvas* c : driver.GetRuntime()->Service<engine::UiSystem>().Canvases())
            Collect(c->GetObject(), out);
        return out;
    }

    // Every canvas as the frames left it, then as a full layout lays it out.
    void ExpectLaidOutInFull(const std::string& after) {
        SCOPED_TRACE(after);
        engine::Runtime& rt = *driver.GetRuntime();
        auto canvases = rt.Service<engine::UiSystem>().Canvases();
        ASSERT_FALSE(canvases.empty());
        for (engine::Canvas* c : canvases) {
            std::vector<Placed> frame, full;
            Collect(c->GetObject(), frame);
            c->UpdateLayout();
            Collect(c->GetObject(), full);
            ASSERT_EQ(frame.size(), full.size());
            for (size_t i = 0; i < frame.size(); ++i) {
                EXPECT_EQ(frame[i], full[i]) << c->GetObject().name << " / " << frame[i].name;
            }
        }
    }
};

TEST_F(MenuLayout, EveryCanvasMatchesAFullLayoutAfterEachThingThePlayerDoes) {
    Do({{"cmd", "open"}, {"scene", "menu"}});
    Step(5);
    ExpectLaidOutInFull("menu opened");
    Press("quit");
    for (int i = 0; i < 4; ++i) {
        Step(3);
        ExpectLaidOutInFull("quit pop-up sliding in");
    }
    Press("popup:no");
    Step(30);
    ExpectLaidOutInFull("pop-up answered");
    Press("levels");
    Step(30);
    ExpectLaidOutInFull("levels shown");
    // A drag up over the grid, a frame for each step of it.
    std::vector<Placed> beforeDrag = Everything();
    Pointer("down", 540, 900);
    Step(1);
    for (int i = 1; i <= 6; ++i) {
        Pointer("drag", 540, 900 + 80.0f * static_cast<float>(i));
        Step(1);
        ExpectLaidOutInFull("grid dragged");
    }
    Pointer("up", 540, 1380);
    Step(10);
    ExpectLaidOutInFull("grid released");
    EXPECT_NE(Everything(), beforeDrag) << "the drag scrolled the grid";
    Do({{"cmd", "open"}, {"scene", "menu"}});
    Step(5);
    Press("settings");
    Step(5);
    Do({{"cmd", "resize"}, {"width", 800}, {"height", 600}});
    ExpectLaidOutInFull("window resized");
    Step(5);
    ExpectLaidOutInFull("window resized, frames later");
    Press("display_right");
    Press("apply");
    Step(5);
    EXPECT_EQ(State()["screen"], json::array({800, 600}));
    EXPECT_EQ(State()["fullscreen"], false);
    ExpectLaidOutInFull("window mode applied");
    // The menu again, at the new size.
    Do({{"cmd", "open"}, {"scene", "menu"}});
    Step(5);
    ExpectLaidOutInFull("menu opened again");
}

}  // namespace
}  // namespace menu_layout_test
