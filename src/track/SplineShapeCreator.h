#pragma once
// Equips a curve holder with the game's standard tube, and fills one with a circle.
#include <memory>
#include <string>

#include "engine/curve/Spline.h"
#include "track/CustomSplineExtrude.h"

namespace engine {
class Material;
}

class SplineShapeCreator {
  public:
    // Adds a fresh mesh and a tube (8 sides, 50 sections per unit, capped, the whole length)
    // to the holder's object and builds it; null, adding nothing, without a holder.
    static CustomSplineExtrude* ExtrudeSpline(engine::SplineContainer* container,
                                              std::shared_ptr<engine::Material> splineMaterial,
                                              float radius, const std::string& sortingLayer,
                                              int sortingOrder);

    // Replaces the holder's curve with a closed circle of four knots about the holder's origin,
    // running clockwise from the top.
    static void CreatePerfectBezierCircle(engine::SplineContainer* container, float radius);
};
