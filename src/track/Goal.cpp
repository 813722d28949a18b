/*
 * Snaps the goal marker to the waypoint nearest its present position, reports that waypoint to the
 * WaypointMaster and remembers the sprites' first colours. Awake has to run before
 * RestoreLightColors and before anything repaints the sprites, because it takes the colours to
 * give back.
 */
#include "track/Goal.h"

#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "track/PieceUtils.h"
#include "track/WaypointMaster.h"

void Goal::InitializeGoal() {
    engine::Transform& t = GetTransform();
    currentWaypoint = PieceUtils::FindNearestWaypoint(t.Position());
    if (!currentWaypoint) {
        engine::Log::Warning("Piece could not find a valid waypoint!");
        // The marker stays where it is, with currentWaypoint null.
        return;
    }
    if (WaypointMaster* master = WaypointMaster::Instance()) {
        master->SetWayPointGoal(currentWaypoint);
    }
    // In front of the track it marks.
    t.SetPosition(currentWaypoint->position + glm::vec3(0.0f, 0.0f, -1.0f));
}

void Goal::Awake() {
    if (outer) lightOuter_ = outer->color;
    if (thickness) lightThickness_ = thickness->color;
    if (shadow) lightShadow_ = shadow->color;
    if (outline) lightOutline_ = outline->color;
}

void Goal::RestoreLightColors() {
    if (outer) outer->color = lightOuter_;
    if (thickness) thickness->color = lightThickness_;
    if (shadow) shadow->color = lightShadow_;
    if (outline) outline->color = lightOutline_;
}
