/*
 * Matches positions to the registered waypoints by linear scan, tests whether two waypoints are
 * side by side, and passes a layer down a transform tree. Both lookups ask for the registry on
 * every call and share one nearest search; without a registry they log a warning and give null or
 * an empty list. They read positions only, so an occupied waypoint is found like a free one.
 */
#include "track/PieceUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "track/WaypointMaster.h"

namespace PieceUtils {

namespace {

// The registered waypoint nearest the point, the earlier one on equal distances.
WaypointPtr Nearest(const std::vector<WaypointPtr>& all, const glm::vec3& point, float& distance) {
    WaypointPtr best;
    // Starting at infinity lets the first finite distance win; an empty list leaves a null result
    // with an infinite distance.
    distance = std::numeric_limits<float>::infinity();
    for (const WaypointPtr& w : all) {
        float d = glm::distance(w->position, point);
        if (d < distance) {
            distance = d;
            best = w;
        }
    }
    return best;
}

}  // namespace

WaypointPtr FindNearestWaypoint(const glm::vec3& pos) {
    WaypointMaster* master = WaypointMaster::Instance();
    if (master == nullptr) {
        engine::Log::Warning(
            "⚠️ PieceUtils.FindNearestWaypoint was invoked before WaypointMaster was ready – "
            "returning null.");
        return nullptr;
    }
    float distance = 0.0f;
    // Cells are looked up on the board plane, whatever depth the piece stands at.
    WaypointPtr best = Nearest(master->GetAllWaypoints(), {pos.x, pos.y, 0.0f}, distance);
    return best && distance <= 0.1f ? best : nullptr;
}

std::vector<WaypointPtr> FindNearestWaypoints(const std::vector<glm::vec3>& positions,
                                              float threshold) {
    std::vector<WaypointPtr> found;
    WaypointMaster* master = WaypointMaster::Instance();
    if (master == nullptr) {
        engine::Log::Warning(
            "⚠️ PieceUtils.FindNearestWaypoints was invoked before WaypointMaster was ready "
            "– "
            "returning empty list.");
        return found;
    }
    std::vector<WaypointPtr> all = master->GetAllWaypoints();
    for (const glm::vec3& pos : positions) {
        float distance = 0.0f;
        WaypointPtr best = Nearest(all, pos, distance);
        // Depth counts here, unlike in the single lookup: with threshold 0.5, a position at z = 1
        // misses a waypoint right behind it at z = 0. Skipped positions leave no gap, so results
        // don't line up with the input by index.
        if (!best || !(distance < threshold)) continue;
        // A taken nearest adds nothing: the second nearest is never tried.
        if (std::find(found.begin(), found.end(), best) != found.end()) continue;
        found.push_back(best);
    }
    return found;
}

bool OneCellApart(const WaypointPtr& a, const WaypointPtr& b) {
    if (a == nullptr || b == nullptr) return false;
    // Depth is ignored. An offset of (0.02, 0.97) passes, as 0.02 and |0.97 - 1| = 0.03 are both
    // under 0.05; a diagonal (1, 1) fails both cases.
    const glm::vec2 d = glm::abs(glm::vec2(b->position - a->position));
    return (d.x < 0.05f && std::abs(d.y - 1.0f) < 0.05f) ||
           (d.y < 0.05f && std::abs(d.x - 1.0f) < 0.05f);
}

void SetLayerRecursively(engine::Transform& root, int layer) {
    root.GetObject().layer = layer;
    for (engine::Transform* child : root.Children()) SetLayerRecursively(*child, layer);
}

}  // namespace PieceUtils
