#pragma once
// What every developer tool does with its command line: `--help` (or `-h`) prints the usage on
// standard output and ends with 0; an unknown option or a malformed value prints one line and
// the usage on standard error and ends with 2, before anything is drawn or written. A name that
// begins with "-" is an option, never a file to write.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace torvy::tools {

inline bool IsHelp(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

// An option, as opposed to a file name or a number (negative numbers are values).
inline bool IsOption(const std::string& arg) {
    return arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9') && arg[1] != '.';
}

inline bool ParseWhole(const std::string& text, long& out) {
    char* end = nullptr;
    out = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && end != text.c_str() && *end == '\0';
}

inline bool ParseNumber(const std::string& text, float& out) {
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    return !text.empty() && end != text.c_str() && *end == '\0';
}

// "WxH" with both sides from 1 to 16384 pixels.
inline bool ParseSize(const std::string& text, int& width, int& height) {
    size_t x = text.find('x');
    long w = 0;
    long h = 0;
    if (x == std::string::npos || !ParseWhole(text.substr(0, x), w) ||
        !ParseWhole(text.substr(x + 1), h) || w < 1 || h < 1 || w > 16384 || h > 16384) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Prints `why` and the usage to standard error; the tool's exit status for a bad command line.
inline int Refuse(const char* program, const std::string& why, const char* usage) {
    std::fprintf(stderr, "%s: %s\n%s", program, why.c_str(), usage);
    return 2;
}

inline int Help(const char* usage) {
    std::fputs(usage, stdout);
    return 0;
}

}  // namespace torvy::tools
