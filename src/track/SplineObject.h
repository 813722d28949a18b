#pragma once
// The component of one track piece on the board: its shape, function and group, its curve
// holder and tube, and its appearance when a level begins.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/curve/Spline.h"
#include "engine/render/Color.h"
#include "engine/tween/NamedTween.h"
#include "track/Enums.h"
#include "track/PieceHandle.h"

namespace engine {
class SpriteRenderer;
}
class SplineGroup;
class CustomSplineExtrude;
class DrawOnSplineManager;
class SFXPool;

class SplineObject : public engine::Component, public engine::FloatOperations {
  public:
    SplineObject();

    engine::Ref<engine::SplineContainer> splineContainer;
    // Track id: the track's place among the level's waypoint-bearing tracks.
    int splineIndex = 0;
    SplineType splineType = SplineType::Straight;
    CurveSize curveSize = CurveSize::Small;
    int turnDirection = 0;
    SplineFunction splineFunction = SplineFunction::both;
    SplineGroupType splineGroupType = SplineGroupType::none;
    engine::Ref<SplineGroup> currentSplineGroup;
    int pivotIndex = 0;
    // Waypoint steps of the track, written by the board rebuild.
    float splineLength = 0.0f;
    // End-cap template, copied twice by every draw-on.
    engine::Prefab _splineAglet;
    std::vector<engine::Ref<engine::SpriteRenderer>> agletsList;
    std::vector<PieceHandle> piecesOnSpline;
    engine::Ref<CustomSplineExtrude> _customSplineExtrude;
    float drawOnSpeed = 0.75f;
    float agletSize = 0.175f;
    std::string sortingLayer = "Splines";
    int sortingOrder = 1;

    // Starts the track's appearance: the tube grows from the first knot to the last after
    // `delay`, the end caps pop up as it leaves and as it arrives. Returns at once.
    void DrawOnSpline(float delay, engine::Color splineColor,
                      DrawOnSplineManager* drawOnSplineManager);
    // The tube covers the track from its start to the fraction newValue of its length.
    void ChangeSplineExtrudeValue(float newValue);

  private:
    void AddAglet(const engine::BezierKnot& knot, float zOffset, float delay,
                  engine::Color splineColor);
};

// Picks and plays the draw-on sound of a track type.
class DrawOnSplineManager : public engine::Component {
  public:
    engine::Ref<SFXPool> sfxPool;
    // Straights 0-5, right angles 6-9, U-turns 10-13, double U-turns 14-17.
    std::vector<engine::AudioClipPtr> drawOnSounds;

    void PlaySplineSound(SplineType splineType, float delay);
};
