#pragma once
// What the driver knows of the win road: the rate-us pop-up, the camera punch, the end card and
// the scripted store review.
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class Runtime;
class Object;
class ScriptedReviewBackend;
}  // namespace engine

namespace torvy::drive {

// The review back end every driver installs; its answers hold until the next "review".
engine::ScriptedReviewBackend& DriverReviewBackend();
// Installs it afresh (answers: success after a frame) or, with false, takes it out again.
void InstallDriverReviewBackend(bool install);

// The win road is still on its way: the celebration or a store review runs.
bool WinRoadBusy(engine::Runtime& rt);
// "popup", "punching" and "end_card" of the state.
nlohmann::json WinRoadState(engine::Runtime& rt);
// The answer button named "popup:rate", "popup:later", "popup:yes" or "popup:no" of the open
// pop-up; null with the reason in error when there is none.
engine::Object* PopUpButton(engine::Runtime& rt, const std::string& name, std::string& error);
// The "review" command: "request" and "launch" ("ok", "fail", "not_found"), and the frames each
// takes ("request_frames", "launch_frames"). Throws std::invalid_argument on a bad argument.
void SetReviewScript(const nlohmann::json& args);

}  // namespace torvy::drive
