#pragma once
// Value tweening on the frame clock. A tween reads its start value when its delay ends, eases
// towards its end value and delivers exactly that value on its last update; a zero duration
// applies in the first update. Tweens advance in the frame's tween phase (after routines, before
// late updates), on scaled time unless made unscaled.
//
//   engine::Tweens::LocalScale(cap, glm::vec3(0.175f), 0.2f)
//       .SetDelay(0.4f).SetEase(engine::Ease::InOutQuad);
//
// A tween can carry a target: an object, a component or a transform, whose life it then shares,
// or a bare tag (SetTag, any address, whose life nobody watches). Killing a tween, by handle or by
// target, stops it where it stands: it never completes and fires nothing. A tween whose target dies
// ends silently; an untargeted tween ends with the scene that was active when it was made.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Ease.h"

namespace engine {

class AudioSource;

namespace detail {

struct TweenCore {
    virtual ~TweenCore() = default;

    const void* target = nullptr;
    std::shared_ptr<LifeToken> targetLife;
    int scene = 0;
    double delay = 0.0;
    double duration = 0.0;
    Ease ease = kDefaultEase;
    float overshoot = kDefaultOvershoot;
    std::shared_ptr<const AnimationCurve> curve;
    bool unscaled = false;
    double createdScaled = 0.0;
    double createdUnscaled = 0.0;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
    bool begun = false;
    bool complete = false;
    bool killed = false;
    bool nested = false;

    // A plain tweener's work: read the start, apply an eased progress, set the exact end.
    std::function<void()> begin;
    std::function<void(float)> apply;
    std::function<void()> finish;

    bool Done() const { return complete || killed; }
    bool TargetGone() const { return targetLife && !targetLife->alive; }
    float Eased(float k) const;
    // Whole length, delay included.
    virtual double Span() const { return delay + duration; }
    // Brings the tween to t seconds after its own start (its delay counts inside t).
    virtual void Goto(double t);
    virtual void Kill() { killed = true; }
    // Kills this tween and any nested one carrying the tag; returns how many.
    virtual int KillTagged(const void* tag);
};

}  // namespace detail

class Tween {
  public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

    Tween& SetDelay(float seconds);
    Tween& SetEase(Ease ease, float overshoot = kDefaultOvershoot);
    Tween& SetEase(const AnimationCurve& curve);
    // A tag only: whatever lives at that address is not watched. Kept apart from SetTarget so
    // that a pointer to a component can never quietly stand in for the component.
    Tween& SetTag(const void* tag);
    Tween& SetTarget(const Object& object);
    Tween& SetTarget(const Component& component);
    Tween& SetTarget(const Transform& transform);
    // Runs on unscaled time, untouched by the game's time scale.
    Tween& SetUnscaled(bool unscaled = true);
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnComplete(std::function<void()> callback);
    // Tweens run from the frame they are made; kept for callers that spell the start out.
    Tween& Play() { return *this; }

    void Kill();
    bool IsActive() const { return core_ && !core_->Done(); }
    bool IsComplete() const { return core_ && core_->complete; }
    float Duration() const { return core_ ? static_cast<float>(core_->duration) : 0.0f; }
    float Delay() const { return core_ ? static_cast<float>(core_->delay) : 0.0f; }
    const void* Target() const { return core_ ? core_->target : nullptr; }
    explicit operator bool() const { return static_cast<bool>(core_); }
    const std::shared_ptr<detail::TweenCore>& Core() const { return core_; }

  protected:
    std::shared_ptr<detail::TweenCore> core_;
};

// Tweens and callbacks laid on one timeline. A tween put into a sequence is run by it alone;
// its own delay counts from its place on the timeline.
class Sequence : public Tween {
  public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<detail::TweenCore> core) : Tween(std::move(core)) {}

    // At the current end of the timeline.
    Sequence& Append(const Tween& tween);
    Sequence& Insert(float atSeconds, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atSeconds, std::function<void()> callback);
};

enum class RotateMode {
    Shortest,  // the short way to the given angles
    LongWay,   // angle by angle from the current ones, through whole turns if asked (0 to 600)
    Relative,  // by the given angles, added about the object's own axes
};

class TweenService : public RuntimeService {
  public:
    explicit TweenService(Runtime& runtime) : RuntimeService(runtime) {}

    void Tweens() override { Update(); }
    double SecondsUntilWork() const override;
    void SceneUnloaded(int sceneHandle) override;

    void Update();
    void Add(const std::shared_ptr<detail::TweenCore>& core);
    int Kill(const void* tag);
    void KillAll();
    // Tweens that are neither done nor run by a sequence.
    size_t ActiveCount() const;

  private:
    std::vector<std::shared_ptr<detail::TweenCore>> tweens_;
};

namespace Tweens {

// The building block of every other tween; the callbacks run at the start (after the delay),
// at each update with the eased progress, and at the end.
Tween Custom(float duration, std::function<void()> begin, std::function<void(float)> apply,
             std::function<void()> finish);

template <typename T>
Tween To(std::function<T()> getter, std::function<void(const T&)> setter, T end, float duration) {
    auto start = std::make_shared<T>();
    return Custom(
        duration, [getter, start] { *start = getter(); },
        [setter, start, end](float e) { setter(*start + (end - *start) * e); },
        [setter, end] { setter(end); });
}

// A free float from `from` to `to`; onValue gets each value, the last one exactly `to`.
Tween Float(float from, float to, float duration, std::function<void(float)> onValue);
// RGBA colours (linear, 0..1), channel by channel.
Tween Color(std::function<glm::vec4()> getter, std::function<void(const glm::vec4&)> setter,
            glm::vec4 end, float duration);
Tween Move(Transform& transform, const glm::vec3& end, float duration);
Tween LocalMove(Transform& transform, const glm::vec3& end, float duration);
Tween LocalScale(Transform& transform, const glm::vec3& end, float duration);
Tween Rotate(Transform& transform, const glm::vec3& eulerDegrees, float duration,
             RotateMode mode = RotateMode::Shortest);
Tween LocalRotate(Transform& transform, const glm::vec3& eulerDegrees, float duration,
                  RotateMode mode = RotateMode::Shortest);
Tween Volume(AudioSource& source, float end, float duration);
Sequence NewSequence();

int Kill(const void* tag);
inline int Kill(const Object& object) {
    return Kill(static_cast<const void*>(&object));
}
inline int Kill(const Component& component) {
    return Kill(static_cast<const void*>(&component));
}
inline int Kill(const Transform& transform) {
    return Kill(static_cast<const void*>(&transform));
}

}  // namespace Tweens

}  // namespace engine
