#pragma once
// The driver's view of the menu scene: its controls by stable names, and what a player sees of
// it (the open panel, the level grid and its row bars, the settings and the labels).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class Object;
class Runtime;
}  // namespace engine

namespace torvy::drive::menu {

bool InMenu(engine::Runtime& rt);
// The object a press on this control lands on, or null with `error` set.
engine::Object* FindControl(engine::Runtime& rt, const std::string& name, std::string& error);
std::vector<std::string> ControlNames();
// Where in the control's rectangle a press lands, as fractions of its width and height: the
// middle, but near the top edge of the overlay, whose middle the pop-ups cover.
float PressHeight(const std::string& name);
nlohmann::json State(engine::Runtime& rt);

}  // namespace torvy::drive::menu
