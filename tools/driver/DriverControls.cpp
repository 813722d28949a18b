/*
 * Works out which controls a player could press at this moment and where they stand. Each
 * candidate gets a press point inside its rectangle, and a raycast at that point must lead back to
 * the same control before its rectangle is reported. Coordinates keep y growing upwards until a
 * rectangle is written out, where they are flipped to a top left origin. The menu and the game
 * screen take separate paths, and a scene that is neither gives an empty object.
 */
#include "driver/DriverControls.h"

#include <algorithm>
#include <vector>

#include <glm/glm.hpp>

#include "driver/DriverMenu.h"
#include "engine/core/Runtime.h"
#include "engine/input/PointerEvents.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "frontend/LevelToggle.h"
#include "frontend/MenuManager.h"
#include "frontend/PopUp.h"
#include "game/GameManager.h"

namespace torvy::drive {
namespace {

using nlohmann::json;

// The point a press on the control lands on, in screen pixels (y up), or false without a
// rectangle.
bool PressPoint(engine::Object& control, float height, glm::vec2& at,
                std::array<glm::vec2, 4>& corners) {
    auto* rect = control.GetComponent<engine::RectTransform>();
    if (rect == nullptr) return false;
    corners = rect->WorldCorners();
    // Corners 0 and 2 are used as diagonal opposites, so a control from y 100 to 200 pressed at
    // height 0.95 is hit at y 195, halfway along its width.
    at = corners[0] + (corners[2] - corners[0]) * glm::vec2(0.5f, height);
    return true;
}

// A press there lands on this control, nothing covers it, and the control would act on it.
bool Reachable(engine::Runtime& rt, engine::Object& control, glm::vec2 at) {
    if (!control.ActiveInHierarchy()) return false;
    std::vector<engine::Object*> hits = rt.Service<engine::PointerEvents>().RaycastAll(at);
    if (hits.empty()) return false;
    // Only the front hit counts, since whatever lies on top takes the press; another handler
    // there, or none, means this control is covered.
    engine::Object* handler =
        engine::PointerEvents::FindHandler<engine::PointerClickHandler>(hits.front());
    if (handler != &control) return false;
    if (auto* selectable = control.GetComponent<engine::Selectable>()) {
        return selectable->IsInteractable();
    }
    return true;
}

void Add(engine::Runtime& rt, json& out, const std::string& name, engine::Object* control) {
    if (control == nullptr) return;
    glm::vec2 at(0.0f);
    std::array<glm::vec2, 4> corners{};
    if (!PressPoint(*control, PressHeight(rt, name), at, corners)) return;
    if (!Reachable(rt, *control, at)) return;
    // The smallest and largest of the four corners give an upright box, whatever order the corners
    // come in.
    glm::vec2 low = corners[0], high = corners[0];
    for (const glm::vec2& c : corners) {
        low = glm::min(low, c);
        high = glm::max(high, c);
    }
    const float screenHeight = rt.Service<engine::UiSystem>().ScreenSize().y;
    // The upper edge becomes the reported y: on a screen 2340 high, a control from y 100 to 200 is
    // listed at y 2140 with height 100.
    out[name] = json::array({low.x, screenHeight - high.y, high.x - low.x, high.y - low.y});
}

// The answers of every pop-up on the screen; where two stack, only the upper one's are reached.
void AddPopUps(engine::Runtime& rt, json& out, const char* yes, const char* no) {
    for (PopUp* p : rt.FindObjectsOfType<PopUp>()) {
        if (p->IsDestroyed()) continue;
        if (engine::Button* b = p->yesButton.Get()) Add(rt, out, yes, &b->GetObject());
        if (engine::Button* b = p->noButton.Get()) Add(rt, out, no, &b->GetObject());
    }
}

}  // namespace

const std::map<std::string, std::string>& GameButtons() {
    static const std::map<std::string, std::string> names = {
        {"previous", "Previous Button"}, {"next", "Next Button"},     {"reset", "Reset Button"},
        {"home", "Home Button"},         {"menu", "Menu Button"},     {"sound", "Sound Button"},
        {"music", "Music Button"},       {"dark", "Dark Mode Button"}};
    return names;
}

float PressHeight(engine::Runtime& rt, const std::string& name) {
    return menu::InMenu(rt) ? menu::PressHeight(name) : 0.5f;
}

json Controls(engine::Runtime& rt) {
    json out = json::object();
    // Must come before the corners are read and the rays cast, so that both work on the current
    // layout.
    rt.Service<engine::UiSystem>().UpdateLayout();
    if (menu::InMenu(rt)) {
        for (const std::string& name : menu::ControlNames()) {
            // Names with a colon have no table entry: "level:N" is only a pattern, and the real
            // level and pop-up names are added below.
            if (name.find(':') != std::string::npos) continue;
            std::string error;
            Add(rt, out, name, menu::FindControl(rt, name, error));
        }
        if (MenuManager* m = rt.FindObjectOfType<MenuManager>()) {
            for (size_t i = 0; i < m->levelToggles.size(); ++i) {
                Add(rt, out, "level:" + std::to_string(i), m->levelToggles[i].Get());
            }
        }
        AddPopUps(rt, out, "popup:yes", "popup:no");
        return out;
    }
    if (rt.FindObjectOfType<GameManager>() != nullptr) {
        for (const auto& [name, object] : GameButtons()) Add(rt, out, name, rt.FindObject(object));
        // The game's one pop-up asks for a rating.
        AddPopUps(rt, out, "popup:rate", "popup:later");
    }
    return out;
}

json MenuBar(engine::Runtime& rt) {
    GameManager* gm = rt.FindObjectOfType<GameManager>();
    // Without a game there is no menu bar, and the answer is JSON null instead of a word.
    if (gm == nullptr) return nullptr;
    return gm->MenuBarOpen() ? "open" : "closed";
}

}  // namespace torvy::drive
