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
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "scenarios/BoardInvariants.h"
#include "track/CurveSpacingLibrary.h"
#include "track/SplineObject.h"
#include "track/SplineWaypointManager.h"
#include "track/WaypointMaster.h"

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
};

class LevelMaker {
  public:
    explicit LevelMaker(unsigned seed) : rng_(seed) {}

    json Make() {
        json tracks = json::array();
        int straights = Int(2, 4);
        for (int i = 0; i < straights; ++i) RandomStraight(tracks);
        int curves = Int(0, 2);
        for (int i = 0; i < curves; ++i) RandomCurve(tracks);

        json level = {{"levelName", "Random"}};
        glm::vec2 ring = Pick(waypoints_).pos;
        level["ringLoc"] = {ring.x, ring.y, 0.0f};
        taken_.push_back(ring);
        std::vector<Point> goals;
        for (const Point& w : waypoints_) {
            if (w.onStraight && !w.onCurve && glm::distance(w.pos, ring) > kSamePoint) {
                goals.push_back(w);
            }
        }
        glm::vec2 goal = goals.empty() ? ring + glm::vec2(0, 1) : Pick(goals).pos;
        if (goals.empty()) AddStraight(tracks, ring, goal);
        level["goalLoc"] = {goal.x, goal.y, -1.0f};

        json pieces = json::array();
        int count = Int(1, 8);
        for (int i = 0; i < count; ++i) {
            if (auto piece = RandomPiece()) pieces.push_back(*piece);
        }
        level["piecesList"] = pieces;
        level["splineInfoList"] = tracks;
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

    void AddWaypoint(glm::vec2 p, bool straight) {
        for (Point& w : waypoints_) {
            if (glm::distance(w.pos, p) < kSamePoint) {
                w.onStraight |= straight;
                w.onCurve |= !straight;
                return;
            }
        }
        waypoints_.push_back({p, straight, !straight});
    }

    void AddStraight(json& tracks, glm::vec2 from, glm::vec2 to) {
        tracks.push_back(
            {{"knots", {{{"position", {from.x, from.y, 0}}}, {{"position", {to.x, to.y, 0}}}}},
             {"splineType", "Straight"}});
        int length = static_cast<int>(std::lround(glm::distance(from, to)));
        for (int i = 0; i <= length; ++i) {
            AddWaypoint(from + (to - from) * (static_cast<float>(i) / static_cast<float>(length)),
                        true);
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

class RandomLevels : public ::testing::TestWithParam<unsigned> {
  protected:
    static torvy::drive::DriverOptions Options() {
        torvy::drive::DriverOptions o;
        o.contentDir = TORVY_SOURCE_DIR "/content";
        return o;
    }

    // Plays one level of the seed: what broke, with the lines that replay it, or an empty text.
    std::string PlayLevel(unsigned seed) {
        LevelMaker maker(seed);
        json level = maker.Make();
        json loadLine = {{"cmd", "level"}, {"level", level}};
        std::string replay = loadLine.dump() + "\n";
        auto report = [&](const std::string& what) {
            return "seed " + std::to_string(seed) + ": " + what + "\nreplay:\n" + replay;
        };

        json loaded = driver.Execute(loadLine);
        if (!loaded["ok"].get<bool>()) return report("the level did not load: " + loaded.dump());
        std::string fault = board_invariants::SettledFault(driver);
        if (!fault.empty()) return report("at the start: " + fault);

        size_t pieceCount = level["piecesList"].size();
        for (int s = 0; s < kSwipesPerLevel; ++s) {
            int who =
                std::uniform_int_distribution<int>(0, static_cast<int>(pieceCount))(maker.Rng());
            // Any way a finger may drag: straight, slanted enough for a second direction, or
            // not quite.
            const double angle = std::uniform_real_distribution<double>(0.0, 6.283185)(maker.Rng());
            json swipe = {{"cmd", "swipe"},
                          {"piece", who == static_cast<int>(pieceCount) ? json("ring") : json(who)},
                          {"dir", json::array({std::cos(angle), std::sin(angle)})}};
            replay += swipe.dump() + "\n";
            json answer = driver.Execute(swipe);
            if (!answer["ok"].get<bool>()) return report("the swipe failed: " + answer.dump());
            fault = board_invariants::SettledFault(driver);
            if (!fault.empty()) return report(fault);
            if (driver.Execute({{"cmd", "state"}})["win"].get<bool>()) break;
        }
        return "";
    }

    torvy::drive::Driver driver{Options()};
};

TEST_P(RandomLevels, EverySwipeEndsAtRestWithTheBoardSound) {
    CurveWaypoints();  // laid before the driver's scenes take the waypoint registry
    const unsigned first = FromEnvironment("TORVY_SOAK_SEED", 0) + GetParam();
    const int levels = LevelsPerRange();
    // Every broken level of the range is reported, a few in full.
    constexpr int kShown = 3;
    std::vector<unsigned> broken;
    for (int n = 0; n < levels; ++n) {
        const unsigned seed = first + static_cast<unsigned>(n);
        const std::string fault = PlayLevel(seed);
        if (fault.empty()) continue;
        if (static_cast<int>(broken.size()) < kShown) ADD_FAILURE() << fault;
        broken.push_back(seed);
    }
    std::string seeds;
    for (unsigned s : broken) seeds += " " + std::to_string(s);
    EXPECT_TRUE(broken.empty()) << broken.size() << " of " << levels << " levels from seed "
                                << first << " broke:" << seeds;
}

INSTANTIATE_TEST_SUITE_P(SeedRanges, RandomLevels, ::testing::ValuesIn(kSeedRanges),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                             return "From" + std::to_string(info.param);
                         });

}  // namespace
