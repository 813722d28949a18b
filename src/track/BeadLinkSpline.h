#pragma once
// The straight tube drawn between two neighbouring beads of a chain.
// TODO: only what the chain rules set and call so far; the curve, tube and material come with
// the link itself.
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/render/Color.h"

class CustomSplineExtrude;

class BeadLinkSpline : public engine::Component {
  public:
    // Centre pivots of the two beads, held through their objects.
    engine::Ref<engine::Object> beadA, beadB;
    engine::Ref<CustomSplineExtrude> customSplineExtrude;
    bool isInner = false;

    void SetUpSplineConnector(engine::Color splineColor);
    void UpdateSpline();
};
