#pragma once
// The scene-wide registry of the board's waypoints and of its waypoint-bearing tracks.
//
// Every query is a linear scan that hands out a new list; the registry's own list never leaves
// it. "Near" queries compare distances strictly, AreWaypointsClose inclusively.
#include <map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "track/Waypoint.h"

class SplineObject;

class WaypointMaster : public engine::Component {
  public:
    // The recorded registry, else the first one in the scene; null (with an error) when there
    // is none.
    static WaypointMaster* Instance();

    std::vector<WaypointPtr> allWaypoints;
    std::map<int, engine::Ref<SplineObject>> splineLookup;

    void RegisterSpline(SplineObject* spline);
    void RemoveSpline(int splineID);
    SplineObject* GetSplineByID(int splineID) const;
    // The track a waypoint lies on, through the registry in force; null without either.
    static SplineObject* TrackOf(const WaypointPtr& wp);

    void RegisterWaypoints(const std::vector<WaypointPtr>& waypoints);
    void RemoveWaypointsFromSpline(int splineID);
    std::vector<WaypointPtr> GetWaypointsForSpline(int splineID) const;
    std::vector<WaypointPtr> GetAllWaypoints() const;
    std::vector<WaypointPtr> GetNearbyWaypoints(const WaypointPtr& waypoint, float threshold) const;
    std::vector<WaypointPtr> GetNearbyWaypointsFromPosition(const glm::vec3& pos,
                                                            float threshold) const;
    static bool AreWaypointsClose(const glm::vec3& a, const glm::vec3& b, float threshold);
    void ClearAllWaypoints();

    // Takes or frees a waypoint, and with a junction its stacked partners; a waypoint held by
    // an octogon slot keeps its slot.
    void SetWaypointOccupied(const WaypointPtr& waypoint, bool occupied, const PieceHandle& piece);
    void SetWayPointJunction(const WaypointPtr& waypoint);
    void SetWayPointGoal(const WaypointPtr& waypoint);
    // Marks the track's waypoints that lie strictly within their threshold of another one.
    void DetectJunctions(SplineObject* splineObject);

  protected:
    void Awake() override;

  private:
    // The registered entry that is this very object, or null.
    Waypoint* FindRegistered(const WaypointPtr& waypoint) const;

    static engine::Ref<WaypointMaster> _instance;
};
