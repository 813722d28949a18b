#pragma once
// What the game screen shows when the content left it nothing to play: the first messages of
// the loaders, and where all of them are kept, over everything else of the scene. The window
// stays an ordinary window; closing it ends the run (with a failure status, see main).
#include <string>
#include <vector>

namespace ContentRefusal {

inline constexpr const char* kObjectName = "Content Refused";
inline constexpr const char* kLogFileName = "content-errors.log";
// Messages shown on the screen; the rest are counted and left to the log file.
inline constexpr size_t kShownMessages = 4;

// Writes every message to kLogFileName in the data folder and builds the panel into the scene
// being built. Returns the text the panel shows.
std::string Show(const std::vector<std::string>& errors);

}  // namespace ContentRefusal
