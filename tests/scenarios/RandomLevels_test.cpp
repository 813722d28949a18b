// Small random boards that the loader accepts, played by random swipes through the driver. A
// level that loads must never break the game later: after every swipe the board is at rest, in
// play (or won) and sound by every invariant of scenarios/BoardInvariants.h. A failure prints the
// seed, the level and the swipes that led to it, as driver lines to replay with tools/drive.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/Driver.h"
#include "engine/core/Runtime.h"
#include "engine/curve/Spline.h"
#include "engine/input/PointerEvents.h"
#include "engine/render/Camera.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "pieces/RotatableSplineGroup.h"
#include "pieces/SlidingSplineGroup.h"
#include "scenarios/BoardInvariants.h"
#include "track/CurveSpacingLibrary.h"
#include "track/SplineObject.h"
#include "track/SplineWaypointManager.h"
#include "track/WaypointMaster.h"

namespace random_levels_test {
namespace {

using nlohmann::json;
using Knots = std::vector<engine::BezierKnot>;

// A longer soak: TORVY_SOAK_LEVELS=500 plays 500 levels in each seed range (2,000 in all);
// TORVY_SOAK_SEED moves every range by that many seeds.
unsigned FromEnvironment(const char* name, unsigned fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? static_cast<unsigned>(std::stoul(text)) : fallback;
}
constexpr int kSwipesPerLevel = 15;
// The board the tracks are laid on: a portrait phone's worth of cells.
constexpr int kWidth = 6;
constexpr int kHeight = 8;
using board_invariants::kSamePoint;

struct Curve {
    const char* name;
    Knots (*build)();
    SplineType type;
    CurveSize size;
    int turnDirection;
};

const std::vector<Curve>& Curves() {
    using L = CurveSpacingLibrary;
    static const std::vector<Curve> curves = {
        {"NorthUturn", L::NorthUturn, SplineType::UTurn, CurveSize::Small, 0},
        {"EastUturn", L::EastUturn, SplineType::UTurn, CurveSize::Small, 2},
        {"SouthUturn", L::SouthUturn, SplineType::UTurn, CurveSize::Small, 4},
        {"WestUturn", L::WestUturn, SplineType::UTurn, CurveSize::Small, 6},
        {"NorthUturnBig", L::NorthUturnBig, SplineType::UTurn, CurveSize::Big, 0},
        {"EastUturnBig", L::EastUturnBig, SplineType::UTurn, CurveSize::Big, 2},
        {"SouthUturnBig", L::SouthUturnBig, SplineType::UTurn, CurveSize::Big, 4},
        {"WestUturnBig", L::WestUturnBig, SplineType::UTurn, CurveSize::Big, 6},
        {"NorthRightAngle", L::NorthRightAngle, SplineType::RightAngle, CurveSize::Small, 0},
        {"EastRightAngle", L::EastRightAngle, SplineType::RightAngle, CurveSize::Small, 2},
        {"SouthRightAngle", L::SouthRightAngle, SplineType::RightAngle, CurveSize::Small, 4},
        {"WestRightAngle", L::WestRightAngle, SplineType::RightAngle, CurveSize::Small, 6},
    };
    return curves;
}

// Where the game lays each curve's waypoints, laid once by the game's own laying so that pieces
// can start inside curves as well as on grid points.
const std::vector<std::vector<glm::vec2>>& CurveWaypoints() {
    static const std::vector<std::vector<glm::vec2>> laid = [] {
        std::vector<std::vector<glm::vec2>> out;
        engine::Runtime rt;
        WaypointMaster& master = rt.CreateObject("Waypoints").AddComponent<WaypointMaster>();
        int id = 0;
        for (const Curve& c : Curves()) {
            engine::Object& o = rt.CreateObject("Spline");
            auto& container = o.AddComponent<engine::SplineContainer>();
            auto& track = o.AddComponent<SplineObject>();
            auto& layer = o.AddComponent<SplineWaypointManager>();
            track.splineContainer = &container;
            track.splineIndex = id;
            for (const engine::BezierKnot& k : c.build()) container.GetSpline().Add(k);
            layer.splineObject = &track;
            layer.waypointSpacing = CurveSpacingLibrary::GetSpacing(c.type, c.size);
            layer.UpdateWaypoints();
            std::vector<glm::vec2> points;
            for (const WaypointPtr& w : master.GetWaypointsForSpline(id)) {
                points.emplace_back(w->position.x, w->position.y);
            }
            out.push_back(std::move(points));
            ++id;
        }
        return out;
    }();
    return laid;
}

json Vec3(glm::vec3 v) {
    return json::array({v.x, v.y, v.z});
}

json KnotJson(const engine::BezierKnot& k) {
    return {{"position", Vec3(k.position)},
            {"tangentIn", Vec3(k.tangentIn)},
            {"tangentOut", Vec3(k.tangentOut)},
            {"rotation", json::array({k.rotation.x, k.rotation.y, k.rotation.z, k.rotation.w})}};
}

glm::ivec2 Heading(glm::vec3 v) {
    return {static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y))};
}

// A waypoint as the maker knows it: where, and which kinds of track pass through it.
struct Point {
    glm::vec2 pos;
    bool onStraight;
    bool onCurve;
    bool onGroup = false;
};

class LevelMaker {
  public:
    explicit LevelMaker(unsigned seed) : rng_(seed) {}

    // A level of random tracks and pieces; `withGroups` adds a turning group, a sliding group or
    // both, with static tracks that meet them, before the rest is laid.
    json Make(bool withGroups = false) {
        json tracks = json::array();
        json groups = json::array();
        if (withGroups) {
            if (Chance(0.7)) RandomDisc(tracks, groups);
            if (groups.empty() || Chance(0.6)) RandomSlider(tracks, groups);
        }
        int straights = withGroups ? Int(1, 3) : Int(2, 4);
        for (int i = 0; i < straights; ++i) RandomStraight(tracks);
        int curves = withGroups ? Int(0, 1) : Int(0, 2);
        for (int i = 0; i < curves; ++i) RandomCurve(tracks);

        json level = {{"levelName", "Random"}};
        std::vector<Point> free;
        for (const Point& w : waypoints_) {
            if (Free(w.pos)) free.push_back(w);
        }
        glm::vec2 ring = Pick(free).pos;
        level["ringLoc"] = {ring.x, ring.y, 0.0f};
        taken_.push_back(ring);
        // The goal does not follow groups: it lies on a static straight.
        std::vector<Point> goals;
        for (const Point& w : waypoints_) {
            if (w.onStraight && !w.onCurve && !w.onGroup &&
                glm::distance(w.pos, ring) > kSamePoint) {
                goals.push_back(w);
            }
        }
        glm::vec2 goal = goals.empty() ? ring + glm::vec2(0, 1) : Pick(goals).pos;
        if (goals.empty()) AddStraight(tracks, ring, goal);
        level["goalLoc"] = {goal.x, goal.y, -1.0f};

        json pieces = forced_;
        int count = Int(1, 8);
        for (int i = 0; i < count; ++i) {
            if (auto piece = RandomPiece()) pieces.push_back(*piece);
        }
        level["piecesList"] = pieces;
        level["splineInfoList"] = tracks;
        if (!groups.empty()) level["moveablesList"] = groups;
        return level;
    }

    std::mt19937& Rng() { return rng_; }

  private:
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    template <typename T>
    const T& Pick(const std::vector<T>& from) {
        return from[static_cast<size_t>(Int(0, static_cast<int>(from.size()) - 1))];
    }

    void AddWaypoint(glm::vec2 p, bool straight, bool group = false) {
        for (Point& w : waypoints_) {
            if (glm::distance(w.pos, p) < kSamePoint) {
                w.onStraight |= straight;
                w.onCurve |= !straight;
                w.onGroup |= group;
                return;
            }
        }
        waypoints_.push_back({p, straight, !straight, group});
    }

    void AddStraight(json& tracks, glm::vec2 from, glm::vec2 to, const char* group = nullptr) {
        json track = {
            {"knots", {{{"position", {from.x, from.y, 0}}}, {{"position", {to.x, to.y, 0}}}}},
            {"splineType", "Straight"}};
        // Every level has at most one group of each kind: its index is 0.
        if (group != nullptr) {
            track["moveableSplineType"] = group;
            track["pivotIndex"] = 0;
        }
        tracks.push_back(std::move(track));
        int length = static_cast<int>(std::lround(glm::distance(from, to)));
        for (int i = 0; i <= length; ++i) {
            AddWaypoint(from + (to - from) * (static_cast<float>(i) / static_cast<float>(length)),
                        true, group != nullptr);
        }
    }

    void RandomStraight(json& tracks) {
        int length = Int(1, 4);
        bool across = Chance(0.5);
        int maxX = kWidth - 1 - (across ? length : 0);
        int maxY = kHeight - 1 - (across ? 0 : length);
        glm::vec2 from(Int(0, maxX), Int(0, maxY));
        glm::vec2 to = from + (across ? glm::vec2(length, 0) : glm::vec2(0, length));
        if (Chance(0.5)) std::swap(from, to);
        AddStraight(tracks, from, to);
        // A twin one unit over carries the pieces larger than one cell.
        if (Chance(0.35)) {
            glm::vec2 side = across ? glm::vec2(0, 1) : glm::vec2(1, 0);
            AddStraight(tracks, from + side, to + side);
        }
    }

    // A curve moved by whole units, often with a straight leading in or out of it.
    void RandomCurve(json& tracks) {
        size_t which = static_cast<size_t>(Int(0, static_cast<int>(Curves().size()) - 1));
        const Curve& c = Curves()[which];
        glm::vec3 offset(Int(1, kWidth - 2), Int(1, kHeight - 2), 0);
        Knots knots = c.build();
        json knotList = json::array();
        for (engine::BezierKnot k : knots) {
            k.position += offset;
            knotList.push_back(KnotJson(k));
        }
        tracks.push_back({{"knots", knotList},
                          {"splineType", EnumName(c.type)},
                          {"curveSize", EnumName(c.size)},
                          {"turnDirection", c.turnDirection}});
        for (glm::vec2 p : CurveWaypoints()[which]) AddWaypoint(p + glm::vec2(offset), false);

        const engine::BezierKnot& first = knots.front();
        const engine::BezierKnot& last = knots.back();
        glm::ivec2 in = Heading(glm::normalize(first.rotation * first.tangentOut));
        glm::ivec2 out = Heading(glm::normalize(-(last.rotation * last.tangentIn)));
        glm::vec2 start = glm::vec2(first.position + offset);
        glm::vec2 end = glm::round(glm::vec2(last.position + offset));
        if (Chance(0.6)) AddStraight(tracks, start - glm::vec2(in) * float(Int(1, 3)), start);
        if (Chance(0.6)) AddStraight(tracks, end, end + glm::vec2(out) * float(Int(1, 3)));
    }

    static bool OnBoard(glm::vec2 p) {
        return p.x >= 0 && p.y >= 0 && p.x <= kWidth - 1 && p.y <= kHeight - 1;
    }

    // A static straight from a point of a group's track outwards, where it fits on the board.
    void Feeder(json& tracks, glm::vec2 at, glm::vec2 outwards) {
        glm::vec2 to = at + outwards * static_cast<float>(Int(1, 2));
        if (!OnBoard(to)) to = at + outwards;
        if (OnBoard(to)) AddStraight(tracks, at, to);
    }

    // A turning group: one or two edges of a cell (its corners map onto each other by quarter
    // turns), or a cross of two-unit straights through a grid point; feeders lead in to the
    // places its track ends can turn to. A bolted one carries its octagon slot.
    void RandomDisc(json& tracks, json& groups) {
        const bool bolted = Chance(0.2);
        const char* kind = bolted ? "bolted" : "rotatable";
        glm::vec2 centre;
        std::vector<std::pair<glm::vec2, glm::vec2>> own;
        std::vector<std::pair<glm::vec2, glm::vec2>> ends;  // a point and the way out of it
        if (Chance(0.7)) {
            const glm::vec2 c(Int(1, kWidth - 3), Int(1, kHeight - 3));
            centre = c + glm::vec2(0.5f);
            const glm::vec2 corners[4] = {c, c + glm::vec2(1, 0), c + glm::vec2(1, 1),
                                          c + glm::vec2(0, 1)};
            const int first = Int(0, 3);
            own.emplace_back(corners[first], corners[(first + 1) % 4]);
            if (Chance(0.5)) {
                const int second = (first + (Chance(0.5) ? 2 : 1)) % 4;
                own.emplace_back(corners[second], corners[(second + 1) % 4]);
            }
            for (glm::vec2 k : corners) {
                const glm::vec2 out = glm::sign(k - centre);
                ends.emplace_back(k, glm::vec2(out.x, 0));
                ends.emplace_back(k, glm::vec2(0, out.y));
            }
        } else {
            centre = glm::vec2(Int(1, kWidth - 2), Int(1, kHeight - 2));
            const int shape = Int(0, 2);
            if (shape != 1) own.emplace_back(centre - glm::vec2(1, 0), centre + glm::vec2(1, 0));
            if (shape != 0) own.emplace_back(centre - glm::vec2(0, 1), centre + glm::vec2(0, 1));
            for (glm::vec2 d :
                 {glm::vec2(1, 0), glm::vec2(-1, 0), glm::vec2(0, 1), glm::vec2(0, -1)}) {
                ends.emplace_back(centre + d, d);
            }
        }
        for (const auto& [a, b] : own) AddStraight(tracks, a, b, kind);
        for (const auto& [at, out] : ends) {
            if (Chance(0.3)) Feeder(tracks, at, out);
        }
        groups.push_back({{"loc", {centre.x, centre.y, 0}},
                          {"size", {2, 2}},
                          {"splineGroupType", "rotatable"},
                          {"isBolted", bolted},
                          {"pivotIndex", 0}});
        if (bolted) {
            const glm::vec2 slot = Chance(0.5) ? own.front().first : own.front().second;
            Force(slot, "slot", "octogon", true);
        }
    }

    // A sliding group: one or two rows of track along its axis, or one track across it, free to
    // travel a few cells either way; static tracks meet its track ends at some of its places,
    // or cross its rows.
    void RandomSlider(json& tracks, json& groups) {
        const bool horizontal = Chance(0.5);
        const int axisCells = horizontal ? kWidth : kHeight;
        const int acrossCells = horizontal ? kHeight : kWidth;
        // In the slider's own terms: a along its axis, b across it.
        auto world = [horizontal](int a, float b) {
            return horizontal ? glm::vec2(a, b) : glm::vec2(b, a);
        };
        const bool along = Chance(0.6);
        const int length = Int(1, 2);
        const int rows = along && Chance(0.4) ? 2 : 1;
        const int extentA = along ? length : 0;
        const int extentB = along ? rows - 1 : length;
        int negative = Int(0, 2), positive = Int(0, 2);
        if (negative + positive == 0) positive = 1;
        while (negative + positive + extentA > axisCells - 1) {
            if (positive > 0) {
                --positive;
            } else {
                --negative;
            }
        }
        const int a0 = Int(negative, axisCells - 1 - extentA - positive);
        const int b0 = Int(0, acrossCells - 1 - extentB);
        if (along) {
            for (int r = 0; r < rows; ++r) {
                AddStraight(tracks, world(a0, b0 + r), world(a0 + length, b0 + r), "slideable");
            }
        } else {
            AddStraight(tracks, world(a0, b0), world(a0, b0 + length), "slideable");
        }
        const glm::vec2 loc = world(a0 + extentA / 2, b0 + 0.5f * extentB);
        const glm::vec2 size = world(extentA + 1, extentB + 1);
        groups.push_back({{"halfStep", extentA % 2 == 1},
                          {"loc", {loc.x, loc.y, 0}},
                          {"size", {size.x, size.y}},
                          {"splineGroupType", "slideable"},
                          {"isHorizontal", horizontal},
                          {"slideDistanceNegative", negative},
                          {"slideDistancePositive", positive},
                          {"pivotIndex", 0}});
        const glm::vec2 down = world(-1, 0) - world(0, 0);
        const glm::vec2 side = world(0, 1) - world(0, 0);
        if (along) {
            for (int r = 0; r < rows; ++r) {
                if (Chance(0.5)) Feeder(tracks, world(a0 - negative, b0 + r), down);
                if (Chance(0.5)) Feeder(tracks, world(a0 + extentA + positive, b0 + r), -down);
            }
            if (Chance(0.4)) {
                const int a = Int(a0 - negative, a0 + extentA + positive);
                glm::vec2 from = world(a, std::max(0, b0 - 1));
                glm::vec2 to = world(a, std::min(acrossCells - 1, b0 + rows));
                AddStraight(tracks, from, to);
            }
        } else {
            for (int t = -negative; t <= positive; ++t) {
                if (Chance(0.35)) Feeder(tracks, world(a0 + t, b0), -side);
                if (Chance(0.35)) Feeder(tracks, world(a0 + t, b0 + length), side);
            }
        }
    }

    // A piece the level must have, placed before the random ones.
    void Force(glm::vec2 at, const char* type, const char* shape, bool locked) {
        forced_.push_back({{"loc", {at.x, at.y, -0.08f}},
                           {"size", {1, 1}},
                           {"pieceType", type},
                           {"pieceShape", shape},
                           {"isLocked", locked}});
        taken_.push_back(at);
        kinds_.emplace_back(shape, glm::ivec2(1, 1));
    }

    bool Free(glm::vec2 cell) const {
        return std::none_of(taken_.begin(), taken_.end(),
                            [&](glm::vec2 t) { return glm::distance(t, cell) < 0.45f; });
    }

    bool HasWaypoint(glm::vec2 cell) const {
        return std::any_of(waypoints_.begin(), waypoints_.end(),
                           [&](const Point& w) { return glm::distance(w.pos, cell) < 0.02f; });
    }

    bool NearBead(glm::vec2 cell) const {
        return std::any_of(beads_.begin(), beads_.end(),
                           [&](const auto& b) { return glm::distance(b.first, cell) < 1.05f; });
    }

    bool NearLockedBead(glm::vec2 cell) const {
        return std::any_of(beads_.begin(), beads_.end(), [&](const auto& b) {
            return b.second && glm::distance(b.first, cell) < 1.05f;
        });
    }

    std::optional<json> RandomPiece() {
        static const std::vector<std::string> normalShapes = {"square", "pentagon", "triangle",
                                                              "circle", "hexagon",  "halfcircle"};
        static const std::vector<std::string> slotShapes = {"pentagon", "triangle", "halfcircle"};
        static const std::vector<glm::ivec2> sizes = {{1, 1}, {1, 1}, {2, 1}, {1, 2}, {2, 2}};
        std::string type = "normal", shape;
        glm::ivec2 size(1, 1);
        bool locked = false;
        int roll = Int(0, 99);
        if (roll < 35) {
            shape = Pick(normalShapes);
            size = Pick(sizes);
            locked = Chance(0.15);
        } else if (roll < 47) {
            type = "slot";
            shape = Pick(slotShapes);
            locked = true;
        } else if (roll < 60) {
            type = "mini";
            shape = Pick(slotShapes);
        } else if (roll < 85) {
            type = "bead";
            shape = "circle";
            locked = Chance(0.25);
        } else if (roll < 95) {
            shape = "octogon";  // a bolt
        } else {
            type = "slot";
            shape = "octogon";
            locked = true;
        }
        // Pieces of one shape and size share a colour: the level palette bounds the kinds.
        auto kind = std::make_pair(shape, size);
        bool newKind = std::find(kinds_.begin(), kinds_.end(), kind) == kinds_.end();
        if (newKind && kinds_.size() >= 7) return std::nullopt;

        // Beads often start beside an unlocked bead, making chains.
        std::vector<Point> nearBeads;
        if (type == "bead" && !locked && Chance(0.6)) {
            for (const Point& w : waypoints_) {
                if (std::any_of(beads_.begin(), beads_.end(), [&](const auto& b) {
                        return !b.second && std::abs(glm::distance(b.first, w.pos) - 1.0f) < 0.02f;
                    })) {
                    nearBeads.push_back(w);
                }
            }
        }
        for (int attempt = 0; attempt < 20; ++attempt) {
            glm::vec2 at = Pick(nearBeads.empty() ? waypoints_ : nearBeads).pos;
            bool oneCell = size == glm::ivec2(1, 1);
            // Larger pieces stand on grid points with a waypoint under every cell.
            if (!oneCell && glm::distance(at, glm::round(at)) > 0.02f) continue;
            std::vector<glm::vec2> cells;
            for (int i = 0; i < size.x; ++i) {
                for (int j = 0; j < size.y; ++j) cells.push_back(at + glm::vec2(i, j));
            }
            bool fits = std::all_of(cells.begin(), cells.end(), [&](glm::vec2 cell) {
                return Free(cell) && (oneCell || HasWaypoint(cell));
            });
            if (!fits) continue;
            // Locked beads stand apart from other beads; unlocked ones touch in lines and bends.
            if (type == "bead" && (locked ? NearBead(at) : NearLockedBead(at))) continue;
            taken_.insert(taken_.end(), cells.begin(), cells.end());
            if (type == "bead") beads_.emplace_back(at, locked);
            if (newKind) kinds_.push_back(kind);
            return json{{"loc", {at.x, at.y, -0.08f}},
                        {"size", {size.x, size.y}},
                        {"pieceType", type},
                        {"pieceShape", shape},
                        {"isLocked", locked}};
        }
        return std::nullopt;
    }

    std::mt19937 rng_;
    json forced_ = json::array();
    std::vector<Point> waypoints_;
    std::vector<glm::vec2> taken_;
    std::vector<std::pair<glm::vec2, bool>> beads_;
    std::vector<std::pair<std::string, glm::ivec2>> kinds_;
};

// The sanitizer build runs several times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The soak's seed ranges; each plays its budget of levels from its first seed. The second starts
// just before seed 20379, on which a chain's head once ran into its own chain, so that even the
// sanitizer build's budget plays it.
constexpr unsigned kSeedRanges[] = {7001, 20351, 40001, 60001};

// The levels each range plays: TORVY_SOAK_LEVELS, else a budget that keeps the whole soak near
// a minute of one core in either build (about 15 s a range plain, 20 s under the sanitizers).
int LevelsPerRange() {
    constexpr unsigned kBudget = kSanitized ? 60 : 100;
    return static_cast<int>(FromEnvironment("TORVY_SOAK_LEVELS", kBudget));
}

// One pointer event of a gesture, in the frame it is due: gestures of two fingers are merged by
// their frames, so that one may begin at any moment of the other.
struct Due {
    int frame;
    json command;
};

json PointerLine(const char* phase, glm::vec3 at, int finger) {
    return {{"cmd", "pointer"}, {"phase", phase},   {"x", at.x},
            {"y", at.y},        {"space", "world"}, {"finger", finger}};
}

class RandomLevels : public ::testing::TestWithParam<unsigned> {
  protected:
    static torvy::drive::DriverOptions Options() {
        torvy::drive::DriverOptions o;
        o.contentDir = TORVY_SOURCE_DIR "/content";
        return o;
    }

    // Plays one level of the seed: what broke, with the lines that replay it, or an empty text.
    // A level with groups is played by swipes, turns and slides, and by gestures of two fingers
    // where a group is taken at any moment of a move or of a bump's wobble, or the other way.
    std::string PlayLevel(unsigned seed, bool withGroups = false) {
        LevelMaker maker(seed);
        json level = maker.Make(withGroups);
        json loadLine = {{"cmd", "level"}, {"level", level}};
        replay_ = loadLine.dump() + "\n";
        auto report = [&](const std::string& what) {
            return "seed " + std::to_string(seed) + ": " + what + "\nreplay:\n" + replay_;
        };

        json loaded = driver.Execute(loadLine);
        if (!loaded["ok"].get<bool>()) return report("the level did not load: " + loaded.dump());
        std::string fault = board_invariants::SettledFault(driver, &replay_);
        if (!fault.empty()) return report("at the start: " + fault);

        pieceCount_ = static_cast<int>(level["piecesList"].size());
        std::mt19937& rng = maker.Rng();
        for (int s = 0; s < kSwipesPerLevel; ++s) {
            const int roll = withGroups ? std::uniform_int_distribution<int>(0, 99)(rng) : 0;
            std::string failed;
            if (roll < 40) {
                failed = Send(RandomSwipe(rng));
            } else if (roll < 60) {
                failed = Send(RandomGroupMove(rng));
            } else {
                failed = TwoFingers(rng);
            }
            if (!failed.empty()) return report(failed);
            fault = board_invariants::SettledFault(driver, &replay_);
            if (!fault.empty()) return report(fault);
            if (driver.Execute({{"cmd", "state"}})["win"].get<bool>()) break;
        }
        return "";
    }

    // Sends one driver line and keeps it for the replay: an empty text, or why it failed. A
    // group whose every spot is covered by pieces is not one a finger can take.
    std::string Send(const json& line) {
        replay_ += line.dump() + "\n";
        json answer = driver.Execute(line);
        if (answer["ok"].get<bool>()) return "";
        if (answer.value("error", "").find("takes a press") != std::string::npos) return "";
        return line.dump() + " failed: " + answer.dump();
    }

    static int Pick(std::mt19937& rng, int count) {
        return std::uniform_int_distribution<int>(0, count - 1)(rng);
    }

    // Any way a finger may drag: straight, slanted enough for a second direction, or not quite.
    static glm::vec2 RandomDirection(std::mt19937& rng) {
        const double angle = std::uniform_real_distribution<double>(0.0, 6.283185)(rng);
        return {std::cos(angle), std::sin(angle)};
    }

    json RandomSwipe(std::mt19937& rng) {
        const int who = Pick(rng, pieceCount_ + 1);
        const glm::vec2 dir = RandomDirection(rng);
        return {{"cmd", "swipe"},
                {"piece", who == pieceCount_ ? json("ring") : json(who)},
                {"dir", json::array({dir.x, dir.y})}};
    }

    LevelDesigner& Designer() { return *driver.GetRuntime()->FindObjectOfType<LevelDesigner>(); }

    // A turn or a slide of a random group by the driver's own gesture.
    json RandomGroupMove(std::mt19937& rng) {
        static const float kDegrees[] = {90, -90, 180, 10, -10, 50, -50, 135, 270, -200};
        static const float kUnits[] = {-3, -2, -1, 1, 2, 3, 0.4f, -0.6f, 1.5f};
        LevelDesigner& ld = Designer();
        const int turning = static_cast<int>(ld._currentRotationPivots.size());
        const int sliding = static_cast<int>(ld._currentSlideablePivots.size());
        const int which = Pick(rng, turning + sliding);
        if (which < turning) {
            return {{"cmd", "turn"}, {"group", which}, {"degrees", kDegrees[Pick(rng, 10)]}};
        }
        return {{"cmd", "slide"}, {"group", which - turning}, {"units", kUnits[Pick(rng, 9)]}};
    }

    // Where the camera shows a world point.
    static glm::vec2 ToScreen(glm::vec3 world) {
        return glm::vec2(engine::Camera::Main()->WorldToScreenPoint(world));
    }

    // Whether a press at a world point reaches this object's handler first.
    bool Reaches(glm::vec3 at, engine::Object& target) {
        auto& events = driver.GetRuntime()->Service<engine::PointerEvents>();
        std::vector<engine::Object*> hits = events.RaycastAll(ToScreen(at));
        return !hits.empty() && engine::PointerEvents::FindHandler<engine::PointerDownHandler>(
                                    hits.front()) == &target;
    }

    // A swipe of a random piece or the ring, as a finger's events from frame `from` on: the
    // move starts at the second drag.
    std::vector<Due> SwipeGesture(std::mt19937& rng, int from, int finger) {
        LevelDesigner& ld = Designer();
        const int who = Pick(rng, pieceCount_ + 1);
        const glm::vec2 dir = RandomDirection(rng);
        glm::vec3 centre(0.0f);
        if (who == pieceCount_) {
            const Piece* ring = board_invariants::RingOf(ld);
            if (ring == nullptr) return {};
            centre = ring->GetTransform().Position();
        } else {
            const Piece* p = ld._currentPieces[static_cast<size_t>(who)].Get();
            if (p == nullptr) return {};
            centre = p->GetTransform().TransformPoint(
                glm::vec3(0.5f * (p->size.x - 1.0f), 0.5f * (p->size.y - 1.0f), 0.0f));
        }
        const glm::vec3 step(dir * 0.4f, 0.0f);
        return {{from, PointerLine("down", centre, finger)},
                {from + 1, PointerLine("drag", centre + step, finger)},
                {from + 2, PointerLine("drag", centre + 2.0f * step, finger)},
                {from + 3, PointerLine("drag", centre + 3.0f * step, finger)},
                {from + 4, PointerLine("up", centre + 3.0f * step, finger)}};
    }

    // A turn or a slide of a random group, as a finger's events from frame `from` on; none when
    // no spot of the group takes a press.
    std::vector<Due> GroupGesture(std::mt19937& rng, int from, int finger) {
        LevelDesigner& ld = Designer();
        const int turning = static_cast<int>(ld._currentRotationPivots.size());
        const int sliding = static_cast<int>(ld._currentSlideablePivots.size());
        const int which = Pick(rng, turning + sliding);
        std::vector<glm::vec3> path;
        if (which < turning) {
            RotatableSplineGroup& g = *ld._currentRotationPivots[static_cast<size_t>(which)];
            const glm::vec3 centre = g.GetTransform().Position();
            static const float kDegrees[] = {90, -90, 180, 30, -60, 135};
            const float degrees = kDegrees[Pick(rng, 6)];
            for (float r : {0.8f, 0.65f, 0.5f, 0.92f, 0.35f}) {
                for (int k = 0; k < 48 && path.empty(); ++k) {
                    const float a = glm::radians(7.5f * static_cast<float>(k));
                    const glm::vec3 at = centre + r * glm::vec3(std::cos(a), std::sin(a), 0.0f);
                    if (!Reaches(at, g.GetObject())) continue;
                    const int steps = static_cast<int>(std::ceil(std::abs(degrees) / 15.0f));
                    for (int i = 0; i <= steps; ++i) {
                        const float b = a + glm::radians(degrees * static_cast<float>(i) / steps);
                        path.push_back(centre + r * glm::vec3(std::cos(b), std::sin(b), 0.0f));
                    }
                }
            }
        } else {
            SlidingSplineGroup& g =
                *ld._currentSlideablePivots[static_cast<size_t>(which - turning)];
            const glm::vec3 axis = g.isHorizontal ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
            static const float kUnits[] = {-2, -1, 1, 2, 0.6f, -1.4f};
            const float units = kUnits[Pick(rng, 6)];
            const glm::vec2 half = 0.5f * (g.size + glm::vec2(0.25f));
            const glm::vec3 box = g.GetTransform().Position() + glm::vec3(0.2f, -0.2f, 0.0f);
            for (int j = 0; j <= 8 && path.empty(); ++j) {
                for (int i = 0; i <= 8 && path.empty(); ++i) {
                    const glm::vec3 at = box + glm::vec3(half.x * (1.0f - 0.24f * i),
                                                         half.y * (1.0f - 0.24f * j), 0.0f);
                    if (!Reaches(at, g.GetObject())) continue;
                    const int steps = std::max(2, static_cast<int>(std::ceil(std::abs(units) * 3)));
                    for (int k = 0; k <= steps; ++k) {
                        path.push_back(at + axis * (units * static_cast<float>(k) / steps));
                    }
                }
            }
        }
        std::vector<Due> events;
        if (path.empty()) return events;
        events.push_back({from, PointerLine("down", path.front(), finger)});
        for (size_t k = 1; k < path.size(); ++k) {
            events.push_back({from + static_cast<int>(k), PointerLine("drag", path[k], finger)});
        }
        events.push_back(
            {from + static_cast<int>(path.size()), PointerLine("up", path.back(), finger)});
        return events;
    }

    // A swipe and a group's gesture by two fingers, the second begun at a random moment of the
    // first, or a few frames after it ended: during the move, its landing, a bump's wobble or
    // a group's glide.
    std::string TwoFingers(std::mt19937& rng) {
        const bool swipeFirst = Pick(rng, 2) == 0;
        std::vector<Due> first = swipeFirst ? SwipeGesture(rng, 0, 1) : GroupGesture(rng, 0, 2);
        if (first.empty()) return "";
        const int lag = Pick(rng, first.back().frame + 40);
        // The second gesture's spot is sought on the board as it stands now; a turned or slid
        // group may have carried pieces off it by then, which a finger would meet as well.
        std::vector<Due> second =
            swipeFirst ? GroupGesture(rng, lag, 2) : SwipeGesture(rng, lag, 1);
        std::vector<Due> all = first;
        all.insert(all.end(), second.begin(), second.end());
        std::stable_sort(all.begin(), all.end(),
                         [](const Due& a, const Due& b) { return a.frame < b.frame; });
        int frame = 0;
        for (const Due& e : all) {
            if (e.frame > frame) {
                if (std::string f = Send({{"cmd", "step"}, {"frames", e.frame - frame}});
                    !f.empty()) {
                    return f;
                }
                frame = e.frame;
            }
            if (std::string f = Send(e.command); !f.empty()) return f;
            ++frame;
        }
        return "";
    }

    // Plays every level of the test's seed range; every broken level is reported, a few in full.
    void PlayRange(bool withGroups) {
        CurveWaypoints();  // laid before the driver's scenes take the waypoint registry
        const unsigned first = FromEnvironment("TORVY_SOAK_SEED", 0) + GetParam();
        const int levels = LevelsPerRange();
        constexpr int kShown = 3;
        std::vector<unsigned> broken;
        for (int n = 0; n < levels; ++n) {
            const unsigned seed = first + static_cast<unsigned>(n);
            const std::string fault = PlayLevel(seed, withGroups);
            if (fault.empty()) continue;
            if (static_cast<int>(broken.size()) < kShown) ADD_FAILURE() << fault;
            broken.push_back(seed);
        }
        std::string seeds;
        for (unsigned s : broken) seeds += " " + std::to_string(s);
        EXPECT_TRUE(broken.empty()) << broken.size() << " of " << levels << " levels from seed "
                                    << first << " broke:" << seeds;
    }

    torvy::drive::Driver driver{Options()};
    std::string replay_;
    int pieceCount_ = 0;
};

TEST_P(RandomLevels, EverySwipeEndsAtRestWithTheBoardSound) {
    PlayRange(false);
}

INSTANTIATE_TEST_SUITE_P(SeedRanges, RandomLevels, ::testing::ValuesIn(kSeedRanges),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                             return "From" + std::to_string(info.param);
                         });

// Levels with a turning group, a sliding group or both, played by swipes, turns, slides and two
// fingers at once: whatever still animates when a group or a piece takes the board, every
// piece ends on its waypoint, no two share a cell, and each group carries exactly its pieces.
class RandomGroupLevels : public RandomLevels {};

TEST_P(RandomGroupLevels, EveryMoveEndsAtRestWithTheBoardSound) {
    PlayRange(true);
}

constexpr unsigned kGroupSeedRanges[] = {81001, 90001};

INSTANTIATE_TEST_SUITE_P(SeedRanges, RandomGroupLevels, ::testing::ValuesIn(kGroupSeedRanges),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                             return "From" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace random_levels_test
