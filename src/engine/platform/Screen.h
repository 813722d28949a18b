#pragma once
// The screen the game draws to: its size in pixels, full-screen state and the resolutions on
// offer. Game code reads and changes it here; the platform window (when there is one) carries
// the changes out and reports resizes back. Without a window the numbers are just kept, which
// is what headless runs and tests see.
#include <vector>

namespace engine {

struct Resolution {
    int width = 0;
    int height = 0;
    bool operator==(const Resolution&) const = default;
};

// What the platform window implements to carry out screen changes.
class ScreenDriver {
  public:
    virtual ~ScreenDriver() = default;
    virtual void ApplyResolution(int width, int height, bool fullScreen) = 0;
    virtual std::vector<Resolution> AvailableResolutions() const = 0;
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
// Records the size and mode the window now has.
void ReportSize(int width, int height);
void ReportFullScreen(bool fullScreen);

}  // namespace Screen

}  // namespace engine
