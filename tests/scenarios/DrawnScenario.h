#pragma once
// A scenario played through the headless driver on the repository's content whose frames are
// drawn offscreen with real GL at the size given, so a test can read what a player would see.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "OffscreenWindow.h"
#include "driver/Driver.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiRenderBridge.h"
#include "scenarios/DriverScenario.h"

class DrawnScenario : public DriverScenario {
  protected:
    DrawnScenario(int width, int height)
        : DriverScenario(Options(width, height)), width_(width), height_(height) {}

    static torvy::drive::DriverOptions Options(int width, int height) {
        torvy::drive::DriverOptions o;
        o.contentDir = TORVY_SOURCE_DIR "/content";
        o.screenWidth = width;
        o.screenHeight = height;
        return o;
    }
    void TearDown() override {
        if (engine::Runtime* rt = driver.GetRuntime()) {
            rt->Service<engine::RenderSystem>().SetBackend(nullptr);
        }
        window.reset();
        engine::Screen::ReportSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
    }
    // Draws the game's frames offscreen from now on; false, with the reason, without GL.
    bool DrawOffscreen(std::string& error) {
        window = OpenOffscreenWindow(width_, height_, error);
        if (!window) return false;
        engine::Runtime& rt = *driver.GetRuntime();
        rt.Service<engine::RenderSystem>().SetBackend(window);
        rt.Service<engine::UiRenderBridge>();
        return true;
    }

    const int width_;
    const int height_;
    std::shared_ptr<engine::Window> window;
};
