#pragma once
// The goal marker: at each board rebuild it snaps onto its waypoint and marks it as the goal.
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "track/Waypoint.h"

namespace engine {
class SpriteRenderer;
}

class Goal : public engine::Component {
  public:
    // The waypoint found by the last InitializeGoal, or null.
    WaypointPtr currentWaypoint;
    engine::Ref<engine::SpriteRenderer> outer;
    engine::Ref<engine::SpriteRenderer> thickness;
    engine::Ref<engine::SpriteRenderer> shadow;

    void InitializeGoal();
};
