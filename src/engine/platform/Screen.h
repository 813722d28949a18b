#pragma once
// The screen the game draws to: its size in pixels, full-screen state and the resolutions on
// offer. Game code reads and changes it here; the platform window (when there is one) carries
// the changes out and reports resizes back. Without a window the numbers are just kept, which
// is what headless runs and tests see.
//
// A window changes size on its own time: a request is carried out (or not) by the platform and
// its window manager, and the size that results arrives later as a window event. Whoever lays
// out for the screen reads it again whenever it changes, never the size that was asked for.
#include <vector>

union SDL_Event;

namespace engine {

struct Resolution {
    int width = 0;
    int height = 0;
    bool operator==(const Resolution&) const = default;
};

// The size shrunk to fit within `bounds` (both sides above 0), keeping its shape, each side at
// least 1; as it is when it fits already. How a window larger than its display opens.
Resolution ShrunkToFit(Resolution size, Resolution bounds);

// What the platform window implements to carry out screen changes.
class ScreenDriver {
  public:
    virtual ~ScreenDriver() = default;
    virtual void ApplyResolution(int width, int height, bool fullScreen) = 0;
    virtual std::vector<Resolution> AvailableResolutions() const = 0;
    // A platform event: true when it changed what the window shows (a size change, an expose).
    virtual bool HandleEvent(const SDL_Event& /*event*/) { return false; }
};

namespace Screen {

inline constexpr int kDefaultWidth = 540;
inline constexpr int kDefaultHeight = 960;

int Width();
int Height();
bool FullScreen();
void SetFullScreen(bool fullScreen);
void SetResolution(int width, int height, bool fullScreen);
// The display's modes, largest first, without repeats; just the current size with no window.
std::vector<Resolution> Resolutions();
// Whether a platform window carries the changes out (false: the numbers are only kept).
bool HasDriver();

// --- For the platform layer
void SetDriver(ScreenDriver* driver);
ScreenDriver* Driver();
// Hands a platform event to the driver; true when what the window shows must be drawn again.
bool HandleEvent(const SDL_Event& event);
// Records the size and mode the window now has.
void ReportSize(int width, int height);
void ReportFullScreen(bool fullScreen);

}  // namespace Screen

}  // namespace engine
