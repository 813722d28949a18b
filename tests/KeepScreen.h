#pragma once
// Puts the screen's size and mode back as they were when the object goes. The process has one
// screen, which a game scene, a driver or a window sets to its own size; a test that lets one do
// so keeps one of these for its whole length, so the tests after it see the screen they expect.
#include "engine/platform/Screen.h"

class KeepScreen {
  public:
    KeepScreen()
        : width_(engine::Screen::Width()),
          height_(engine::Screen::Height()),
          fullScreen_(engine::Screen::FullScreen()) {}
    ~KeepScreen() {
        engine::Screen::ReportSize(width_, height_);
        engine::Screen::ReportFullScreen(fullScreen_);
    }
    KeepScreen(const KeepScreen&) = delete;
    KeepScreen& operator=(const KeepScreen&) = delete;

  private:
    int width_;
    int height_;
    bool fullScreen_;
};
