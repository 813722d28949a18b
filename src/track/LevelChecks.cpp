#include "track/LevelChecks.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>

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

}  // namespace

std::vector<std::string> CheckLevel(const Level& level) {
    std::vector<std::string> messages;
    std::string name = fmt::format("level \"{0}\"", level.levelName);
    auto limit = [&](size_t count, size_t max, const char* what) {
        if (count > max) {
            messages.push_back(fmt::format("{0} has {1} {2}; a level may have at most {3}", name,
                                           count, what, max));
        }
    };
    limit(level.splineInfoList.size(), LevelLimits::kMaxTracks, "tracks");
    limit(level.piecesList.size(), LevelLimits::kMaxPieces, "pieces");
    limit(level.moveablesList.size(), LevelLimits::kMaxGroups, "turning and sliding groups");
    if (!messages.empty()) return messages;

    // The waypoints as the board rebuild lays them: tracks are built at the origin, so a knot's
    // position is its board position when the level starts.
    PointGrid waypoints;
    for (const Level::SplineInfo& track : level.splineInfoList) {
        if (track.splineFunction == SplineFunction::drawable) continue;
        engine::Spline curve(track.knots);
        float spacing = CurveSpacingLibrary::SpacingOf(track.splineType, track.curveSize);
        for (const glm::vec3& p : LayWaypointPositions(curve, spacing)) {
            waypoints.Add(p, 0);
        }
    }

    // The place each cell takes on the board: the waypoint it stands on.
    PointGrid taken;
    auto place = [&](const glm::vec3& cell) -> std::optional<glm::vec3> {
        PointGrid::Hit hit = waypoints.Nearest(glm::vec3(cell.x, cell.y, 0.0f), kCellReach);
        if (hit.owner < 0) return std::nullopt;
        return hit.point;
    };
    auto add = [&](std::string message) {
        if (messages.size() < kMaxMessages) messages.push_back(std::move(message));
    };

    constexpr int kRing = -2;
    size_t faults = 0;
    // A ring off the tracks only never moves (a board being authored starts that way); what
    // must not happen is a piece standing on it.
    if (std::optional<glm::vec3> ring = place(level.ringLoc)) taken.Add(*ring, kRing);
    for (size_t index = 0; index < level.piecesList.size(); ++index) {
        const Level::APiece& piece = level.piecesList[index];
        int w = static_cast<int>(piece.size.x);
        int h = static_cast<int>(piece.size.y);
        // A fault of one cell, or empty when the cell is sound.
        auto cellFault = [&](const glm::vec3& cell, glm::vec3& at) -> std::string {
            std::optional<glm::vec3> found = place(cell);
            if (!found) {
                return fmt::format("{0}: piece {1} has a cell at {2} on no track waypoint", name,
                                   index, At(cell));
            }
            at = *found;
            PointGrid::Hit other = taken.Nearest(at, kCellReach);
            if (other.owner == kRing) {
                return fmt::format("{0}: piece {1} stands on the ring's cell at {2}", name, index,
                                   At(at));
            }
            if (other.owner >= 0 && other.owner != static_cast<int>(index)) {
                return fmt::format("{0}: pieces {1} and {2} overlap at {3}", name, other.owner,
                                   index, At(at));
            }
            return {};
        };
        // Stop at a piece's first bad cell: one message says enough, and a huge piece over few
        // waypoints ends at once.
        bool bad = false;
        for (int i = 0; i < w && !bad; ++i) {
            for (int j = 0; j < h && !bad; ++j) {
                glm::vec3 cell =
                    piece.loc + glm::vec3(static_cast<float>(i), static_cast<float>(j), 0.0f);
                glm::vec3 at(0.0f);
                std::string fault = cellFault(cell, at);
                if (fault.empty()) {
                    taken.Add(at, static_cast<int>(index));
                } else {
                    bad = true;
                    ++faults;
                    add(std::move(fault));
                }
            }
        }
    }
    if (faults > messages.size()) {
        messages.push_back(
            fmt::format("{0}: and {1} more such faults", name, faults - messages.size()));
    }
    return messages;
}
