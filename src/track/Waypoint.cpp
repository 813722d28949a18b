/*
 * Builds a track's waypoints in one shared block and turns each one's neighbour links into flags
 * for eight headings. The flags are computed when the links are set, so moving a waypoint later
 * leaves them stale until UpdateDirectionFlags runs again.
 */
#include "track/Waypoint.h"

#include "track/DirectionUtils.h"

Waypoint::Waypoint(const glm::vec3& pos, int id, int idx)
    : junctionThreshold(0.1f), validDirections(8, false) {
    position = pos;
    parentSplineID = id;
    index = idx;
}

void Waypoint::SetNeighbors(const WaypointPtr& prev, const WaypointPtr& next) {
    previousWaypoint = prev;
    nextWaypoint = next;
    UpdateDirectionFlags();
}

void Waypoint::UpdateDirectionFlags() {
    validDirections.assign(8, false);
    auto flag = [this](const WaypointPtr& neighbour) {
        if (!neighbour) return;
        int d = DirectionUtils::GetDirectionIndex(
            DirectionUtils::GetDirectionAngle(neighbour->position - position));
        // A position that is not a number has no heading.
        if (d >= 0 && d < 8) validDirections[static_cast<size_t>(d)] = true;
    };
    // Both neighbours write into the same cleared set, so a chain's end stop, with one neighbour,
    // has at most one flag.
    flag(nextWaypoint.Get());
    flag(previousWaypoint.Get());
}

std::vector<WaypointPtr> MakeWaypointChain(const std::vector<glm::vec3>& positions, int id) {
    auto block = std::make_shared<std::vector<Waypoint>>();
    block->reserve(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        block->emplace_back(positions[i], id, static_cast<int>(i));
    }
    // Handles are taken only once the block is full, because growing it could move the elements
    // they point at.
    std::vector<WaypointPtr> chain;
    chain.reserve(block->size());
    // Each handle shares the block's ownership and points at its own element.
    for (Waypoint& w : *block) chain.emplace_back(block, &w);
    return chain;
}
