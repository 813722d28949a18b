#pragma once
// A sliding group: a box of tracks the player pushes along one axis by whole cells.
#include "pieces/SplineGroup.h"

class SlidingSplineGroup : public SplineGroup {};
