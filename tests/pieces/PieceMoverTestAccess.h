#pragma once
// The one way tests reach the mover's private per-move state, to seed it or to read it back.
#include "engine/core/Ref.h"
#include "pieces/PieceMover.h"
#include "track/Enums.h"

struct PieceMoverTestAccess {
    static SplineType& PreviousSplineType(PieceMover& m) { return m.previousSplineType; }
    static engine::Ref<Piece>& Bumped(PieceMover& m) { return m.bumpedPiece; }
    static int& Momentum(PieceMover& m) { return m.momentumDirection; }
    static bool& Perpendicular(PieceMover& m) { return m.isPerpendicular; }
};
