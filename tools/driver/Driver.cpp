#include "driver/Driver.h"

#include <cstdlib>
#include <stdexcept>

namespace torvy::drive {
namespace {

using nlohmann::json;

json Ok(json answer = json::object()) {
    answer["ok"] = true;
    return answer;
}

json Fail(const std::string& error) {
    return json{{"ok", false}, {"error", error}};
}

// Bad arguments surface as this, and become one clear answer.
struct ArgumentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

bool ParseInt(const char* text, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end != text && *end == '\0';
}

}  // namespace

std::optional<std::string> ParseOptions(int argc, char** argv, DriverOptions& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return "option " + a + " needs a value";
        const char* v = argv[++i];
        long n = 0;
        if (a == "--content") {
            o.contentDir = v;
        } else if (a == "--stores") {
            o.storesDir = v;
        } else if (a == "--seed") {
            if (!ParseInt(v, n) || n < 0) return "--seed wants a whole number >= 0";
            o.seed = static_cast<unsigned>(n);
        } else if (a == "--fps") {
            if (!ParseInt(v, n) || n < 1 || n > 1000) return "--fps wants a whole number 1..1000";
            o.fps = static_cast<int>(n);
        } else if (a == "--screen") {
            std::string s = v;
            auto x = s.find('x');
            long w = 0, h = 0;
            if (x == std::string::npos || !ParseInt(s.substr(0, x).c_str(), w) ||
                !ParseInt(s.substr(x + 1).c_str(), h) || w < 1 || h < 1) {
                return "--screen wants WxH, such as 1080x2340";
            }
            o.screenWidth = static_cast<int>(w);
            o.screenHeight = static_cast<int>(h);
        } else {
            return "unknown option " + a;
        }
    }
    return std::nullopt;
}

Driver::Driver(DriverOptions options) : options_(std::move(options)) {
    Register("quit", [this](const json&) {
        quit_ = true;
        return Ok();
    });
    for (const char* name :
         {"open", "level", "step", "settle", "swipe", "pointer", "turn", "slide", "state",
          "waypoints", "sounds", "log", "store", "press", "screenshot"}) {
        RegisterNotYet(name);
    }
}

Driver::~Driver() = default;

void Driver::Register(const std::string& name, Handler handler) {
    handlers_[name] = std::move(handler);
}

void Driver::RegisterNotYet(const std::string& name) {
    Register(name, [](const json&) { return Fail("not available yet"); });
}

json Driver::Handle(const std::string& line) {
    json command = json::parse(line, nullptr, false);
    if (command.is_discarded()) return Fail("malformed line: not a JSON object");
    return Execute(command);
}

json Driver::Execute(const json& command) {
    if (!command.is_object()) return Fail("malformed line: not a JSON object");
    auto cmd = command.find("cmd");
    if (cmd == command.end() || !cmd->is_string()) {
        return Fail("missing \"cmd\": every line names its command as a string");
    }
    auto handler = handlers_.find(cmd->get<std::string>());
    if (handler == handlers_.end())
        return Fail("unknown command \"" + cmd->get<std::string>() + "\"");
    try {
        return handler->second(command);
    } catch (const ArgumentError& e) {
        return Fail(e.what());
    } catch (const json::exception& e) {
        return Fail(std::string("bad argument: ") + e.what());
    }
}

}  // namespace torvy::drive
