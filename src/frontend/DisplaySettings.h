#pragma once
// The window mode and size the player chose in the settings. The choice is kept in the save
// store when the player applies it and is applied at every launch after; until the player has
// chosen, nothing is kept and the window opens as the program was started. What the settings
// show is always the window as it is (engine::Screen), which a request may not have changed.
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Screen.h"

namespace DisplaySettings {

struct Choice {
    bool fullScreen = false;
    // The window's size out of full screen.
    int width = 0;
    int height = 0;
};

// The largest side a kept size may have; a larger or non-positive one is not the player's.
inline constexpr int kMaxSide = 16384;

// The kept choice, or nothing when the player never chose (or what is kept is unusable).
std::optional<Choice> Saved();
void Save(const Choice& choice);

// The window sizes to offer: the current window's, the display's own modes, and each mode
// turned the other way where it still fits on the display (a portrait game on a landscape
// display, or the reverse); largest first, without repeats.
std::vector<engine::Resolution> SizesToOffer(engine::Resolution current,
                                             const std::vector<engine::Resolution>& modes);

// "1280 × 720".
std::string Label(engine::Resolution size);

}  // namespace DisplaySettings
