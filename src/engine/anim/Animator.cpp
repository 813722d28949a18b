/*
 * Plays one named clip at a time on a transform, as offsets from the rest pose stored when the
 * clip starts. SetTrigger only queues a name; LateUpdate turns the newest into the clip in play,
 * moves its time on and calls Pose. BackToRest restores the stored pose at the end, on a restart
 * or on disable. playing_ points into clips_, so a change to that vector must keep it valid.
 */
#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"

namespace engine {

float AnimationClip::Length() const {
    return std::max({offsetX.EndTime(), offsetY.EndTime(), angleZ.EndTime(), scale.EndTime()});
}

void Animator::AddClip(AnimationClip clip) {
    for (auto& c : clips_) {
        if (c.name == clip.name) {
            // Assigned in place, so a playing_ that points here stays valid and goes on with the
            // new curves.
            c = std::move(clip);
            return;
        }
    }
    // The vector may move and take the playing clip with it.
    if (playing_ != nullptr) BackToRest();
    clips_.push_back(std::move(clip));
}

void Animator::SetTrigger(std::string_view name) {
    // Moves a waiting name to the back, as LateUpdate reads only the last one: A, B, A leaves B, A
    // and plays A.
    auto it = std::find(pending_.begin(), pending_.end(), name);
    if (it != pending_.end()) pending_.erase(it);
    pending_.emplace_back(name);
}

void Animator::ResetTrigger(std::string_view name) {
    auto it = std::find(pending_.begin(), pending_.end(), name);
    if (it != pending_.end()) pending_.erase(it);
}

const std::string& Animator::PlayingClip() const {
    static const std::string kNone;
    return playing_ ? playing_->name : kNone;
}

Transform* Animator::OffsetTransform() {
    if (Object* o = offset.Get()) return &o->GetTransform();
    Transform& own = GetTransform();
    return own.ChildCount() > 0 ? own.GetChild(0) : &own;
}

void Animator::LateUpdate() {
    if (!pending_.empty()) {
        std::string name = pending_.back();
        pending_.clear();
        const AnimationClip* clip = nullptr;
        for (const auto& c : clips_) {
            if (c.name == name) clip = &c;
        }
        // An unknown name is used up too, but the clip in play runs on below.
        if (clip == nullptr) {
            Log::Warning("Animator on \"{0}\" has no clip for the trigger \"{1}\"",
                         GetObject().name, name);
        } else {
            // Must come before the rest pose is read: a child caught at x 0.08 in a shake would
            // otherwise take 0.08 as its rest and drift further with each restart.
            if (playing_ != nullptr) BackToRest();
            posed_ = OffsetTransform();
            restPosition_ = posed_->LocalPosition();
            restRotation_ = posed_->LocalRotation();
            restScale_ = posed_->LocalScale();
            playing_ = clip;
            time_ = 0.0f;
            // The first frame shows the clip at time 0; frame time counts from the next
            // LateUpdate.
            Pose(0.0f);
            return;
        }
    }
    if (playing_ == nullptr) return;
    time_ += Time::DeltaTime();
    // The end restores the stored pose rather than the last key, so a clip whose curves end
    // elsewhere leaves no offset behind.
    if (time_ >= playing_->Length()) {
        BackToRest();
        return;
    }
    Pose(time_);
}

void Animator::StopAtRest() {
    pending_.clear();
    if (playing_ != nullptr) BackToRest();
}

void Animator::OnDisable() {
    pending_.clear();
    if (playing_ != nullptr) BackToRest();
}

void Animator::Pose(float time) {
    const AnimationClip& c = *playing_;
    // Built from the rest position, not the current one, so offsets do not add up from frame to
    // frame.
    glm::vec3 p = restPosition_;
    if (!c.offsetX.Empty()) p.x += c.offsetX.Evaluate(time);
    if (!c.offsetY.Empty()) p.y += c.offsetY.Evaluate(time);
    posed_->SetLocalPosition(p);
    if (!c.angleZ.Empty()) {
        // With the turn on the right it goes about the child's own z axis, whatever its rest
        // rotation is.
        posed_->SetLocalRotation(
            restRotation_ *
            glm::angleAxis(glm::radians(c.angleZ.Evaluate(time)), glm::vec3(0.0f, 0.0f, 1.0f)));
    }
    if (!c.scale.Empty()) posed_->SetLocalScale(restScale_ * c.scale.Evaluate(time));
}

void Animator::BackToRest() {
    if (posed_ != nullptr && !posed_->GetObject().IsDestroyed()) {
        posed_->SetLocalPosition(restPosition_);
        posed_->SetLocalRotation(restRotation_);
        posed_->SetLocalScale(restScale_);
    }
    playing_ = nullptr;
    posed_ = nullptr;
}

// Offsets and turns start and end at 0 and scale at 1, so each clip meets the rest pose at both
// ends without a jump.
std::vector<AnimationClip> FeedbackClips() {
    // Short and soft: a tenth of a cell of travel, a few degrees of turn, a fifth of swell.
    AnimationCurve shake = AnimationCurve::Flat({{0.0f, 0.0f},
                                                 {0.05f, 0.08f},
                                                 {0.11f, -0.07f},
                                                 {0.17f, 0.05f},
                                                 {0.23f, -0.025f},
                                                 {0.3f, 0.0f}});
    AnimationCurve turnShake = AnimationCurve::Flat(
        {{0.0f, 0.0f}, {0.05f, 7.0f}, {0.11f, -6.0f}, {0.17f, 4.0f}, {0.23f, -2.0f}, {0.3f, 0.0f}});
    AnimationCurve punch = AnimationCurve::Flat(
        {{0.0f, 1.0f}, {0.08f, 1.18f}, {0.18f, 0.95f}, {0.27f, 1.03f}, {0.35f, 1.0f}});
    AnimationCurve turnBack = AnimationCurve::Flat(
        {{0.0f, 0.0f}, {0.12f, -25.0f}, {0.28f, 6.0f}, {0.38f, -2.0f}, {0.45f, 0.0f}});

    std::vector<AnimationClip> clips;
    clips.push_back({"Jiggle", shake, {}, {}, {}});
    clips.push_back({"JIggle_Rot", {}, {}, turnShake, {}});
    clips.push_back({"JiggleAndRot", shake, {}, turnShake, {}});
    clips.push_back({"Punch", {}, {}, {}, punch});
    clips.push_back({"RotBack", {}, {}, turnBack, {}});
    return clips;
}

}  // namespace engine
