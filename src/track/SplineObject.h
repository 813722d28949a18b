#pragma once
// The component of one track piece on the board.
// TODO: only the naming and placement fields so far; the group link, end caps, tube and the
// draw-on come with the track piece itself.
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/curve/Spline.h"
#include "track/Enums.h"

class SplineObject : public engine::Component {
  public:
    engine::Ref<engine::SplineContainer> splineContainer;
    // Track id: the track's place among the level's waypoint-bearing tracks.
    int splineIndex = 0;
    SplineType splineType = SplineType::Straight;
    CurveSize curveSize = CurveSize::Small;
    int turnDirection = 0;
    SplineFunction splineFunction = SplineFunction::both;
    SplineGroupType splineGroupType = SplineGroupType::none;
    int pivotIndex = 0;
    // Waypoint steps of the track, written by the board rebuild.
    float splineLength = 0.0f;
    float drawOnSpeed = 0.75f;
    float agletSize = 0.175f;
    std::string sortingLayer = "Splines";
    int sortingOrder = 1;
};
