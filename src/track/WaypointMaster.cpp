/*
 * Keeps one flat list of waypoints and a map from track id to track, joined only by each
 * waypoint's parentSplineID. Changes to occupancy, junction and goal marks first look the waypoint
 * up in the list, so one left over from an earlier board changes nothing. Junctions are found by
 * distance among the waypoints listed at that moment, so crossing tracks must be registered before
 * DetectJunctions runs. Occupancy then spreads only between waypoints already marked as junctions.
 */
#include "track/WaypointMaster.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/log/Log.h"
#include "track/SplineObject.h"

engine::Ref<WaypointMaster> WaypointMaster::_instance;

namespace {

// An octogon slot is the bolt hole of a locked group: nothing may take its place.
bool HeldByOctogonSlot(const Waypoint& w) {
    // AsOccupant gives null once the piece is gone, so a destroyed slot no longer holds its
    // waypoint.
    const Occupant* p = w.piece.AsOccupant();
    return p != nullptr && p->OccupantType() == PieceType::slot &&
           p->OccupantShape() == PieceShape::octogon;
}

void ApplyOccupancy(Waypoint& w, bool occupied, const PieceHandle& piece) {
    // This refuses freeing as well as taking, and leaves both fields untouched so that they stay
    // in agreement.
    if (HeldByOctogonSlot(w)) return;
    w.piece = piece;
    w.occupied = occupied;
}

}  // namespace

WaypointMaster* WaypointMaster::Instance() {
    if (WaypointMaster* recorded = _instance.Get()) return recorded;
    engine::Runtime* runtime = engine::Runtime::CurrentOrNull();
    WaypointMaster* found =
        runtime != nullptr ? runtime->FindObjectOfType<WaypointMaster>() : nullptr;
    if (found == nullptr) {
        engine::Log::Error(
            "❌ WaypointMaster not found! Make sure it's in the scene before accessing Instance.");
        return nullptr;
    }
    _instance = found;
    return found;
}

void WaypointMaster::Awake() {
    WaypointMaster* recorded = _instance.Get();
    // Instance() may have recorded this very component before it awoke, so only a different one
    // counts as a duplicate.
    if (recorded != nullptr && recorded != this) {
        engine::Log::Warning("Duplicate WaypointMaster found — destroying this one.");
        engine::Destroy(&GetObject());
        return;
    }
    _instance = this;
}

void WaypointMaster::RegisterSpline(SplineObject* spline) {
    if (spline == nullptr) return;
    // The key is the index at the time of the call; a later track with the same index replaces the
    // entry.
    splineLookup[spline->splineIndex] = spline;
}

void WaypointMaster::RemoveSpline(int splineID) {
    splineLookup.erase(splineID);
}

SplineObject* WaypointMaster::GetSplineByID(int splineID) const {
    auto it = splineLookup.find(splineID);
    return it == splineLookup.end() ? nullptr : it->second.Get();
}

SplineObject* WaypointMaster::TrackOf(const WaypointPtr& wp) {
    WaypointMaster* master = Instance();
    return wp && master != nullptr ? master->GetSplineByID(wp->parentSplineID) : nullptr;
}

void WaypointMaster::RegisterWaypoints(const std::vector<WaypointPtr>& waypoints) {
    for (const WaypointPtr& w : waypoints) {
        // Nulls are dropped here because the scans below dereference entries unchecked. Duplicates
        // are not looked for: a track's old chain must be removed before its new one is added.
        if (w) allWaypoints.push_back(w);
    }
}

void WaypointMaster::RemoveWaypointsFromSpline(int splineID) {
    // Only the list lets go; a waypoint still held elsewhere stays readable, and the track's map
    // entry remains.
    std::erase_if(allWaypoints,
                  [splineID](const WaypointPtr& w) { return w->parentSplineID == splineID; });
}

std::vector<WaypointPtr> WaypointMaster::GetWaypointsForSpline(int splineID) const {
    std::vector<WaypointPtr> out;
    for (const WaypointPtr& w : allWaypoints) {
        if (w->parentSplineID == splineID) out.push_back(w);
    }
    return out;
}

std::vector<WaypointPtr> WaypointMaster::GetAllWaypoints() const {
    return allWaypoints;
}

std::vector<WaypointPtr> WaypointMaster::GetNearbyWaypoints(const WaypointPtr& waypoint,
                                                            float threshold) const {
    std::vector<WaypointPtr> out;
    if (!waypoint) return out;
    for (const WaypointPtr& w : allWaypoints) {
        // Compares identity, not position, so a different waypoint on the very same spot still
        // counts as nearby, which is what reveals a junction.
        if (w == waypoint) continue;
        if (glm::distance(w->position, waypoint->position) < threshold) out.push_back(w);
    }
    return out;
}

std::vector<WaypointPtr> WaypointMaster::GetNearbyWaypointsFromPosition(const glm::vec3& pos,
                                                                        float threshold) const {
    std::vector<WaypointPtr> out;
    for (const WaypointPtr& w : allWaypoints) {
        if (glm::distance(w->position, pos) < threshold) out.push_back(w);
    }
    return out;
}

bool WaypointMaster::AreWaypointsClose(const glm::vec3& a, const glm::vec3& b, float threshold) {
    return glm::distance(a, b) <= threshold;
}

void WaypointMaster::ClearAllWaypoints() {
    engine::Log::Info("Cleared {0} waypoints", allWaypoints.size());
    allWaypoints.clear();
}

Waypoint* WaypointMaster::FindRegistered(const WaypointPtr& waypoint) const {
    if (!waypoint) return nullptr;
    // Matches the pointer itself: a waypoint of an earlier board at the same place, with the same
    // track id and index, is not found.
    auto it = std::find(allWaypoints.begin(), allWaypoints.end(), waypoint);
    return it == allWaypoints.end() ? nullptr : it->get();
}

void WaypointMaster::SetWaypointOccupied(const WaypointPtr& waypoint, bool occupied,
                                         const PieceHandle& piece) {
    Waypoint* actual = FindRegistered(waypoint);
    if (actual == nullptr) return;
    ApplyOccupancy(*actual, occupied, piece);
    if (!actual->isJunction) return;
    // The stacked waypoints of a junction are one place: they are taken and freed together.
    for (const WaypointPtr& w : allWaypoints) {
        // Partners are searched afresh by distance rather than read from overlappingWaypoints, and
        // must carry the junction mark themselves. Each one is tested for an octogon slot on its
        // own, so one may keep its piece while the others change.
        if (w.get() == actual || !w->isJunction) continue;
        if (glm::distance(w->position, actual->position) < w->junctionThreshold) {
            ApplyOccupancy(*w, occupied, piece);
        }
    }
}

void WaypointMaster::SetWayPointJunction(const WaypointPtr& waypoint) {
    Waypoint* actual = FindRegistered(waypoint);
    if (actual == nullptr) return;
    actual->isJunction = true;
    // Emptied first so that marking a waypoint again rebuilds its links instead of doubling them.
    // Only this waypoint's list is filled; a partner gets its own when it is marked in turn.
    actual->overlappingWaypoints.clear();
    for (const WaypointPtr& w : allWaypoints) {
        if (w.get() == actual) continue;
        if (glm::distance(w->position, actual->position) < actual->junctionThreshold) {
            actual->overlappingWaypoints.emplace_back(w);
        }
    }
}

void WaypointMaster::SetWayPointGoal(const WaypointPtr& waypoint) {
    if (Waypoint* actual = FindRegistered(waypoint)) actual->isGoal = true;
}

void WaypointMaster::DetectJunctions(SplineObject* splineObject) {
    if (splineObject == nullptr) return;
    for (const WaypointPtr& w : GetWaypointsForSpline(splineObject->splineIndex)) {
        // With the default threshold of 0.1, another waypoint 0.06 away makes a junction and one
        // 0.98 away does not. Only this track's waypoints are marked, so the crossing track needs
        // its own call. Marks are never taken back here.
        if (GetNearbyWaypoints(w, w->junctionThreshold).empty()) continue;
        SetWayPointJunction(w);
        w->isJunction = true;
    }
}
