#include "track/LevelChecks.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "track/CurveSpacingLibrary.h"
#include "track/WaypointLaying.h"

namespace {

// A cell stands on a waypoint within this distance (as pieces find theirs); two waypoints this
// close are one place on the board (a junction).
constexpr float kCellReach = 0.1f;
// Messages beyond this many say only how many more there are.
constexpr size_t kMaxMessages = 8;

// Points bucketed by unit square, for near look-ups over large boards.
class PointGrid {
  public:
    struct Hit {
        glm::vec3 point{0.0f};
        int owner = -1;  // -1: nothing near
    };

    void Add(const glm::vec3& p, int owner) {
        cells_[Key(Cell(p.x), Cell(p.y))].push_back({p, owner, count_++});
    }

    // The nearest point within `reach` of p (inclusive), the earliest added on equal distances.
    Hit Nearest(const glm::vec3& p, float reach) const {
        const Entry* best = nullptr;
        float bestDistance = 0.0f;
        int64_t cx = Cell(p.x), cy = Cell(p.y);
        for (int64_t dx = -1; dx <= 1; ++dx) {
            for (int64_t dy = -1; dy <= 1; ++dy) {
                auto it = cells_.find(Key(cx + dx, cy + dy));
                if (it == cells_.end()) continue;
                for (const Entry& e : it->second) {
                    float d = glm::distance(e.point, p);
                    if (d > reach) continue;
                    if (best == nullptr || d < bestDistance ||
                        (d == bestDistance && e.order < best->order)) {
                        best = &e;
                        bestDistance = d;
                    }
                }
            }
        }
        return best ? Hit{best->point, best->owner} : Hit{};
    }

  private:
    struct Entry {
        glm::vec3 point;
        int owner;
        size_t order;
    };
    static int64_t Cell(float v) { return static_cast<int64_t>(std::floor(v)); }
    static int64_t Key(int64_t x, int64_t y) { return x * 1000003 + y; }
    std::unordered_map<int64_t, std::vector<Entry>> cells_;
    size_t count_ = 0;
};

std::string At(const glm::vec3& p) {
    return fmt::format("({0}, {1})", p.x, p.y);
}

// The sizes beyond the limits, one message each.
std::vector<std::string> LimitFaults(const Level& level, const std::string& name) {
    std::vector<std::string> messages;
    auto limit = [&](size_t count, size_t max, const char* what) {
        if (count > max) {
            messages.push_back(fmt::format("{0} has {1} {2}; a level may have at most {3}", name,
                                           count, what, max));
        }
    };
    limit(level.splineInfoList.size(), LevelLimits::kMaxTracks, "tracks");
    limit(level.piecesList.size(), LevelLimits::kMaxPieces, "pieces");
    limit(level.moveablesList.size(), LevelLimits::kMaxGroups, "turning and sliding groups");
    return messages;
}

// The waypoints as the board rebuild lays them: tracks are built at the origin, so a knot's
// position is its board position when the level starts.
PointGrid LayWaypoints(const Level& level) {
    PointGrid waypoints;
    for (const Level::SplineInfo& track : level.splineInfoList) {
        if (track.splineFunction == SplineFunction::drawable) continue;
        engine::Spline curve(track.knots);
        float spacing = CurveSpacingLibrary::SpacingOf(track.splineType, track.curveSize);
        for (const glm::vec3& p : LayWaypointPositions(curve, spacing)) {
            waypoints.Add(p, 0);
        }
    }
    return waypoints;
}

// The board as the level starts it: the places the ring and the pieces take on the waypoints.
class StartingBoard {
  public:
    StartingBoard(std::string name, PointGrid waypoints)
        : name_(std::move(name)), waypoints_(std::move(waypoints)) {}

    // A ring off the tracks only never moves (a board being authored starts that way); what
    // must not happen is a piece standing on it.
    void PlaceRing(const glm::vec3& loc) {
        if (std::optional<glm::vec3> ring = PlaceOf(loc)) taken_.Add(*ring, kRing);
    }

    // Takes the piece's cells in order; the fault of its first bad cell, or empty when all are
    // sound. It stops there: one message says enough, and a huge piece over few waypoints ends
    // at once.
    std::string PlacePiece(size_t index, const Level::APiece& piece) {
        int w = static_cast<int>(piece.size.x);
        int h = static_cast<int>(piece.size.y);
        for (int i = 0; i < w; ++i) {
            for (int j = 0; j < h; ++j) {
                glm::vec3 cell =
                    piece.loc + glm::vec3(static_cast<float>(i), static_cast<float>(j), 0.0f);
                glm::vec3 at(0.0f);
                std::string fault = CellFault(index, cell, at);
                if (!fault.empty()) return fault;
                taken_.Add(at, static_cast<int>(index));
            }
        }
        return {};
    }

  private:
    static constexpr int kRing = -2;

    // The place a cell takes on the board: the waypoint it stands on.
    std::optional<glm::vec3> PlaceOf(const glm::vec3& cell) const {
        PointGrid::Hit hit = waypoints_.Nearest(glm::vec3(cell.x, cell.y, 0.0f), kCellReach);
        if (hit.owner < 0) return std::nullopt;
        return hit.point;
    }

    // A fault of one cell, or empty when the cell is sound and `at` is its place.
    std::string CellFault(size_t index, const glm::vec3& cell, glm::vec3& at) const {
        std::optional<glm::vec3> found = PlaceOf(cell);
        if (!found) {
            return fmt::format("{0}: piece {1} has a cell at {2} on no track waypoint", name_,
                               index, At(cell));
        }
        at = *found;
        PointGrid::Hit other = taken_.Nearest(at, kCellReach);
        if (other.owner == kRing) {
            return fmt::format("{0}: piece {1} stands on the ring's cell at {2}", name_, index,
                               At(at));
        }
        if (other.owner >= 0 && other.owner != static_cast<int>(index)) {
            return fmt::format("{0}: pieces {1} and {2} overlap at {3}", name_, other.owner, index,
                               At(at));
        }
        return {};
    }

    std::string name_;
    PointGrid waypoints_;
    PointGrid taken_;
};

}  // namespace

std::vector<std::string> CheckLevel(const Level& level) {
    std::string name = fmt::format("level \"{0}\"", level.levelName);
    std::vector<std::string> messages = LimitFaults(level, name);
    if (!messages.empty()) return messages;

    StartingBoard board(name, LayWaypoints(level));
    board.PlaceRing(level.ringLoc);
    size_t faults = 0;
    for (size_t index = 0; index < level.piecesList.size(); ++index) {
        std::string fault = board.PlacePiece(index, level.piecesList[index]);
        if (fault.empty()) continue;
        ++faults;
        if (messages.size() < kMaxMessages) messages.push_back(std::move(fault));
    }
    if (faults > messages.size()) {
        messages.push_back(
            fmt::format("{0}: and {1} more such faults", name, faults - messages.size()));
    }
    return messages;
}
