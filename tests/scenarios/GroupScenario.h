#pragma once
// Small levels with turning and sliding groups, played through the driver as a finger would:
// pointer events at world points, one frame each.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "driver/Driver.h"
#include "scenarios/DriverScenario.h"

namespace group_scenario {

using nlohmann::json;

inline json Track(glm::vec2 a, glm::vec2 b, const char* group = "none", int pivot = 0) {
    // The doubled braces make each knot an object of its own inside an array; with one pair fewer,
    // nlohmann would read the two "position" pairs as a single object.
    return {{"knots", {{{"position", {a.x, a.y, 0}}}, {{"position", {b.x, b.y, 0}}}}},
            {"moveableSplineType", group},
            {"pivotIndex", pivot}};
}

// The depth of -0.08 puts pieces between the tracks at 0 and the goal at -1.
inline json PieceAt(glm::vec2 at, const char* shape = "square", const char* type = "normal") {
    return {
        {"loc", {at.x, at.y, -0.08}}, {"size", {1, 1}}, {"pieceShape", shape}, {"pieceType", type}};
}

inline json LevelJson(json tracks, json pieces, json groups, glm::vec2 ring, glm::vec2 goal) {
    return {{"levelName", "group"},
            {"ringLoc", {ring.x, ring.y, 0}},
            {"goalLoc", {goal.x, goal.y, -1}},
            {"splineInfoList", std::move(tracks)},
            {"piecesList", std::move(pieces)},
            {"moveablesList", std::move(groups)}};
}

// Centre a disc on half units: around (3.5, 0.5) the points (3, 0), (4, 0), (4, 1) and (3, 1) lie
// equally far out, so a quarter turn carries each onto the next.
inline json Disc(glm::vec2 at, bool bolted = false) {
    return {{"loc", {at.x, at.y, 0}},
            {"size", {2, 2}},
            {"splineGroupType", "rotatable"},
            {"isBolted", bolted}};
}

// The two distances are separate reaches either side of the starting place; 0 and 2 leave no room
// on the negative side.
inline json Slider(glm::vec2 at, glm::vec2 size, bool horizontal, int negative, int positive,
                   bool halfStep = false) {
    return {{"halfStep", halfStep},
            {"loc", {at.x, at.y, 0}},
            {"size", {size.x, size.y}},
            {"splineGroupType", "slideable"},
            {"isHorizontal", horizontal},
            {"slideDistanceNegative", negative},
            {"slideDistancePositive", positive}};
}

// On the content in force: each level is handed over whole.
class GroupScenario : public DriverScenario {
  protected:
    GroupScenario() : DriverScenario(torvy::drive::DriverOptions{}) {}

    void Open(const json& level) { Do({{"cmd", "level"}, {"level", level}}); }
    json Group(int i) { return State()["groups"][static_cast<size_t>(i)]; }
    glm::vec3 GroupPos(int i) {
        json p = Group(i)["pos"];
        return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
    }
    float Angle(int i) { return Group(i)["angle"].get<float>(); }
    glm::vec2 PiecePos(int i) {
        json p = State()["pieces"][static_cast<size_t>(i)]["pos"];
        return {p[0].get<float>(), p[1].get<float>()};
    }
    std::string BoardState() { return State()["board_state"].get<std::string>(); }
    void Pointer(const char* phase, glm::vec2 world, int finger = -1) {
        json c = {{"cmd", "pointer"},
                  {"phase", phase},
                  {"x", world.x},
                  {"y", world.y},
                  {"space", "world"}};
        if (finger >= 0) c["finger"] = finger;
        Do(c);
    }
    // The clips started since the last call, by name.
    std::vector<std::string> Sounds() {
        std::vector<std::string> names;
        const json answer = Do({{"cmd", "sounds"}});
        for (const json& s : answer["sounds"]) names.push_back(s["clip"]);
        return names;
    }
    std::vector<std::string> Sounds(const std::string& prefix) {
        std::vector<std::string> names;
        for (const std::string& s : Sounds()) {
            if (s.rfind(prefix, 0) == 0) names.push_back(s);
        }
        return names;
    }
    std::vector<std::string> Warnings() {
        std::vector<std::string> lines;
        const json answer = Do({{"cmd", "log"}});
        for (const json& l : answer["lines"]) {
            if (l["level"] == "warning") lines.push_back(l["text"]);
        }
        return lines;
    }
};

// One piece of every look: a bolted disc with its octagon slot and the bolt, a normal piece, a
// pentagon slot and its mini, a pair of beads with their links and a locked bead, the ring and
// the goal.
inline json EveryLookLevel() {
    // The row at y -2 holds the linked beads at x 0 and 1, one unit apart, with the normal piece
    // at 3 keeping the bead at 5 away from them.
    return LevelJson({Track({3, 0}, {4, 0}, "bolted", 0), Track({4, 0}, {6, 0}),
                      Track({0, -2}, {6, -2}), Track({0, -4}, {3, -4}), Track({-1, 3}, {0, 3})},
                     {PieceAt({4, 0}, "octogon", "slot"), PieceAt({6, 0}, "octogon"),
                      PieceAt({3, -2}), PieceAt({0, -4}, "pentagon", "slot"),
                      PieceAt({3, -4}, "pentagon", "mini"), PieceAt({0, -2}, "circle", "bead"),
                      PieceAt({1, -2}, "circle", "bead"), PieceAt({5, -2}, "circle", "bead")},
                     {Disc({3.5f, 0.5f}, true)}, {-1, 3}, {0, 3});
}

}  // namespace group_scenario
