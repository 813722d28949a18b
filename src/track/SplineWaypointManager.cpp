#include "track/SplineWaypointManager.h"

#include <cmath>
#include <vector>

#include "track/SplineObject.h"
#include "track/WaypointMaster.h"

namespace {

// A last sample this far beyond the curve's length still counts (it lands on the end).
constexpr float kEndAllowance = 0.01f;

}  // namespace

void SplineWaypointManager::UpdateWaypoints() {
    SplineObject* track = splineObject.Get();
    if (track == nullptr) return;
    engine::SplineContainer* container = track->splineContainer.Get();
    if (container == nullptr) return;
    const engine::Spline& curve = container->GetSpline();
    if (curve.Count() == 0) return;

    WaypointMaster* master = WaypointMaster::Instance();
    if (master == nullptr) return;
    master->RemoveWaypointsFromSpline(track->splineIndex);

    float length = curve.Length();
    std::vector<glm::vec3> local;
    if (!(length > 0.0f) || !std::isfinite(length)) {
        // A curve without extent (a single knot, or all knots on one point) is one stop.
        local.push_back(curve.EvaluatePosition(0.0f));
    } else {
        // Accumulated in single precision, so where the last sample falls matches the spacing
        // table's figures.
        for (float s = 0.0f; s <= length + kEndAllowance;) {
            local.push_back(curve.EvaluatePosition(s / length));
            float next = s + waypointSpacing;
            // A spacing that no longer moves s on would never end the track.
            if (!(next > s)) break;
            s = next;
        }
    }

    std::vector<WaypointPtr> waypoints = MakeWaypointChain(local, track->splineIndex);
    const engine::Transform& placement = track->GetTransform();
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
    master->DetectJunctions(track);
}
