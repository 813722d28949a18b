/*
 * Runs one linear tween from 0 to 1 and turns its value into camera sizes and a rig roll through
 * two curves. PlayPunch records the values it finds, Step works from those records on each update,
 * and Complete writes them back.
 */
#include "frontend/OrthoZoomPunchCurve.h"

#include "engine/log/Log.h"
#include "engine/render/Camera.h"

engine::Tween OrthoZoomPunchCurve::PlayPunch() {
    if (worldCameras.empty()) {
        engine::Log::Warning("{0}: No world cameras assigned.", GetObject().name);
        return {};
    }
    engine::Object* rig = cameraRig.Get();
    if (rig == nullptr) {
        engine::Log::Warning("{0}: cameraRig not assigned (parent of world cameras).",
                             GetObject().name);
        return {};
    }
    engine::Tweens::Kill(*this);
    for (const engine::Ref<engine::Camera>& ref : worldCameras) {
        if (engine::Camera* c = ref.Get()) engine::Tweens::Kill(*c);
    }
    engine::Tweens::Kill(rig->GetTransform());

    _baseSizes.clear();
    for (const engine::Ref<engine::Camera>& ref : worldCameras) {
        if (engine::Camera* c = ref.Get()) _baseSizes.emplace_back(ref, c->orthographicSize);
    }
    _baseRigRot = rig->GetTransform().LocalRotation();

    // The easing stays linear because the two curves shape the motion. The component is the
    // tween's target, which lets the Kill(*this) above find it on the next call.
    punch_ = engine::Tweens::Float(0.0f, 1.0f, duration, [this](float t) { Step(t); })
                 .SetEase(engine::Ease::Linear)
                 .SetTarget(*this)
                 .OnComplete([this] { Complete(); });
    return punch_;
}

void OrthoZoomPunchCurve::Step(float t) {
    float z = zoomCurve.Evaluate(t);
    // Scaling the recorded size, not the current one, keeps updates from compounding: with z at
    // 0.92, a size of 5 becomes 4.6.
    for (const auto& [ref, size] : _baseSizes) {
        if (engine::Camera* c = ref.Get()) c->orthographicSize = z * size;
    }
    float r = rollCurve.Evaluate(t);
    if (engine::Object* rig = cameraRig.Get()) {
        glm::quat roll = glm::angleAxis(glm::radians(r * maxRollDegrees), glm::vec3(0, 0, 1));
        rig->GetTransform().SetLocalRotation(_baseRigRot * roll);
    }
}

void OrthoZoomPunchCurve::Complete() {
    for (const auto& [ref, size] : _baseSizes) {
        if (engine::Camera* c = ref.Get()) c->orthographicSize = size;
    }
    if (engine::Object* rig = cameraRig.Get()) rig->GetTransform().SetLocalRotation(_baseRigRot);
}
