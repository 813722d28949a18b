#pragma once
// A turning group: a disc of tracks the player turns by quarter turns.
#include "pieces/SplineGroup.h"

class RotatableSplineGroup : public SplineGroup {};
