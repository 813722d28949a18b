/*
 * Replaces one track's chain of waypoints: positions are laid along the curve, made into
 * waypoints, moved by the track's transform, linked, registered and checked for junctions. Each
 * step relies on the one before it.
 */
#include "track/SplineWaypointManager.h"

#include <cmath>
#include <vector>

#include "track/SplineObject.h"
#include "track/WaypointLaying.h"
#include "track/WaypointMaster.h"

void SplineWaypointManager::UpdateWaypoints() {
    SplineObject* track = splineObject.Get();
    if (track == nullptr) return;
    engine::SplineContainer* container = track->splineContainer.Get();
    if (container == nullptr) return;
    const engine::Spline& curve = container->GetSpline();
    if (curve.Count() == 0) return;

    WaypointMaster* master = WaypointMaster::Instance();
    if (master == nullptr) return;
    // The old chain must go first, or the new waypoints would find it on the same spots and count
    // as junctions.
    master->RemoveWaypointsFromSpline(track->splineIndex);

    std::vector<glm::vec3> local = LayWaypointPositions(curve, waypointSpacing);
    std::vector<WaypointPtr> waypoints = MakeWaypointChain(local, track->splineIndex);
    const engine::Transform& placement = track->GetTransform();
    // Moved before linking, because SetNeighbors derives the direction flags from the positions as
    // they then stand.
    for (const WaypointPtr& w : waypoints) w->position = placement.TransformPoint(w->position);

    for (size_t k = 0; k < waypoints.size(); ++k) {
        const WaypointPtr& w = waypoints[k];
        WaypointPtr prev = k > 0 ? waypoints[k - 1] : nullptr;
        WaypointPtr next = k + 1 < waypoints.size() ? waypoints[k + 1] : nullptr;
        if (prev && prev->parentSplineID != w->parentSplineID) prev = nullptr;
        if (next && next->parentSplineID != w->parentSplineID) next = nullptr;
        w->SetNeighbors(prev, next);
    }

    master->RegisterWaypoints(waypoints);
    // Runs after registration, since the search looks its waypoints up in the registry.
    master->DetectJunctions(track);
}
