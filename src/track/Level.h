#pragma once
// The authored level records. Plain data: the level builder and the movement rules read them,
// only the authoring tools write them.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/curve/Spline.h"
#include "track/Enums.h"

struct Level {
    // One track of the level.
    struct SplineInfo {
        std::vector<engine::BezierKnot> knots;
        int index = 0;
        SplineType splineType = SplineType::Straight;
        CurveSize curveSize = CurveSize::Small;
        // A Direction value naming the shape: the side a U-turn bulges to, the heading a right
        // angle leaves its first knot with.
        int turnDirection = 0;
        SplineGroupType moveableSplineType = SplineGroupType::none;
        SplineFunction splineFunction = SplineFunction::both;
        // Position of the track's group among the level's groups of the same kind.
        int pivotIndex = 0;
    };

    // One piece of the level.
    struct APiece {
        glm::vec3 loc{0.0f};
        glm::vec2 size{0.0f};
        int splineIndex = 0;
        PieceType pieceType = PieceType::normal;
        PieceShape pieceShape = PieceShape::square;
        bool isLocked = false;
    };

    // One turning or sliding group of the level.
    struct AMoveable {
        glm::vec3 loc{0.0f};
        glm::vec2 size{0.0f};
        int pivotIndex = 0;
        SplineGroupType splineGroupType = SplineGroupType::none;
        bool isBolted = false;
        bool isHorizontal = false;
        int slideDistanceNegative = 0;
        int slideDistancePositive = 0;
        bool halfStep = false;
        // Name of the picture shown on a sliding group; empty for none.
        std::string decal;
    };

    std::string levelName;
    glm::vec3 ringLoc{0.0f};
    int ringSplineIndex = 0;
    glm::vec3 goalLoc{0.0f};
    std::vector<SplineInfo> splineInfoList;
    std::vector<APiece> piecesList;
    std::vector<AMoveable> moveablesList;
};

struct World {
    std::vector<Level> levels;
};
