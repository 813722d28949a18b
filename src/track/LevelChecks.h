#pragma once
// The checks a level must pass before the game builds it or the authoring tools save it: sizes
// within what a phone plays smoothly, and a board that starts sound (every piece on the tracks,
// no two pieces in one cell, none on the ring). A level that passes builds a board whose cells
// and occupancy agree from its first frame.
#include <cstddef>
#include <string>
#include <vector>

#include "track/Level.h"

struct LevelLimits {
    static constexpr size_t kMaxTracks = 200;
    static constexpr size_t kMaxPieces = 200;
    static constexpr size_t kMaxGroups = 20;
};

// One message per fault, each naming the level and the pieces at fault; empty when the level is
// sound. A level beyond the limits gets only the limit messages (its board is not laid).
std::vector<std::string> CheckLevel(const Level& level);
