#pragma once
// Where a track's waypoints fall: equal arc-length steps from its first knot, the last one up to
// a hundredth beyond its end. The waypoint manager lays a track's chain with it, and the level
// checks find the board's cells with it before any track is built.
#include <vector>

#include <glm/glm.hpp>

#include "engine/curve/Spline.h"

// The positions in the curve's own coordinates, first knot first; one position for a curve
// without extent, none for a curve without knots.
std::vector<glm::vec3> LayWaypointPositions(const engine::Spline& curve, float spacing);
