#pragma once
#include <string>
#include <vector>

// Three lists of note sounds, each sound named by its clip.
struct Instrument {
    std::vector<std::string> lowNotes;
    std::vector<std::string> midNotes;
    std::vector<std::string> highNotes;
};
