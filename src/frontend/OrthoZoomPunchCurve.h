#pragma once
// The camera punch of a win: over a quarter of a second the world cameras' orthographic size
// contracts, overshoots outwards and settles, while the camera rig rolls one way and back. A
// punch started while one runs cuts the running one off where it stands and returns to that.
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"

namespace engine {
class Camera;
}

class OrthoZoomPunchCurve : public engine::Component {
  public:
    engine::Ref<engine::Object> cameraRig;
    std::vector<engine::Ref<engine::Camera>> worldCameras;
    float duration = 0.25f;
    engine::AnimationCurve zoomCurve = engine::AnimationCurve::Flat(
        {{0.0f, 1.0f}, {0.12f, 0.92f}, {0.22f, 1.03f}, {0.45f, 1.0f}, {1.0f, 1.0f}});
    engine::AnimationCurve rollCurve = engine::AnimationCurve::Flat(
        {{0.0f, 0.0f}, {0.12f, -1.0f}, {0.22f, 1.0f}, {0.45f, 0.0f}, {1.0f, 0.0f}});
    float maxRollDegrees = 1.25f;

    // Starts the punch and returns its tween; an empty tween when the component is not wired.
    engine::Tween PlayPunch();
    // A punch runs.
    bool Punching() const { return punch_.IsActive(); }

  private:
    void Step(float t);
    void Complete();

    // Each camera's orthographic size when the punch started.
    std::vector<std::pair<engine::Ref<engine::Camera>, float>> _baseSizes;
    glm::quat _baseRigRot{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Tween punch_;
};
