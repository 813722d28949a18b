/*
 * Reads worlds.json directly and lists its levels by position, marking the last of each world; a
 * missing or unparsable file gives an empty list.
 */
#include "driver/ShippedLevels.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace torvy::drive {

std::vector<ShippedLevel> ListShippedLevels(const std::string& contentDir) {
    using nlohmann::json;
    std::vector<ShippedLevel> levels;
    std::ifstream in(std::filesystem::path(contentDir) / "worlds.json");
    // Exceptions are turned off, so a parse failure comes back as a discarded value.
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return levels;
    int w = 0;
    for (const json& world : doc.value("worlds", json::array())) {
        const json list = world.value("levels", json::array());
        for (size_t l = 0; l < list.size(); ++l) {
            levels.push_back(
                {w, static_cast<int>(l), list[l].value("levelName", ""), l + 1 == list.size()});
        }
        ++w;
    }
    if (doc.contains("bonusWorld")) {
        const json list = doc["bonusWorld"].value("levels", json::array());
        // Only the first bonus level is listed, under world 99.
        if (!list.empty()) levels.push_back({99, 0, list[0].value("levelName", ""), true});
    }
    return levels;
}

}  // namespace torvy::drive
