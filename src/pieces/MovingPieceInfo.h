#pragma once
// One piece's part of one step of a move.
#include "engine/core/Ref.h"
#include "track/Waypoint.h"

class Piece;
class SplineObject;

class MovingPieceInfo {
  public:
    engine::Ref<Piece> piece;
    // The waypoint corner 0 leaves, read after the target search, so that a junction hand-over
    // has already put it on the target's track.
    WaypointPtr origin;
    WaypointPtr target;
    // The track of target when the step is planned; decides the turn state after the step.
    engine::Ref<SplineObject> splineObj;
    // Filled when the step animation starts: the travelled track, target's parameter on it and
    // the curve's own length.
    engine::Ref<SplineObject> targetSplineObj;
    float targetT = 0.0f;
    float splineLength = 0.0f;

    MovingPieceInfo(engine::Ref<Piece> piece, WaypointPtr origin, WaypointPtr target,
                    engine::Ref<SplineObject> splineObj, engine::Ref<SplineObject> targetSplineObj,
                    float targetT, float splineLength)
        : piece(std::move(piece)),
          origin(std::move(origin)),
          target(std::move(target)),
          splineObj(std::move(splineObj)),
          targetSplineObj(std::move(targetSplineObj)),
          targetT(targetT),
          splineLength(splineLength) {}
};
