// The torvy executable: parses its options and runs the game on the chosen back end.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/scene/SceneManager.h"

namespace {

struct Options {
    bool headless = false;
    bool offscreen = false;
    long frames = -1;
    std::string screenshot;
};

void PrintHelp() {
    std::puts(
        "Usage: torvy [options]\n"
        "\n"
        "  --help             show this text and exit\n"
        "  --headless         run without drawing or sound devices (for tests and servers)\n"
        "  --offscreen        draw with real GL into an offscreen buffer, no display needed\n"
        "  --frames N         quit after N frames\n"
        "  --screenshot FILE  with --offscreen: write the last frame to FILE as PNG");
}

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "torvy: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            PrintHelp();
            std::exit(0);
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--offscreen") {
            o.offscreen = true;
        } else if (a == "--frames") {
            const char* v = value("--frames");
            if (v == nullptr) return false;
            char* end = nullptr;
            o.frames = std::strtol(v, &end, 10);
            if (*end != '\0' || o.frames < 0) {
                std::fprintf(stderr, "torvy: --frames wants a whole number, not \"%s\"\n", v);
                return false;
            }
        } else if (a == "--screenshot") {
            const char* v = value("--screenshot");
            if (v == nullptr) return false;
            o.screenshot = v;
        } else {
            std::fprintf(stderr, "torvy: unknown option \"%s\" (see --help)\n", a.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) return 2;
    if (!options.headless) {
        std::fputs("torvy: only the headless back end exists so far; run with --headless\n",
                   stderr);
        return 1;
    }
    engine::Runtime runtime;
    auto& scenes = runtime.Service<engine::SceneManager>();
    scenes.Register("Boot", [] { engine::CreateObject("Boot"); });
    scenes.LoadSceneImmediate("Boot");
    long frames = options.frames < 0 ? 60 : options.frames;
    runtime.Step(static_cast<int>(frames));
    return 0;
}
