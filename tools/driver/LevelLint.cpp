/*
 * Checks a content folder's levels against a set of board and campaign rules and returns the
 * broken ones as a list of failures. LintLevels loads the palettes and worlds, opens each level
 * through one shared driver, asks it for the waypoints it laid out, and hands level and waypoints
 * to LintBoard. That builds a TrackGraph, which merges nearby waypoints into numbered points, so
 * that pieces and closed loops can be compared by point number. A broken rule is recorded and the
 * remaining checks still run. LintCampaignCounts works from the loaded content alone and needs no
 * driver.
 */
#include "driver/LevelLint.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include <glm/glm.hpp>

#include "driver/Driver.h"
#include "track/ContentLoader.h"

namespace torvy::drive {
namespace {

using nlohmann::json;

// Positions closer than this count as the same place, both when merging waypoints and when
// matching pieces, ring and goal to them. The comparisons are strict, so a gap of exactly this
// size keeps two positions apart.
constexpr float kJunction = 0.1f;
constexpr int kMaxSlide = 9;

struct LaidWaypoint {
    int track = 0;
    int index = 0;
    glm::vec2 pos{0.0f};
};

// The board's waypoints merged into points where they lie closer than a junction's reach, and
// the track steps between those points.
struct TrackGraph {
    std::vector<glm::vec2> points;
    // Runs parallel to the constructor's input: entry i is the index in points that waypoint i was
    // merged into.
    std::vector<int> pointOf;  // per laid waypoint
    // Stored with the smaller point first, so two tracks running over the same stretch give one
    // edge.
    std::set<std::pair<int, int>> edges;

    explicit TrackGraph(const std::vector<LaidWaypoint>& laid) {
        for (const LaidWaypoint& w : laid) {
            int found = -1;
            for (size_t p = 0; p < points.size(); ++p) {
                if (glm::distance(points[p], w.pos) < kJunction) found = static_cast<int>(p);
            }
            if (found < 0) {
                // The first waypoint of a cluster fixes the point's position; later ones merged
                // into it do not shift it.
                points.push_back(w.pos);
                found = static_cast<int>(points.size()) - 1;
            }
            pointOf.push_back(found);
        }
        // Keyed by track and index, so the waypoints may arrive in any order and a successor is
        // still found by looking up index + 1.
        std::map<std::pair<int, int>, int> byTrackIndex;
        for (size_t i = 0; i < laid.size(); ++i)
            byTrackIndex[{laid[i].track, laid[i].index}] = pointOf[i];
        for (const auto& [key, p] : byTrackIndex) {
            auto next = byTrackIndex.find({key.first, key.second + 1});
            // The last waypoint of a track has no successor, and two successive waypoints merged
            // into one point would join that point to itself; neither gives an edge.
            if (next == byTrackIndex.end() || next->second == p) continue;
            edges.insert({std::min(p, next->second), std::max(p, next->second)});
        }
    }

    // Returns -1 when no point is in reach, which a caller must test before using the result as an
    // index.
    int PointAt(glm::vec2 at) const {
        for (size_t p = 0; p < points.size(); ++p) {
            if (glm::distance(points[p], at) < kJunction) return static_cast<int>(p);
        }
        return -1;
    }

    // Enters each edge in both directions, so the length of a point's list is the number of
    // distinct points one step away. LintBoard relies on this to spot exits from a loop.
    std::vector<std::vector<int>> Neighbours() const {
        std::vector<std::vector<int>> n(points.size());
        for (const auto& [a, b] : edges) {
            n[static_cast<size_t>(a)].push_back(b);
            n[static_cast<size_t>(b)].push_back(a);
        }
        return n;
    }

    // Every simple cycle once, as its points; boards are small, and the count is capped.
    std::vector<std::vector<int>> Cycles(size_t cap = 2000) const {
        std::vector<std::vector<int>> cycles;
        std::vector<std::vector<int>> n = Neighbours();
        std::vector<int> path;
        // Marks the points on the current path, which keeps the walk from visiting one twice.
        std::vector<bool> on(points.size(), false);
        // Each cycle is found from its least point, and in one of its two directions.
        std::function<void(int, int)> walk = [&](int start, int at) {
            // The cap limits the cycles collected, not the steps walked; once it is reached,
            // further calls return at once.
            if (cycles.size() >= cap) return;
            for (int next : n[static_cast<size_t>(at)]) {
                // Three points are the least that close a loop, which rules out stepping back
                // along one edge. For a triangle 0, 1, 2 the path 0-1-2 is kept because 1 < 2,
                // while its mirror 0-2-1 is dropped.
                if (next == start && path.size() >= 3 && path[1] < path.back()) {
                    cycles.push_back(path);
                } else if (next > start && !on[static_cast<size_t>(next)]) {
                    // Mark and path are undone after the call, so the next neighbour is tried from
                    // the same state.
                    on[static_cast<size_t>(next)] = true;
                    path.push_back(next);
                    walk(start, next);
                    path.pop_back();
                    on[static_cast<size_t>(next)] = false;
                }
            }
        };
        for (size_t s = 0; s < points.size(); ++s) {
            path = {static_cast<int>(s)};
            on.assign(points.size(), false);
            on[s] = true;
            walk(static_cast<int>(s), static_cast<int>(s));
        }
        return cycles;
    }
};

// World 99 means the bonus world, whose level number is ignored; world 2 with level 3 gives "2-3".
std::string Name(int world, int level) {
    return world == 99 ? "B-0" : std::to_string(world) + "-" + std::to_string(level);
}

std::string Point(glm::vec2 p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%g, %g)", static_cast<double>(p.x),
                  static_cast<double>(p.y));
    return text;
}

// Rounds to the nearest whole number, so noise on either side passes: 2.9995 is 0.0005 away from
// 3.
bool Whole(float v) {
    return std::fabs(v - std::round(v)) < 1e-3f;
}

// Floor keeps this right below zero: -1.5 floors to -2, which leaves 0.5 and passes.
bool Half(float v) {
    return std::fabs(v - std::floor(v) - 0.5f) < 1e-3f;
}

// The level's tracks that carry waypoints, in the order their ids count them.
std::vector<const Level::SplineInfo*> WaypointTracks(const Level& level) {
    // The entries point into the level's own list, so the level must outlive them and that list
    // must not change meanwhile.
    std::vector<const Level::SplineInfo*> tracks;
    for (const Level::SplineInfo& s : level.splineInfoList) {
        if (s.splineFunction != SplineFunction::drawable) tracks.push_back(&s);
    }
    return tracks;
}

// Appends to out and leaves earlier entries alone. The waypoints must come from this same level,
// because their track numbers are used as indices into its waypoint tracks.
void LintBoard(const Level& level, int world, int index, int paletteSize,
               const std::vector<LaidWaypoint>& laid, std::vector<LintFailure>& out) {
    const std::string name = Name(world, index);
    auto fail = [&](const char* rule, const std::string& detail) {
        out.push_back({name, rule, detail});
    };
    TrackGraph graph(laid);
    std::vector<const Level::SplineInfo*> tracks = WaypointTracks(level);
    // Can return several waypoints for one place, since tracks may meet there; the goal checks
    // look at each of them.
    auto near = [&laid](glm::vec2 at) {
        std::vector<const LaidWaypoint*> found;
        for (const LaidWaypoint& w : laid) {
            if (glm::distance(w.pos, at) < kJunction) found.push_back(&w);
        }
        return found;
    };

    // Every cell a piece covers.
    std::map<int, int> pieceAtPoint;  // graph point -> piece index
    for (size_t i = 0; i < level.piecesList.size(); ++i) {
        const Level::APiece& p = level.piecesList[i];
        // Sizes are rounded to whole cells and counted upwards from the piece's location: a 2 by 1
        // piece at (3, 0) covers (3, 0) and (4, 0).
        for (int x = 0; x < static_cast<int>(std::lround(p.size.x)); ++x) {
            for (int y = 0; y < static_cast<int>(std::lround(p.size.y)); ++y) {
                glm::vec2 cell = glm::vec2(p.loc) + glm::vec2(x, y);
                int at = graph.PointAt(cell);
                if (at < 0) {
                    fail("every covered cell of a piece lies on a waypoint",
                         "piece " + std::to_string(i) + " covers " + Point(cell));
                } else {
                    // Where two pieces cover one point, the later in the list is the one
                    // remembered.
                    pieceAtPoint[at] = static_cast<int>(i);
                }
            }
        }
    }
    if (near(glm::vec2(level.ringLoc)).empty()) {
        fail("the ring stands within 0.1 of a waypoint",
             "ring at " + Point(glm::vec2(level.ringLoc)));
    }
    std::vector<const LaidWaypoint*> goal = near(glm::vec2(level.goalLoc));
    if (goal.empty()) {
        fail("the goal lies within 0.1 of a waypoint",
             "goal at " + Point(glm::vec2(level.goalLoc)));
    }
    // The highest index seen on each track, which tells the goal check where a track ends.
    std::map<int, int> lastIndex;
    for (const LaidWaypoint& w : laid) lastIndex[w.track] = std::max(lastIndex[w.track], w.index);
    bool onStatic = false;
    for (const LaidWaypoint* w : goal) {
        // A track number outside the list cannot be looked up, so that waypoint is passed over.
        if (w->track < 0 || w->track >= static_cast<int>(tracks.size())) continue;
        const Level::SplineInfo& t = *tracks[static_cast<size_t>(w->track)];
        // One static track in reach is enough, even if a movable one meets it at the goal.
        if (t.moveableSplineType == SplineGroupType::none) onStatic = true;
        // With waypoints 0 to 4 on a curve, a goal at 0 or 4 fails and one at 1 to 3 passes.
        // Straight tracks are exempt.
        if (t.splineType != SplineType::Straight &&
            (w->index == 0 || w->index == lastIndex[w->track])) {
            fail("the goal is not at the end of a curve",
                 "goal at " + Point(glm::vec2(level.goalLoc)) + " ends track " +
                     std::to_string(w->track));
        }
    }
    // A goal with no waypoint near it was reported above, so it is not reported a second time
    // here.
    if (!goal.empty() && !onStatic) {
        fail("the goal lies on a static track", "goal at " + Point(glm::vec2(level.goalLoc)));
    }

    // Closed loops: none full of beads; each holding a piece that cannot leave it.
    std::vector<std::vector<int>> neighbours = graph.Neighbours();
    for (const std::vector<int>& cycle : graph.Cycles()) {
        bool allBeads = true;
        bool holdsFast = false;
        bool hasExit = false;
        bool holdsPiece = false;
        for (int p : cycle) {
            // Two neighbours are the point's steps along the loop itself; a third means that
            // another track step meets it there.
            if (neighbours[static_cast<size_t>(p)].size() > 2) hasExit = true;
            auto it = pieceAtPoint.find(p);
            const Level::APiece* piece = it != pieceAtPoint.end()
                                             ? &level.piecesList[static_cast<size_t>(it->second)]
                                             : nullptr;
            // A single point without a piece, or with a piece other than a bead, is enough to
            // clear the flag.
            if (piece == nullptr || piece->pieceType != PieceType::bead) allBeads = false;
            if (piece != nullptr) {
                holdsPiece = true;
                if (piece->isLocked || piece->pieceType == PieceType::slot) holdsFast = true;
            }
        }
        std::string where =
            "the loop through " + Point(graph.points[static_cast<size_t>(cycle[0])]);
        if (allBeads) fail("no closed loop is full of beads", where);
        // A loop passes if it has a locked piece or a slot, or if it holds some piece and has no
        // exit. An empty loop fails even without an exit.
        if (!holdsFast && !(holdsPiece && !hasExit)) {
            fail("every closed loop holds a piece that cannot leave it", where);
        }
    }

    // A kind is shape plus rounded size, so a 2 by 1 and a 1 by 2 piece of one shape count as two,
    // while differing piece types alone add nothing.
    std::set<std::tuple<int, long, long>> kinds;
    for (const Level::APiece& p : level.piecesList) {
        kinds.insert(
            {static_cast<int>(p.pieceShape), std::lround(p.size.x), std::lround(p.size.y)});
    }
    // One palette entry is kept out of the count: a palette of 5 allows 4 kinds. A size of 0 means
    // no palette was loaded, and the rule is skipped.
    if (paletteSize > 0 && static_cast<int>(kinds.size()) > paletteSize - 1) {
        fail("the kinds of pieces fit the palette", std::to_string(kinds.size()) +
                                                        " kinds for a palette of " +
                                                        std::to_string(paletteSize));
    }
    for (size_t g = 0; g < level.moveablesList.size(); ++g) {
        const Level::AMoveable& m = level.moveablesList[g];
        if (m.splineGroupType == SplineGroupType::rotatable ||
            m.splineGroupType == SplineGroupType::bolted) {
            // Both coordinates must be of the same sort: (1, 2) and (1.5, 2.5) pass, (1.5, 2)
            // fails.
            bool grid = (Whole(m.loc.x) && Whole(m.loc.y)) || (Half(m.loc.x) && Half(m.loc.y));
            if (!grid) {
                fail("a turning group's centre is a grid point",
                     "group " + std::to_string(g) + " at " + Point(glm::vec2(m.loc)));
            }
        }
        // Both distances are magnitudes, so a negative value fails here as well as one above 9.
        if (m.splineGroupType == SplineGroupType::slideable &&
            (m.slideDistanceNegative < 0 || m.slideDistancePositive < 0 ||
             m.slideDistanceNegative > kMaxSlide || m.slideDistancePositive > kMaxSlide)) {
            fail("slide distances are at most 9", "group " + std::to_string(g) + " slides " +
                                                      std::to_string(m.slideDistanceNegative) +
                                                      " and " +
                                                      std::to_string(m.slideDistancePositive));
        }
    }
    if (world == 0 && index == 0) {
        if (glm::length(glm::vec2(level.ringLoc)) > 1e-3f) {
            fail("the first level's ring stands at (0, 0)",
                 "ring at " + Point(glm::vec2(level.ringLoc)));
        }
        if (level.piecesList.size() > 3) {
            fail("the first level has at most three pieces",
                 std::to_string(level.piecesList.size()) + " pieces");
        }
    }
}

}  // namespace

std::vector<LintFailure> LintLevels(const std::string& contentDir) {
    std::vector<LintFailure> out;
    PaletteContent palettes = ContentLoader::LoadPalettes(contentDir + "/palettes.json");
    int paletteSize =
        palettes.colorSets.empty() ? 0 : static_cast<int>(palettes.colorSets[0].colorList.size());
    WorldContent content = ContentLoader::LoadWorlds(contentDir + "/worlds.json", paletteSize);
    // Load errors are reported under the campaign, and whatever worlds did load are still checked.
    for (const std::string& e : content.errors) out.push_back({"campaign", "the content loads", e});

    // Holds pointers into content, which must therefore stay alive and unchanged until the last
    // board is checked.
    std::vector<std::tuple<int, int, const Level*>> levels;
    for (size_t w = 0; w < content.worlds.size(); ++w) {
        for (size_t l = 0; l < content.worlds[w].levels.size(); ++l) {
            levels.emplace_back(static_cast<int>(w), static_cast<int>(l),
                                &content.worlds[w].levels[l]);
        }
    }
    if (content.hasBonusWorld && !content.bonusWorld.levels.empty()) {
        levels.emplace_back(99, 0, &content.bonusWorld.levels[0]);
    }
    DriverOptions options;
    options.contentDir = contentDir;
    Driver driver(options);
    for (const auto& [world, index, level] : levels) {
        // The waypoints command below answers for the level opened here, so this must come first.
        // A level that fails to open is reported and skipped, as there is no layout of it to
        // check.
        json opened = driver.Execute({{"cmd", "open"}, {"world", world}, {"level", index}});
        if (!opened.value("ok", false)) {
            out.push_back(
                {Name(world, index), "the level opens", opened.value("error", std::string())});
            continue;
        }
        std::vector<LaidWaypoint> laid;
        const json answer = driver.Execute({{"cmd", "waypoints"}});
        for (const json& w : answer["waypoints"]) {
            laid.push_back({w["track"].get<int>(),
                            w["index"].get<int>(),
                            {w["pos"][0].get<float>(), w["pos"][1].get<float>()}});
        }
        LintBoard(*level, world, index, paletteSize, laid, out);
    }
    return out;
}

// Counts what the loader returned and does not look at its error list, which LintLevels reports.
std::vector<LintFailure> LintCampaignCounts(const std::string& contentDir) {
    std::vector<LintFailure> out;
    PaletteContent palettes = ContentLoader::LoadPalettes(contentDir + "/palettes.json");
    int paletteSize =
        palettes.colorSets.empty() ? 0 : static_cast<int>(palettes.colorSets[0].colorList.size());
    WorldContent content = ContentLoader::LoadWorlds(contentDir + "/worlds.json", paletteSize);
    size_t total = 0;
    for (size_t w = 0; w < content.worlds.size(); ++w) {
        size_t n = content.worlds[w].levels.size();
        // The bonus level is not part of this sum: 16 worlds of six give 96 and pass, 17 give 102
        // and fail.
        total += n;
        if (n != 6) {
            out.push_back({"world " + std::to_string(w), "six levels a world",
                           std::to_string(n) + " levels"});
        }
    }
    if (content.worlds.size() < 6) {
        out.push_back(
            {"campaign", "at least six worlds", std::to_string(content.worlds.size()) + " worlds"});
    }
    if (!content.hasBonusWorld || content.bonusWorld.levels.size() != 1) {
        out.push_back(
            {"campaign", "one bonus world of exactly one level",
             std::to_string(content.hasBonusWorld ? content.bonusWorld.levels.size() : 0) +
                 " bonus levels"});
    }
    if (total > 100) {
        out.push_back({"campaign", "at most 100 levels", std::to_string(total) + " levels"});
    }
    return out;
}

}  // namespace torvy::drive
