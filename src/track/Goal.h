#pragma once
// The goal marker: at each board rebuild it snaps onto its waypoint and marks it as the goal.
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/render/Color.h"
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
    // A rim drawn around the socket and a dot at its centre, in a colour that stands out from the
    // board in either theme; the rim is wider than a piece, so it still shows round one that
    // rests on the goal.
    engine::Ref<engine::SpriteRenderer> outline;

    void InitializeGoal();
    // Gives the sprites back the colours the goal was made with: its light-theme look, which the
    // dark theme paints over.
    void RestoreLightColors();

  protected:
    void Awake() override;

  private:
    engine::Color lightOuter_{1.0f}, lightThickness_{1.0f}, lightShadow_{1.0f}, lightOutline_{1.0f};
};
