#pragma once
// The headless driver: plays the real game as a player would, one JSON command per line in,
// one JSON answer per line out. A line names its command in "cmd", beside its arguments:
//   {"cmd": "swipe", "piece": 0, "dir": "E"}
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace torvy::drive {

struct DriverOptions {
    std::string contentDir;
    std::string storesDir;  // empty: a fresh temporary folder, removed at exit
    unsigned seed = 1;
    int fps = 60;
    int screenWidth = 1080;
    int screenHeight = 2340;
};

// Parses the driver's options; returns an error text for a bad one.
std::optional<std::string> ParseOptions(int argc, char** argv, DriverOptions& options);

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

  private:
    using Handler = std::function<nlohmann::json(const nlohmann::json& args)>;
    void Register(const std::string& name, Handler handler);
    void RegisterNotYet(const std::string& name);

    DriverOptions options_;
    std::map<std::string, Handler> handlers_;
    bool quit_ = false;
};

}  // namespace torvy::drive
