#pragma once
// The headless driver: plays the real game as a player would, one JSON command per line in,
// one JSON answer per line out. A line names its command in "cmd", beside its arguments:
//   {"cmd": "swipe", "piece": 0, "dir": "E"}
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/platform/Screen.h"

namespace engine {
class HeadlessDisplay;
class Object;
class Runtime;
class LogCapture;
}  // namespace engine

namespace torvy::drive {

struct DriverOptions {
    std::string contentDir;
    std::string storesDir;  // empty: a fresh temporary folder, removed at exit
    unsigned seed = 1;
    int fps = 60;
    // The display, which the window fills at each launch unless the player chose otherwise.
    int screenWidth = 1080;
    int screenHeight = 2340;
    // The display's modes beside its own size (in-process tests of the display settings).
    std::vector<engine::Resolution> displayModes;
    bool help = false;  // --help was given: print DriverUsage and stop
};

// Parses the driver's options; returns an error text for a bad or unknown one.
std::optional<std::string> ParseOptions(int argc, char** argv, DriverOptions& options);
// The options' usage lines, for `program`.
std::string DriverUsage(const std::string& program);

class Driver {
  public:
    explicit Driver(DriverOptions options);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Answers one line. Never throws: a malformed line or a bad argument gives ok false.
    nlohmann::json Handle(const std::string& line);
    nlohmann::json Execute(const nlohmann::json& command);
    bool QuitRequested() const { return quit_; }
    // The game's runtime, once a level was opened (for in-process scenario tests).
    engine::Runtime* GetRuntime() { return runtime_.get(); }

  private:
    using Handler = std::function<nlohmann::json(const nlohmann::json& args)>;
    void Register(const std::string& name, Handler handler);
    void RegisterNotYet(const std::string& name);

    // Opens "Game" afresh at the stored position and steps until the board is in play.
    nlohmann::json OpenGame(int world, int level);
    // Opens a scene as a launch would: "boot" runs the boot sequence, "game" the saved level.
    nlohmann::json OpenScene(const std::string& scene);
    // A fresh runtime with every scene registered and the run's scene fader in place.
    void NewRuntime();
    // The active scene's name and, while it fades, the fader's phase and alpha.
    void AddSceneState(nlohmann::json& state);
    // Nothing of a scene change is under way: no boot sequence, no fade.
    bool SceneSettled();
    nlohmann::json State();
    nlohmann::json Waypoints();
    nlohmann::json Press(const std::string& button);
    // A pointer press and release at the centre of a control's rectangle.
    nlohmann::json Click(engine::Object& target, const std::string& button);
    nlohmann::json Key(const std::string& key);
    nlohmann::json Swipe(const nlohmann::json& args);
    nlohmann::json Pointer(const nlohmann::json& args);
    // The track groups: turned and slid through pointer events on their touch areas, and
    // listed in the state.
    nlohmann::json Turn(const nlohmann::json& args);
    nlohmann::json Slide(const nlohmann::json& args);
    nlohmann::json Groups();
    // Where the main camera shows a world point, in screen pixels.
    glm::vec2 ToScreen(const glm::vec3& world);
    // Steps until nothing runs that a player would wait for (DriverSettle.h); false when
    // max_seconds ran out, with what was still under way in waitingFor.
    bool Settle(float maxSeconds, int& frames, std::string* waitingFor = nullptr);
    void StepFrames(int frames);
    engine::Runtime& Runtime();

    DriverOptions options_;
    std::map<std::string, Handler> handlers_;
    bool quit_ = false;
    // The loaded content is not the folder's as read (a "level" command replaced its worlds).
    bool contentAltered_ = true;
    std::filesystem::path storesDir_;
    bool ownStoresDir_ = false;
    // What was in force before the driver took over, put back when it goes: tests run many
    // drivers in one process, and each must find the process as the last one found it.
    std::string previousContentFolder_;
    std::filesystem::path previousDataFolder_;
    int previousScreenWidth_ = 0;
    int previousScreenHeight_ = 0;
    bool previousFullScreen_ = false;
    engine::ScreenDriver* previousScreenDriver_ = nullptr;
    std::unique_ptr<engine::LogCapture> logCapture_;
    // The screen's driver: a display whose window answers requests as a real one does.
    std::unique_ptr<engine::HeadlessDisplay> display_;
    std::unique_ptr<engine::Runtime> runtime_;
};

}  // namespace torvy::drive
