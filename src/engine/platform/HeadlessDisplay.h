#pragma once
// The screen's driver for runs with no platform window (the headless driver, tests): a display
// of a given size and modes, and a window on it that a window manager would grant every request
// to. A request is answered as a real window answers it, later: the size that results comes as
// the platform's size-changed event, delivered at the next pump (engine/platform/EventPump.h).
// A size-changed event, whoever sent it, is the size the window now has; while the window fills
// the display (full screen), the display takes that size too, as a phone turned on its side does.
#include <vector>

#include "engine/platform/Screen.h"

namespace engine {

class HeadlessDisplay final : public ScreenDriver {
  public:
    // The window starts filling the display; modes beside the display's own size are optional.
    HeadlessDisplay(Resolution display, std::vector<Resolution> modes = {});
    ~HeadlessDisplay() override;
    HeadlessDisplay(const HeadlessDisplay&) = delete;
    HeadlessDisplay& operator=(const HeadlessDisplay&) = delete;

    // Makes this the screen's driver, with the window as it stands reported.
    void Install();
    // Opens the window anew: full screen fills the display, else the window is that size (shrunk
    // to fit the display, keeping its shape).
    void OpenWindow(int width, int height, bool fullScreen);

    void ApplyResolution(int width, int height, bool fullScreen) override;
    std::vector<Resolution> AvailableResolutions() const override;
    bool HandleEvent(const SDL_Event& event) override;

  private:
    void Report() const;

    Resolution display_;
    std::vector<Resolution> modes_;
    Resolution window_;
    bool fullScreen_ = true;
};

}  // namespace engine
