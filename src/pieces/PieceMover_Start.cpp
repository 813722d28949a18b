#include "pieces/PieceMover.h"

// TODO: the move itself comes with move execution; until then a swipe ends here.
engine::Routine PieceMover::MoveInDirection(SwipeDirections) {
    co_return;
}
