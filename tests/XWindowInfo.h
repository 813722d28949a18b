#pragma once
// Reads a window's size out of what `xwininfo` prints ("  Width: 540", "  Height: 960"): the
// size the X server itself gives the window, whatever the program inside it believes.
#include <string>
#include <utility>

inline int XWindowInfoField(const std::string& output, const std::string& field) {
    size_t at = output.find("  " + field + ": ");
    if (at == std::string::npos) return 0;
    at += field.size() + 4;
    int value = 0;
    while (at < output.size() && output[at] >= '0' && output[at] <= '9') {
        value = value * 10 + (output[at] - '0');
        if (value > 1000000) return 0;
        ++at;
    }
    return value;
}

// {0, 0} when the output names no window.
inline std::pair<int, int> XWindowInfoSize(const std::string& output) {
    return {XWindowInfoField(output, "Width"), XWindowInfoField(output, "Height")};
}
