/*
 * Simulates a display and its window in memory. A resolution request only posts a size-changed
 * event; the window takes the size when that event reaches HandleEvent, which then reports it to
 * Screen. OpenWindow skips the queue and changes the size at once. Nothing is reported until
 * Install has made this the driver.
 */
#include "engine/platform/HeadlessDisplay.h"

#include <SDL.h>

#include <algorithm>

#include "engine/platform/EventPump.h"

namespace engine {

HeadlessDisplay::HeadlessDisplay(Resolution display, std::vector<Resolution> modes)
    : display_{std::max(display.width, 1), std::max(display.height, 1)},
      modes_(std::move(modes)),
      window_(display_) {}

HeadlessDisplay::~HeadlessDisplay() {
    // Only the current driver clears itself, so destroying a replaced display leaves its successor
    // installed.
    if (Screen::Driver() == this) Screen::SetDriver(nullptr);
}

void HeadlessDisplay::Install() {
    Screen::SetDriver(this);
    Report();
}

void HeadlessDisplay::OpenWindow(int width, int height, bool fullScreen) {
    fullScreen_ = fullScreen;
    // A window larger than the display shrinks to fit it, keeping its shape, as a real one does.
    window_ =
        fullScreen ? display_ : ShrunkToFit({std::max(width, 1), std::max(height, 1)}, display_);
    Report();
}

void HeadlessDisplay::ApplyResolution(int width, int height, bool fullScreen) {
    // The mode changes now, the size at delivery; until then Report says full screen only if the
    // window already fills the display.
    fullScreen_ = fullScreen;
    Resolution size = fullScreen ? display_ : Resolution{width, height};
    EventPump::PostSizeChanged(size.width, size.height);
}

std::vector<Resolution> HeadlessDisplay::AvailableResolutions() const {
    std::vector<Resolution> out{display_};
    for (const Resolution& m : modes_) {
        if (std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
    }
    // Largest area first; equal areas keep their order, so the display's own size leads its ties.
    std::stable_sort(out.begin(), out.end(), [](const Resolution& a, const Resolution& b) {
        return a.width * a.height > b.width * b.height;
    });
    return out;
}

bool HeadlessDisplay::HandleEvent(const SDL_Event& event) {
    if (event.type != SDL_WINDOWEVENT) return false;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            window_ = {std::max(event.window.data1, 1), std::max(event.window.data2, 1)};
            // A full-screen 800x600 turned to 600x800 turns the display too, so Report's
            // comparison still holds.
            if (fullScreen_) display_ = window_;
            Report();
            return true;
        case SDL_WINDOWEVENT_EXPOSED:
            return true;
        default:
            return false;
    }
}

void HeadlessDisplay::Report() const {
    if (Screen::Driver() != this) return;
    Screen::ReportSize(window_.width, window_.height);
    Screen::ReportFullScreen(fullScreen_ && window_ == display_);
}

}  // namespace engine
