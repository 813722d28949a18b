// Small random boards that the loader accepts, played by random swipes through the driver. A
// level that loads must never break the game later: after every swipe the board is at rest and
// in play (or won), every piece holds the waypoints under it and no two share one, every position
// is a number and no move ran into its loop guard. A failure prints the seed, the level and the
// swipes that led to it, as driver lines to replay with tools/drive.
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
#include "track/CurveSpacingLibrary.h"
#include "track/SplineObject.h"
#include "track/SplineWaypointManager.h"
#include "track/WaypointMaster.h"

namespace {

using nlohmann::json;
using Knots = std::vector<engine::BezierKnot>;

// A longer soak: TORVY_SOAK_LEVELS=2000 (and TORVY_SOAK_SEED for another first seed).
unsigned FromEnvironment(const char* name, unsigned fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? static_cast<unsigned>(std::stoul(text)) : fallback;
}
const unsigned kFirstSeed = FromEnvironment("TORVY_SOAK_SEED", 7001);
const int kLevels = static_cast<int>(FromEnvironment("TORVY_SOAK_LEVELS", 40));
constexpr int kSwipesPerLevel = 15;
// The board the tracks are laid on: a portrait phone's worth of cells.
constexpr int kWidth = 6;
constexpr int kHeight = 8;
// Closer than this two waypoints are one junction, so two bodies this close share a waypoint.
constexpr float kSamePoint = 0.1f;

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

    // Whether a bead at `at` and the beads it would touch, and those they touch, lie on one
    // row or one column: beads that touch along two tracks at start make chains that share a
    // bead, which levels avoid.
    bool StraightCluster(glm::vec2 at) const {
        std::vector<glm::vec2> cluster = {at};
        std::vector<bool> joined(beads_.size(), false);
        for (size_t k = 0; k < cluster.size(); ++k) {
            for (size_t b = 0; b < beads_.size(); ++b) {
                if (!joined[b] && glm::distance(beads_[b].first, cluster[k]) < 1.5f) {
                    joined[b] = true;
                    cluster.push_back(beads_[b].first);
                }
            }
        }
        auto same = [&](int axis) {
            return std::all_of(cluster.begin(), cluster.end(),
                               [&](glm::vec2 c) { return std::abs(c[axis] - at[axis]) < 0.02f; });
        };
        return same(0) || same(1);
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
            // Locked beads stand apart from other beads; touching beads keep to one line.
            if (type == "bead" &&
                (locked ? NearBead(at) : NearLockedBead(at) || !StraightCluster(at))) {
                continue;
            }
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

bool Finite(const json& v) {
    return v.is_array() && std::all_of(v.begin(), v.end(), [](const json& c) {
               return c.is_number() && std::isfinite(c.get<double>());
           });
}

class RandomLevels : public ::testing::Test {
  protected:
    static torvy::drive::DriverOptions Options() {
        torvy::drive::DriverOptions o;
        o.contentDir = TORVY_SOURCE_DIR "/content";
        return o;
    }

    // What is wrong with the board at rest, or an empty text.
    std::string Fault() {
        json settled = driver.Execute({{"cmd", "settle"}, {"max_seconds", 10}});
        if (!settled["ok"].get<bool>()) return "settle: " + settled.dump();
        json state = driver.Execute({{"cmd", "state"}});
        if (state["board_state"] != "play" && !state["win"].get<bool>()) {
            return "the board rests in " + state["board_state"].dump();
        }
        json log = driver.Execute({{"cmd", "log"}});
        for (const json& line : log["lines"]) {
            if (line["text"].get<std::string>().find("LoopGuard tripped") != std::string::npos) {
                return "log: " + line.dump();
            }
        }
        return BodiesFault(state);
    }

    std::string BodiesFault(const json& state) {
        struct Body {
            std::string name;
            std::vector<glm::vec2> cells;
            const Piece* piece;
            std::string object;  // the name the waypoints know it by
        };
        std::vector<Body> bodies;
        LevelDesigner* ld = driver.GetRuntime()->FindObjectOfType<LevelDesigner>();
        for (const json& p : state["pieces"]) {
            if (!Finite(p["pos"])) return "piece " + p.dump() + " stands nowhere";
            // A mini that dropped into its slot hides inside it.
            if (!p["active"].get<bool>()) continue;
            size_t index = p["index"].get<size_t>();
            const Piece* piece = ld != nullptr && index < ld->_currentPieces.size()
                                     ? ld->_currentPieces[index].Get()
                                     : nullptr;
            Body b{"piece " + std::to_string(index),
                   {},
                   piece,
                   piece != nullptr ? piece->GetObject().name : ""};
            glm::vec2 origin(p["pos"][0].get<float>(), p["pos"][1].get<float>());
            for (int i = 0; i < p["size"][0].get<int>(); ++i) {
                for (int j = 0; j < p["size"][1].get<int>(); ++j) {
                    b.cells.push_back(origin + glm::vec2(i, j));
                }
            }
            bodies.push_back(std::move(b));
        }
        if (!state["ring"].is_null()) {
            if (!Finite(state["ring"]["pos"])) return "the ring stands nowhere";
            const json& pos = state["ring"]["pos"];
            bodies.push_back(
                {"the ring", {{pos[0].get<float>(), pos[1].get<float>()}}, nullptr, "Ring"});
        }
        // Every body at rest holds a waypoint under each of its cells; a bumped one may still be
        // nudged a tenth of a unit off it.
        json waypoints = driver.Execute({{"cmd", "waypoints"}})["waypoints"];
        for (const Body& body : bodies) {
            const Piece* partner =
                body.piece != nullptr ? body.piece->octogonSlotPiece.Get() : nullptr;
            for (glm::vec2 cell : body.cells) {
                bool held = std::any_of(waypoints.begin(), waypoints.end(), [&](const json& w) {
                    glm::vec2 at(w["pos"][0].get<float>(), w["pos"][1].get<float>());
                    return glm::distance(at, cell) < 0.15f && w["piece"].is_string() &&
                           (w["piece"] == body.object ||
                            (partner != nullptr && w["piece"] == partner->GetObject().name));
                });
                if (!held) {
                    return body.name + " holds no waypoint at (" + std::to_string(cell.x) + ", " +
                           std::to_string(cell.y) + "): " + state["pieces"].dump();
                }
            }
        }
        for (size_t a = 0; a < bodies.size(); ++a) {
            for (size_t b = a + 1; b < bodies.size(); ++b) {
                // A bolt stands in the octogon slot it fills.
                const Piece* pa = bodies[a].piece;
                const Piece* pb = bodies[b].piece;
                if (pa != nullptr && pb != nullptr && pa->octogonSlotPiece.Get() == pb) continue;
                for (glm::vec2 ca : bodies[a].cells) {
                    for (glm::vec2 cb : bodies[b].cells) {
                        if (glm::distance(ca, cb) < kSamePoint) {
                            return bodies[a].name + " and " + bodies[b].name +
                                   " share a waypoint: " + state["pieces"].dump() +
                                   " ring: " + state["ring"].dump();
                        }
                    }
                }
            }
        }
        return "";
    }

    torvy::drive::Driver driver{Options()};
};

TEST_F(RandomLevels, EverySwipeEndsAtRestWithEachPieceOnAWaypointOfItsOwn) {
    CurveWaypoints();  // laid before the driver's scenes take the waypoint registry
    for (int n = 0; n < kLevels; ++n) {
        unsigned seed = kFirstSeed + static_cast<unsigned>(n);
        LevelMaker maker(seed);
        json level = maker.Make();
        json loadLine = {{"cmd", "level"}, {"level", level}};
        std::string replay = loadLine.dump() + "\n";
        auto context = [&] { return "seed " + std::to_string(seed) + ", replay:\n" + replay; };

        json loaded = driver.Execute(loadLine);
        ASSERT_TRUE(loaded["ok"].get<bool>()) << loaded.dump() << "\n" << context();
        std::string fault = Fault();
        ASSERT_EQ(fault, "") << "at the start\n" << context();

        size_t pieceCount = level["piecesList"].size();
        static const std::vector<std::string> dirs = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
        for (int s = 0; s < kSwipesPerLevel; ++s) {
            int who =
                std::uniform_int_distribution<int>(0, static_cast<int>(pieceCount))(maker.Rng());
            json swipe = {{"cmd", "swipe"},
                          {"piece", who == static_cast<int>(pieceCount) ? json("ring") : json(who)},
                          {"dir", dirs[std::uniform_int_distribution<size_t>(0, 7)(maker.Rng())]}};
            replay += swipe.dump() + "\n";
            json answer = driver.Execute(swipe);
            ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump() << "\n" << context();
            fault = Fault();
            ASSERT_EQ(fault, "") << context();
            if (driver.Execute({{"cmd", "state"}})["win"].get<bool>()) break;
        }
    }
}

}  // namespace
