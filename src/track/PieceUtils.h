#pragma once
// Nearest-waypoint lookups and recursive layer setting for pieces.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Transform.h"
#include "track/Waypoint.h"

namespace PieceUtils {

// The registered waypoint nearest (pos.x, pos.y, 0), when within 0.1; ties go to the earlier.
WaypointPtr FindNearestWaypoint(const glm::vec3& pos);
// For each position, its nearest waypoint when strictly closer than threshold and not yet taken.
std::vector<WaypointPtr> FindNearestWaypoints(const std::vector<glm::vec3>& positions,
                                              float threshold);
// Whether two waypoints stand one cell apart along x or y: beads of a chain moved sideways onto
// parallel tracks lie so, with no track between them, and a move or a quarter turn keeps them so.
bool OneCellApart(const WaypointPtr& a, const WaypointPtr& b);
// The object of root and all its descendants, depth first, take the layer.
void SetLayerRecursively(engine::Transform& root, int layer);

}  // namespace PieceUtils
