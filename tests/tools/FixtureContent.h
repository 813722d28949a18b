#pragma once
// A content folder of its own for levels made for a test or a benchmark: the shipped palettes,
// languages, sounds and input actions beside a worlds.json of the given levels (each its own
// world of one level, so that world w is level w of the list; the bonus world repeats the first).
// The game's content is put back to the folder it was in when it goes.
#include <fstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "../TempDir.h"
#include "scenes/Content.h"

namespace fixture {

using nlohmann::json;

inline const std::string kShippedContent = TORVY_CONTENT_DIR;

inline json Straight(glm::ivec2 a, glm::ivec2 b) {
    return {{"knots", {{{"position", {a.x, a.y, 0}}}, {{"position", {b.x, b.y, 0}}}}},
            {"splineType", "Straight"}};
}

inline json Piece(glm::ivec2 at, const char* shape = "square") {
    return {{"loc", {at.x, at.y, -0.08}},
            {"size", {1, 1}},
            {"pieceType", "normal"},
            {"pieceShape", shape},
            {"isLocked", false}};
}

inline json Level(const char* name, glm::ivec2 ring, glm::ivec2 goal, json tracks, json pieces) {
    return {{"levelName", name},
            {"ringLoc", {ring.x, ring.y, 0}},
            {"goalLoc", {goal.x, goal.y, -1}},
            {"splineInfoList", std::move(tracks)},
            {"piecesList", std::move(pieces)},
            {"moveablesList", json::array()}};
}

// A 15 by 15 grid of crossing straights with 60 squares spread over it, the ring in one corner
// and the goal in the other: far more boards than any search can keep.
inline json LargeGrid() {
    json tracks = json::array();
    for (int i = 0; i < 15; ++i) {
        tracks.push_back(Straight({0, i}, {14, i}));
        tracks.push_back(Straight({i, 0}, {i, 14}));
    }
    json pieces = json::array();
    std::vector<glm::ivec2> cells;
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 15; ++x) {
            if ((x != 0 || y != 0) && (x != 14 || y != 14)) cells.push_back({x, y});
        }
    }
    // 37 is prime to the 223 cells, so the 60 picks are distinct.
    for (size_t i = 0; i < 60; ++i) pieces.push_back(Piece(cells[(i * 37 + 11) % cells.size()]));
    return Level("Large grid", {0, 0}, {14, 14}, std::move(tracks), std::move(pieces));
}

class Content {
  public:
    explicit Content(const std::vector<json>& levels)
        : dir_("torvy-fixture"), previous_(SceneContent::Folder()) {
        if (!dir_.Made()) return;
        for (const char* name : {"palettes.json", "credits.json", "input_actions.json",
                                 "sounds.json", "instruments.json", "languages"}) {
            std::error_code ec;
            std::filesystem::copy(std::filesystem::path(kShippedContent) / name, dir_ / name,
                                  std::filesystem::copy_options::recursive, ec);
        }
        json worlds = json::array();
        for (const json& level : levels) worlds.push_back({{"levels", {level}}});
        json bonus = levels.empty() ? json::array() : json::array({levels.front()});
        std::ofstream(dir_ / "worlds.json")
            << json{{"worlds", worlds}, {"bonusWorld", {{"levels", bonus}}}}.dump();
    }
    ~Content() { SceneContent::UseFolder(previous_); }
    Content(const Content&) = delete;
    Content& operator=(const Content&) = delete;

    bool Made() const { return dir_.Made(); }
    std::string Folder() const { return dir_.Path().string(); }

  private:
    TempDir dir_;
    std::string previous_;
};

}  // namespace fixture
