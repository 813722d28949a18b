#include "pieces/PieceUtils.h"

#include "engine/core/Object.h"

// TODO: the waypoint lookups come with the piece cells.
namespace PieceUtils {

WaypointPtr FindNearestWaypoint(const glm::vec3&) { return nullptr; }

std::vector<WaypointPtr> FindNearestWaypoints(const std::vector<glm::vec3>&, float) { return {}; }

void SetLayerRecursively(engine::Transform& root, int layer) {
    root.GetObject().layer = layer;
    for (engine::Transform* child : root.Children()) SetLayerRecursively(*child, layer);
}

}  // namespace PieceUtils
