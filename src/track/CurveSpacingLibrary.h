#pragma once
// Waypoint spacing of each track family, and the knots of the curved track templates.
#include <vector>

#include "engine/curve/Spline.h"
#include "track/Enums.h"

class CurveSpacingLibrary {
  public:
    // Arc length between waypoints, chosen so that they fall on (or a few hundredths short of)
    // a track's ends; 1.0 with a warning for a family that has no entry.
    static float GetSpacing(SplineType type, CurveSize size);
    // The same spacing without the warning, for checks that lay a level's waypoints without
    // building it (the content loader's): the warning belongs to the level being built.
    static float SpacingOf(SplineType type, CurveSize size);

    static std::vector<engine::BezierKnot> NorthUturn();
    static std::vector<engine::BezierKnot> NorthUturnBig();
    static std::vector<engine::BezierKnot> EastUturn();
    static std::vector<engine::BezierKnot> EastUturnBig();
    static std::vector<engine::BezierKnot> SouthUturn();
    static std::vector<engine::BezierKnot> SouthUturnBig();
    static std::vector<engine::BezierKnot> WestUturn();
    static std::vector<engine::BezierKnot> WestUturnBig();
    static std::vector<engine::BezierKnot> NorthRightAngle();
    static std::vector<engine::BezierKnot> EastRightAngle();
    static std::vector<engine::BezierKnot> SouthRightAngle();
    static std::vector<engine::BezierKnot> WestRightAngle();
};
