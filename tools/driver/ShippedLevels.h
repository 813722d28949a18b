#pragma once
// The levels a content folder ships, in play order, with the bonus level last.
#include <ostream>
#include <string>
#include <vector>

namespace torvy::drive {

struct ShippedLevel {
    int world = 0;  // 99 for the bonus world
    int level = 0;
    std::string name;
    bool lastOfWorld = false;
    // The recorded solution's name under solutions/, without ".jsonl".
    std::string File() const {
        return world == 99 ? "B-0" : std::to_string(world) + "-" + std::to_string(level);
    }
};

inline void PrintTo(const ShippedLevel& level, std::ostream* os) {
    *os << level.File() << " \"" << level.name << "\"";
}

std::vector<ShippedLevel> ListShippedLevels(const std::string& contentDir);

}  // namespace torvy::drive
