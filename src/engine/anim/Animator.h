#pragma once
// One-shot animations started by named triggers. A clip moves an offset child away from its rest
// pose by curves over time (x and y offsets, a turn about z in degrees, a scale factor) and ends
// at rest again, so it never fights whatever moves the parent.
//
// Triggers are consumed once a frame, after the updates: a trigger set twice in a frame plays
// once, and when several are set in one frame the last one set plays. A new trigger restarts the
// pose from rest.
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Object.h"

namespace engine {

struct AnimationClip {
    std::string name;
    AnimationCurve offsetX;
    AnimationCurve offsetY;
    AnimationCurve angleZ;
    AnimationCurve scale;  // a factor on the rest scale; empty leaves the scale alone
    float Length() const;
};

class Animator : public Component {
  public:
    // The child that moves; when unset the first child, or the animator's own object.
    Ref<Object> offset;

    void AddClip(AnimationClip clip);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsPlaying() const { return playing_ != nullptr; }
    const std::string& PlayingClip() const;
    // Ends the clip in play at once, back at rest, and drops pending triggers (for tools that
    // need a still board without stepping through the feedback).
    void StopAtRest();

  protected:
    void LateUpdate() override;
    void OnDisable() override;

  private:
    Transform* OffsetTransform();
    void Pose(float time);
    void BackToRest();

    std::vector<AnimationClip> clips_;
    std::vector<std::string> pending_;
    const AnimationClip* playing_ = nullptr;
    Transform* posed_ = nullptr;
    float time_ = 0.0f;
    glm::vec3 restPosition_{0.0f};
    glm::quat restRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 restScale_{1.0f};
};

// The board's feedback clips: "Jiggle" (a sideways shake), "JIggle_Rot" (a shake of turns),
// "JiggleAndRot" (both), "Punch" (a swell and settle) and "RotBack" (a turn away and back).
std::vector<AnimationClip> FeedbackClips();

}  // namespace engine
