// The shipped campaign as a level designer reviews it: every track shape, piece size and group kind
// the game supports is played somewhere, the later finales and the bonus mix mechanisms, and every
// piece, disc and box a recorded solution presses stands clear of the other targets a finger could
// hit instead.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "driver/ShippedLevels.h"
#include "driver/Solver.h"

namespace campaign_test {
namespace {

using nlohmann::json;

const std::string kContent = TORVY_SOURCE_DIR "/content";

// A missing or malformed file makes parse throw, which fails the calling test. The caller must
// keep the result alive, since LevelOf returns references into it.
json Worlds() {
    std::ifstream in(kContent + "/worlds.json");
    return json::parse(in);
}

// World 99 is the bonus world, stored apart from the worlds array. The level must exist in the
// file, because indexing const json neither adds nor checks entries.
const json& LevelOf(const json& worlds, const torvy::drive::ShippedLevel& shipped) {
    return shipped.world == 99 ? worlds["bonusWorld"]["levels"][shipped.level]
                               : worlds["worlds"][shipped.world]["levels"][shipped.level];
}

glm::vec2 At(const json& v) {
    return {v[0].get<float>(), v[1].get<float>()};
}

// A group without a type, or with any other type, counts as sliding.
bool Turning(const json& group) {
    return group.value("splineGroupType", "none") == "rotatable";
}

// The grid points a group's straight tracks cover at the start, for each group in list order
// (turning groups first, as the tracks' group indices count them).
std::vector<std::vector<glm::vec2>> GroupPoints(const json& level) {
    // Tracks number each kind of group separately, so these map that number back to the list
    // position. With groups slide, turn, slide, turning is {1} and sliding is {0, 2}, and a
    // slideable track with pivotIndex 1 adds its points to group 2.
    std::vector<int> turning, sliding;
    const json& groups = level["moveablesList"];
    for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
        (Turning(groups[g]) ? turning : sliding).push_back(g);
    }
    // Sized by all the groups, so a group without tracks keeps an empty entry and callers can
    // index by list position.
    std::vector<std::vector<glm::vec2>> points(groups.size());
    for (const json& track : level["splineInfoList"]) {
        std::string kind = track.value("moveableSplineType", "none");
        if (kind == "none") continue;
        // Any kind but slideable is looked up among the turning groups.
        const std::vector<int>& list = kind == "slideable" ? sliding : turning;
        int index = track.value("pivotIndex", 0);
        if (index < 0 || index >= static_cast<int>(list.size())) continue;
        glm::vec2 a = At(track["knots"][0]["position"]);
        glm::vec2 b = At(track["knots"][1]["position"]);
        // Points lie one unit apart with both ends included: from (0, 0) to (3, 0) there are 3
        // steps and 4 points. Only the first two knots are read.
        int steps = static_cast<int>(std::lround(glm::length(b - a)));
        for (int i = 0; i <= steps; ++i) {
            // A track of no length has 0 steps and still gives its one point; the test on steps
            // avoids dividing by zero.
            points[static_cast<size_t>(list[static_cast<size_t>(index)])].push_back(
                a +
                (b - a) * (steps > 0 ? static_cast<float>(i) / static_cast<float>(steps) : 0.f));
        }
    }
    return points;
}

// The cells a piece covers at the start.
std::vector<glm::vec2> Cells(const json& piece) {
    std::vector<glm::vec2> cells;
    // loc is the centre of the cell with the lowest x and y, and the piece grows upward from it: a
    // 2x1 piece at (3, 4) covers (3, 4) and (4, 4).
    glm::vec2 loc = At(piece["loc"]);
    // Rounded, not truncated, so a size that reads as 1.999 still counts as 2.
    int w = static_cast<int>(std::lround(piece["size"][0].get<float>()));
    int h = static_cast<int>(std::lround(piece["size"][1].get<float>()));
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) cells.push_back(loc + glm::vec2(x, y));
    }
    return cells;
}

// Compares with a tolerance because the track points are interpolated in floating point. One cell
// on one point is enough, and an empty list on either side gives false.
bool OnPoints(const std::vector<glm::vec2>& cells, const std::vector<glm::vec2>& points) {
    return std::any_of(cells.begin(), cells.end(), [&](glm::vec2 c) {
        return std::any_of(points.begin(), points.end(),
                           [&](glm::vec2 p) { return glm::distance(c, p) < 0.1f; });
    });
}

// Every level adds labels to one set, which is compared with the wanted list at the end. The
// labels must be spelled alike in both places; extra ones, such as the type "normal", do no harm.
TEST(Campaign, PlaysEveryTrackShapePieceSizeAndGroupKind) {
    json worlds = Worlds();
    std::set<std::string> seen;
    for (const torvy::drive::ShippedLevel& shipped : torvy::drive::ListShippedLevels(kContent)) {
        const json& level = LevelOf(worlds, shipped);
        for (const json& track : level["splineInfoList"]) {
            std::string type = track.value("splineType", "Straight");
            // The curve size becomes part of the label, so a big and a small U-turn must each
            // appear: "UTurn" with "Big" gives "UTurnBig".
            if (type == "UTurn") type += track.value("curveSize", "Small");
            seen.insert(type);
        }
        std::vector<std::vector<glm::vec2>> groupPoints = GroupPoints(level);
        for (const json& piece : level["piecesList"]) {
            std::string type = piece.value("pieceType", "normal");
            std::string shape = piece.value("pieceShape", "square");
            int w = static_cast<int>(std::lround(piece["size"][0].get<float>()));
            int h = static_cast<int>(std::lround(piece["size"][1].get<float>()));
            // Width comes first, so 2x1 and 1x2 are different labels and both are required.
            seen.insert(std::to_string(w) + "x" + std::to_string(h));
            seen.insert(type);
            if (type == "bead" && piece.value("isLocked", false)) seen.insert("locked bead");
            // The data spells the shape "octogon", and the comparison must use that spelling; the
            // label is free to differ.
            if (type == "normal" && shape == "octogon") seen.insert("octagon bolt");
            for (const std::vector<glm::vec2>& points : groupPoints) {
                if (!OnPoints(Cells(piece), points)) continue;
                if (type == "bead") seen.insert("a bead on a group");
                if (w * h > 1) seen.insert("a wide piece on a group");
            }
        }
        int turning = 0;
        for (const json& group : level["moveablesList"]) {
            if (Turning(group)) {
                ++turning;
                // A bolted group does not also count as a plain one, so the campaign needs both.
                seen.insert(group.value("isBolted", false) ? "bolted turning group"
                                                           : "turning group");
            } else {
                seen.insert(group.value("isHorizontal", false) ? "horizontal slider"
                                                               : "vertical slider");
                if (group.value("halfStep", false)) seen.insert("half-step slider");
            }
        }
        // Counted within one level: two levels with one turning group each do not earn the label.
        if (turning >= 2) seen.insert("two turning groups");
    }
    const char* wanted[] = {"Straight",
                            "RightAngle",
                            "UTurnSmall",
                            "UTurnBig",
                            "DoubleUTurn",
                            "1x1",
                            "2x1",
                            "1x2",
                            "2x2",
                            "3x1",
                            "1x3",
                            "slot",
                            "mini",
                            "bead",
                            "locked bead",
                            "octagon bolt",
                            "turning group",
                            "bolted turning group",
                            "two turning groups",
                            "vertical slider",
                            "horizontal slider",
                            "half-step slider",
                            "a bead on a group",
                            "a wide piece on a group"};
    // EXPECT and not ASSERT, so one run lists everything that is absent.
    for (const char* w : wanted) EXPECT_TRUE(seen.count(w)) << "no level plays " << w;
}

// The mechanisms a level plays, named by the world that brings each in: wide pieces (1), slots
// and minis (2), beads (3), turning groups and their bolts (4), sliding groups (5).
std::set<int> Mechanisms(const json& level) {
    std::set<int> worlds;
    for (const json& piece : level["piecesList"]) {
        std::string type = piece.value("pieceType", "normal");
        // These checks are independent of each other: a 2x1 slot that is not an octagon adds both
        // 1 and 2.
        if (std::lround(piece["size"][0].get<float>()) *
                std::lround(piece["size"][1].get<float>()) >
            1) {
            worlds.insert(1);
        }
        // An octagon slot holds a turning group's bolt: it belongs to the turning groups.
        if ((type == "slot" || type == "mini") && piece.value("pieceShape", "") != "octogon") {
            worlds.insert(2);
        }
        if (type == "bead") worlds.insert(3);
    }
    for (const json& group : level["moveablesList"]) worlds.insert(Turning(group) ? 4 : 5);
    return worlds;
}

// The finales of the later worlds play their own world's mechanism beside an earlier one, and the
// bonus level mixes at least three.
TEST(Campaign, LateFinalesAndTheBonusCombineMechanisms) {
    json worlds = Worlds();
    int bonuses = 0;
    for (const torvy::drive::ShippedLevel& shipped : torvy::drive::ListShippedLevels(kContent)) {
        std::set<int> played = Mechanisms(LevelOf(worlds, shipped));
        if (shipped.world == 99) {
            ++bonuses;
            EXPECT_GE(played.size(), 3u) << "the bonus level mixes too few mechanisms";
        } else if (shipped.lastOfWorld && shipped.world >= 3 && shipped.world <= 5) {
            // This works because Mechanisms numbers each mechanism by the world that introduces
            // it, so the world's number doubles as the mechanism to look for.
            EXPECT_TRUE(played.count(shipped.world))
                << shipped.File() << " ends its world without its mechanism";
            // The set is ordered, so its first entry is the earliest mechanism; the size test
            // before it keeps an empty set from being dereferenced. For world 4, {1, 4} passes,
            // while {4, 5} fails because nothing in it is below 4.
            EXPECT_TRUE(played.size() >= 2 && *played.begin() < shipped.world)
                << shipped.File() << " ends its world without an earlier mechanism";
        }
    }
    // Without this count a campaign that lost its bonus level would pass, as the check above would
    // not run.
    EXPECT_EQ(bonuses, 1);
}

// A target a finger presses: a piece's cells, a turning group's disc (radius 1, as its collider),
// or a sliding group's box.
struct Target {
    std::string name;
    bool disc = false;
    glm::vec2 low{0.0f}, high{0.0f};  // a box's corners
    glm::vec2 centre{0.0f};           // a disc's
    int group = -1;                   // the group's index for a disc or box
};

// The distance between the edges of two targets. It goes negative where a disc overlaps something,
// but two overlapping boxes give 0, so their overlap needs the separate Overlap test.
float Gap(const Target& a, const Target& b) {
    if (a.disc && b.disc) return glm::distance(a.centre, b.centre) - 2.0f;
    if (a.disc || b.disc) {
        const Target& disc = a.disc ? a : b;
        const Target& box = a.disc ? b : a;
        // The point of the box closest to the disc's centre. For a disc at (0, 0) and a box from
        // (1.5, -0.5) to (2.5, 0.5) it is (1.5, 0), and the gap is 1.5 - 1 = 0.5. A centre inside
        // the box is its own nearest point, which gives -1.
        glm::vec2 nearest = glm::clamp(disc.centre, box.low, box.high);
        return glm::distance(nearest, disc.centre) - 1.0f;
    }
    // On each axis at most one of the two differences is positive, and that is the gap there; 0
    // means the boxes overlap on that axis. Gaps of 3 and 4 make a diagonal distance of 5.
    return glm::length(glm::max(glm::max(b.low - a.high, a.low - b.high), glm::vec2(0.0f)));
}

// For boxes only, as a disc leaves its corners at zero. The 0.01 of slack lets neighbours touch:
// cells at x 0 and 1 share the edge 0.5, and 0.5 < 0.49 is false.
bool Overlap(const Target& a, const Target& b) {
    return glm::all(glm::lessThan(a.low, b.high - 0.01f)) &&
           glm::all(glm::lessThan(b.low, a.high - 0.01f));
}

// Half a unit between the edges of two targets a recording presses, unless the piece stands on
// the group it is pressed beside (it rides that disc or box, and is nearer the camera).
TEST(Campaign, PressedPiecesAndGroupsKeepClearTouchTargets) {
    // Slightly under the half unit, so a gap of exactly 0.5 still passes after rounding.
    constexpr float kClear = 0.45f;
    json worlds = Worlds();
    for (const torvy::drive::ShippedLevel& shipped : torvy::drive::ListShippedLevels(kContent)) {
        const json& level = LevelOf(worlds, shipped);
        auto recorded = torvy::drive::ReadRecordedSolution(kContent + "/solutions/" +
                                                           shipped.File() + ".jsonl");
        ASSERT_TRUE(recorded.error.empty()) << recorded.error;
        // Sets, so a target pressed many times is checked once.
        std::set<int> swiped, turned, slid;
        bool ring = false;
        for (const json& c : recorded.commands) {
            std::string cmd = c.value("cmd", "");
            if (cmd == "swipe") {
                // A swipe names its piece either by a string, taken as the ring, or by its index
                // in piecesList.
                if (c["piece"].is_string()) {
                    ring = true;
                } else {
                    swiped.insert(c["piece"].get<int>());
                }
            }
            if (cmd == "turn") turned.insert(c["group"].get<int>());
            if (cmd == "slide") slid.insert(c["group"].get<int>());
        }
        std::vector<Target> pieces, groups;
        const json& list = level["piecesList"];
        for (int i : swiped) {
            const json& p = list[static_cast<size_t>(i)];
            glm::vec2 loc = At(p["loc"]);
            // Cell centres lie on whole coordinates, so the box starts half a unit lower: a 2x1
            // piece at (3, 4) spans (2.5, 3.5) to (4.5, 4.5).
            pieces.push_back(
                {"piece " + std::to_string(i), false, loc - 0.5f, loc + At(p["size"]) - 0.5f});
        }
        if (ring) {
            glm::vec2 loc = At(level["ringLoc"]);
            pieces.push_back({"the ring", false, loc - 0.5f, loc + 0.5f});
        }
        // Turn and slide commands count their own kind of group, so each counter must advance for
        // every group of its kind, pressed or not. The target also keeps g, the position in the
        // whole list, because GroupPoints is indexed by that.
        int turning = 0, sliding = 0;
        const json& moveables = level["moveablesList"];
        for (int g = 0; g < static_cast<int>(moveables.size()); ++g) {
            const json& m = moveables[static_cast<size_t>(g)];
            glm::vec2 loc = At(m["loc"]);
            if (Turning(m)) {
                if (turned.count(turning)) {
                    groups.push_back({"disc " + std::to_string(turning), true, {}, {}, loc, g});
                }
                ++turning;
            } else {
                glm::vec2 half = At(m["size"]) * 0.5f;
                // A half-step slider's box is shifted half a unit along the axis it slides on.
                if (m.value("halfStep", false)) {
                    loc += m.value("isHorizontal", false) ? glm::vec2(0.5f, 0) : glm::vec2(0, 0.5f);
                }
                if (slid.count(sliding)) {
                    groups.push_back(
                        {"box " + std::to_string(sliding), false, loc - half, loc + half, {}, g});
                }
                ++sliding;
            }
        }
        std::vector<std::vector<glm::vec2>> groupPoints = GroupPoints(level);
        // Recovers the cell centres from the box, so it serves the ring as well as the pieces: a
        // box from 2.5 to 4.5 gives 3 and 4. Positions are those at the start of the level.
        auto rides = [&](const Target& piece, const Target& group) {
            std::vector<glm::vec2> cells;
            for (float x = piece.low.x + 0.5f; x < piece.high.x; x += 1.0f) {
                for (float y = piece.low.y + 0.5f; y < piece.high.y; y += 1.0f) {
                    cells.push_back({x, y});
                }
            }
            return OnPoints(cells, groupPoints[static_cast<size_t>(group.group)]);
        };
        // Two pieces may stand edge to edge, so between them only an overlap fails; the clearance
        // applies where a group is involved.
        for (size_t a = 0; a < pieces.size(); ++a) {
            for (size_t b = a + 1; b < pieces.size(); ++b) {
                EXPECT_FALSE(Overlap(pieces[a], pieces[b]))
                    << shipped.File() << ": " << pieces[a].name << " and " << pieces[b].name;
            }
            for (const Target& g : groups) {
                if (rides(pieces[a], g)) continue;
                EXPECT_GE(Gap(pieces[a], g), kClear)
                    << shipped.File() << ": " << pieces[a].name << " and " << g.name;
            }
        }
        for (size_t a = 0; a < groups.size(); ++a) {
            // Starting at a + 1 compares each pair once and no group with itself. Nothing rides
            // here, so every pair of pressed groups must keep the clearance.
            for (size_t b = a + 1; b < groups.size(); ++b) {
                EXPECT_GE(Gap(groups[a], groups[b]), kClear)
                    << shipped.File() << ": " << groups[a].name << " and " << groups[b].name;
            }
        }
    }
}

}  // namespace
}  // namespace campaign_test
