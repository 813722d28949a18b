#pragma once
// The controls a player can press, as the driver names them: the game screen's buttons, the
// menu's (DriverMenu.h) and the answers of the pop-ups, with where each stands on the screen.
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class Object;
class Runtime;
}  // namespace engine

namespace torvy::drive {

// The game screen's buttons by their stable names, and the objects that carry them.
const std::map<std::string, std::string>& GameButtons();
// Where in a control's rectangle a press lands, as fractions of its width and height.
float PressHeight(engine::Runtime& rt, const std::string& name);
// Every visible control a press can reach: one whose rectangle's press point a press would land
// on and that would act on it (active, interactable, not covered by an overlay, a fader or a
// pop-up), by stable name, as [x, y, w, h] in screen pixels from the top left corner.
nlohmann::json Controls(engine::Runtime& rt);
// "open" or "closed": the game's menu bar.
nlohmann::json MenuBar(engine::Runtime& rt);

}  // namespace torvy::drive
