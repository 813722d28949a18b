/*
 * Holds one process-wide size and full-screen flag and routes requests to change them. With a
 * driver set, a request goes to the driver alone, and the stored values change only through
 * ReportSize and ReportFullScreen. With none, SetResolution stores the request itself.
 */
#include "engine/platform/Screen.h"

#include <algorithm>

namespace engine::Screen {
namespace {

struct State {
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    bool fullScreen = false;
    // Not owned: whoever sets it must clear it with SetDriver(nullptr) before it is destroyed.
    ScreenDriver* driver = nullptr;
};

// Built on the first call, so static initialisers in other files can use it.
State& Get() {
    static State state;
    return state;
}

}  // namespace

int Width() {
    return Get().width;
}
int Height() {
    return Get().height;
}
bool FullScreen() {
    return Get().fullScreen;
}

void SetFullScreen(bool fullScreen) {
    SetResolution(Width(), Height(), fullScreen);
}

void SetResolution(int width, int height, bool fullScreen) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    State& s = Get();
    if (s.driver != nullptr) {
        s.driver->ApplyResolution(width, height, fullScreen);
        return;
    }
    s.width = width;
    s.height = height;
    s.fullScreen = fullScreen;
}

std::vector<Resolution> Resolutions() {
    const State& s = Get();
    if (s.driver != nullptr) return s.driver->AvailableResolutions();
    return {Resolution{s.width, s.height}};
}

bool HasDriver() {
    return Get().driver != nullptr;
}

void SetDriver(ScreenDriver* driver) {
    Get().driver = driver;
}

ScreenDriver* Driver() {
    return Get().driver;
}

bool HandleEvent(const SDL_Event& event) {
    ScreenDriver* driver = Get().driver;
    return driver != nullptr && driver->HandleEvent(event);
}

// Only stores, never calling the driver, so a driver may report from inside its own
// ApplyResolution.
void ReportSize(int width, int height) {
    Get().width = std::max(width, 1);
    Get().height = std::max(height, 1);
}

void ReportFullScreen(bool fullScreen) {
    Get().fullScreen = fullScreen;
}

}  // namespace engine::Screen

namespace engine {

// The tighter side sets the scale: 540x960 in 1920x900 scales by 0.9375 to 506x900, fractions
// dropped.
Resolution ShrunkToFit(Resolution size, Resolution bounds) {
    if (size.width <= bounds.width && size.height <= bounds.height) return size;
    double scale = std::min(static_cast<double>(bounds.width) / size.width,
                            static_cast<double>(bounds.height) / size.height);
    return {std::max(1, static_cast<int>(size.width * scale)),
            std::max(1, static_cast<int>(size.height * scale))};
}

}  // namespace engine
