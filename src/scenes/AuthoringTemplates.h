#pragma once
// Templates of the level-authoring tools: the junction marker.
#include "engine/core/Runtime.h"

namespace AuthoringTemplates {

// A small ring tagged "Junction" with its SplineJunction and a trigger the size of a waypoint.
engine::Prefab Junction();

}  // namespace AuthoringTemplates
