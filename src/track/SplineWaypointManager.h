#pragma once
// Lays one track's waypoints at equal arc-length steps and registers them.
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

class SplineObject;

class SplineWaypointManager : public engine::Component {
  public:
    engine::Ref<SplineObject> splineObject;
    // Arc length between waypoints in the track's own units; level building sets the family's
    // value.
    float waypointSpacing = 0.98f;

    // Replaces the track's waypoints with a fresh chain laid where the track now lies.
    void UpdateWaypoints();

  protected:
    void OnEnable() override { UpdateWaypoints(); }
};
