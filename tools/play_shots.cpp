// Plays the game offscreen through the driver as a player would, from driver command lines on
// standard input, and draws the screen where a line asks for a screenshot: a look at whole play
// sessions (boot, menu, levels, wins) at a phone's size.
//   play_shots [--screen WxH] [--seed N] < commands.jsonl
// Every line is a driver command; {"cmd": "screenshot", "file": "x.png"} writes the frame last
// drawn. Each answer is printed on its own line.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "driver/Driver.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiRenderBridge.h"
#include "shared/GameProduct.h"

int main(int argc, char** argv) {
    engine::SetProduct(GameProduct());
    using nlohmann::json;
    torvy::drive::DriverOptions options;
    options.contentDir = TORVY_CONTENT_DIR;
    options.screenWidth = 540;
    options.screenHeight = 960;
    if (auto error = torvy::drive::ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "play_shots: %s\n%s", error->c_str(),
                     torvy::drive::DriverUsage("play_shots").c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(torvy::drive::DriverUsage("play_shots").c_str(), stdout);
        return 0;
    }
    std::string error;
    std::shared_ptr<engine::Window> window =
        engine::Window::OpenOffscreen(options.screenWidth, options.screenHeight, error);
    if (!window) {
        std::fprintf(stderr, "play_shots: no offscreen GL: %s\n", error.c_str());
        return 1;
    }
    torvy::drive::Driver driver(options);
    // The driver may make its runtime anew when a scene or level opens; whichever runs draws here.
    engine::Runtime* attached = nullptr;
    auto attach = [&] {
        engine::Runtime* rt = driver.GetRuntime();
        if (rt == nullptr) return;
        rt->Service<engine::RenderSystem>().SetBackend(window);
        rt->Service<engine::UiRenderBridge>();
        attached = rt;
    };
    std::string line;
    while (!driver.QuitRequested() && std::getline(std::cin, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        json command = json::parse(line, nullptr, false);
        if (command.is_object() && command.value("cmd", "") == "screenshot") {
            // One more frame, drawn with the window attached, then its pixels.
            driver.Execute({{"cmd", "step"}, {"frames", 1}});
            engine::PixelImage image;
            std::string path = command.value("file", "shot.png");
            bool ok = window->ReadPixels(image) && engine::WritePng(image, path);
            std::cout << json{{"ok", ok}, {"file", path}}.dump() << '\n' << std::flush;
            continue;
        }
        std::cout << driver.Handle(line).dump() << '\n' << std::flush;
        attach();
    }
    if (attached != nullptr) attached->Service<engine::RenderSystem>().SetBackend(nullptr);
    return 0;
}
