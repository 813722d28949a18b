#pragma once
// A content set of six worlds of six levels, each a ring one swipe east of its goal, with the
// repo's palettes, languages and sounds: every numbering of the win road within a few swipes.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "TempDir.h"
#include "driver/Driver.h"

namespace {

using nlohmann::json;

json RingLevel(const std::string& name) {
    return {
        {"levelName", name},
        {"ringLoc", {0, 0, 0}},
        {"goalLoc", {2, 0, -1}},
        {"splineInfoList", {{{"knots", {{{"position", {0, 0, 0}}}, {{"position", {2, 0, 0}}}}}}}}};
}

// The repo's content with its worlds replaced by six worlds of six one-swipe levels.
inline std::filesystem::path SixBySixContent() {
    static const TempDir dir = [] {
        TempDir made("torvy-winroad");
        const std::filesystem::path& d = made.Path();
        for (const auto& e : std::filesystem::directory_iterator(TORVY_SOURCE_DIR "/content")) {
            if (e.path().filename() == "worlds.json" || e.path().filename() == "solutions")
                continue;
            std::filesystem::copy(e.path(), d / e.path().filename(),
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
        }
        json worlds = json::array();
        for (int w = 0; w < 6; ++w) {
            json levels = json::array();
            for (int l = 0; l < 6; ++l) levels.push_back(RingLevel(std::to_string(w * 6 + l)));
            worlds.push_back({{"levels", levels}});
        }
        std::ofstream(d / "worlds.json")
            << json{{"worlds", worlds}, {"bonusWorld", {{"levels", {RingLevel("bonus")}}}}}.dump();
        return made;
    }();
    return dir.Path();
}

// A driver on that content.
inline torvy::drive::DriverOptions SixBySixOptions() {
    torvy::drive::DriverOptions o;
    o.contentDir = SixBySixContent().string();
    return o;
}

}  // namespace
