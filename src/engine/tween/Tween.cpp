/*
 * Runs tweens and sequences, and provides the shorthands that create them. A Tween or Sequence is
 * a handle to a shared core, which the TweenService registers and stamps with the current clocks.
 * On each Update the service passes the elapsed time to Goto, which waits out the delay, begins
 * once, applies eased progress and finishes. A tween put into a sequence leaves the service's list
 * and is driven by the sequence's own Goto from then on. Killing marks a core, and the next Update
 * removes it from the list.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <limits>

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {
namespace detail {
namespace {
// Sums of 1/60 drift; a tween due "now" within this much is due.
constexpr double kTolerance = 1e-6;
}  // namespace

float TweenCore::Eased(float k) const {
    // A Curve ease with no curve set falls through to EaseValue, which treats it as linear.
    if (ease == Ease::Curve && curve) return curve->Evaluate(k);
    return EaseValue(ease, k, overshoot);
}

// Moves the tween to t seconds after its creation, delay included. A vanished target ends it
// before a callback can touch that target, and neither finish nor onComplete runs then.
void TweenCore::Goto(double t) {
    if (Done()) return;
    if (TargetGone()) {
        killed = true;
        return;
    }
    double local = t - delay;
    // With a delay of 0.5 and t = 0.4999995, local is -0.0000005, which is within the tolerance
    // and so counts as due.
    if (local < -kTolerance) return;
    if (!begun) {
        begun = true;
        if (begin) begin();
        // The begin callback may itself have killed the tween.
        if (Done()) return;
    }
    // A zero duration lands here straight after begin. The end is set by finish rather than by
    // easing to k = 1, so rounding or a curve that does not end at 1 cannot leave the value off
    // its goal.
    if (duration <= 0.0 || local >= duration - kTolerance) {
        if (finish) finish();
        complete = true;
        if (onUpdate) onUpdate();
        if (onComplete) onComplete();
        return;
    }
    // The tolerance lets local be slightly negative, hence the clamp. With delay 0.5, duration 2
    // and t = 1, local is 0.5 and k is 0.25.
    float k = static_cast<float>(std::max(local, 0.0) / duration);
    if (apply) apply(Eased(k));
    if (onUpdate) onUpdate();
}

// Returns how many tweens it ended, here 0 or 1; finished ones do not count.
int TweenCore::KillTagged(const void* tag) {
    if (Done() || target != tag) return 0;
    Kill();
    return 1;
}

namespace {

// A tween whose work is a timeline of child tweens and callbacks. Times of entries are measured
// from the end of the sequence's own delay.
struct SequenceCore : TweenCore {
    struct Entry {
        double at = 0.0;
        std::shared_ptr<TweenCore> tween;
        std::function<void()> callback;
        bool fired = false;
    };
    std::vector<Entry> entries;  // by time, insertion order among equals

    void Place(Entry entry) {
        // upper_bound finds the place after entries of equal time, which keeps those in insertion
        // order.
        auto pos = std::upper_bound(entries.begin(), entries.end(), entry.at,
                                    [](double at, const Entry& e) { return at < e.at; });
        // The child's span is read once, here, so settings that change it belong before the child
        // is placed.
        double end = entry.at + (entry.tween ? entry.tween->Span() : 0.0);
        duration = std::max(duration, end);
        entries.insert(pos, std::move(entry));
    }

    void Goto(double t) override {
        if (Done()) return;
        if (TargetGone()) {
            Kill();
            return;
        }
        double local = t - delay;
        if (local < -kTolerance) return;
        begun = true;
        bool end = local >= duration - kTolerance;
        for (size_t i = 0; i < entries.size(); ++i) {
            Entry& e = entries[i];
            // Entries are sorted by time, so nothing after the first one not yet due can be due.
            if (local < e.at - kTolerance) break;
            if (e.tween) {
                // Earlier children get this call on later updates too; a finished one returns at
                // once. After a long frame, the entries passed over are caught up in timeline
                // order.
                e.tween->Goto(local - e.at);
            } else if (!e.fired) {
                // Marked before the call, so a callback runs once even if it leads back into this
                // sequence.
                e.fired = true;
                if (e.callback) e.callback();
            }
            // A child or callback may have killed the sequence, in which case later entries must
            // not run.
            if (Done()) return;
        }
        if (end) complete = true;
        if (onUpdate) onUpdate();
        if (end && onComplete) onComplete();
    }

    void Kill() override {
        killed = true;
        for (Entry& e : entries) {
            // Children are no longer in the service's list, so the sequence has to end them
            // itself.
            if (e.tween) e.tween->Kill();
        }
    }

    int KillTagged(const void* tag) override {
        if (Done()) return 0;
        // A match on the sequence ends it whole and counts as one. Otherwise the matching children
        // are ended and counted, and the rest of the timeline keeps its timing.
        if (target == tag) {
            Kill();
            return 1;
        }
        int n = 0;
        for (Entry& e : entries) {
            if (e.tween) n += e.tween->KillTagged(tag);
        }
        return n;
    }
};

}  // namespace
}  // namespace detail

// --- Tween

Tween& Tween::SetDelay(float seconds) {
    // Negative delays become zero.
    if (core_) core_->delay = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::SetEase(Ease ease, float overshoot) {
    if (core_) {
        core_->ease = ease;
        core_->overshoot = overshoot;
    }
    return *this;
}

Tween& Tween::SetEase(const AnimationCurve& curve) {
    if (core_) {
        core_->ease = Ease::Curve;
        // The tween keeps its own copy, so the caller's curve may change or go away.
        core_->curve = std::make_shared<const AnimationCurve>(curve);
    }
    return *this;
}

Tween& Tween::SetTag(const void* tag) {
    if (core_) {
        core_->target = tag;
        // A plain tag has no lifetime to watch, so such a tween is ended by SceneUnloaded with the
        // scene it was made in.
        core_->targetLife.reset();
    }
    return *this;
}

Tween& Tween::SetTarget(const Object& object) {
    if (core_) {
        core_->target = &object;
        core_->targetLife = object.Life();
    }
    return *this;
}

Tween& Tween::SetTarget(const Component& component) {
    if (core_) {
        // The tag is the component's address, not its object's, so killing by the object does not
        // match this tween.
        core_->target = &component;
        core_->targetLife = component.Life();
    }
    return *this;
}

Tween& Tween::SetTarget(const Transform& transform) {
    if (core_) {
        core_->target = &transform;
        // A transform is watched through its object's life, while the tag stays the transform's
        // own address.
        core_->targetLife = transform.GetObject().Life();
    }
    return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
    if (core_) core_->unscaled = unscaled;
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (core_) core_->onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (core_) core_->onComplete = std::move(callback);
    return *this;
}

void Tween::Kill() {
    if (core_ && !core_->Done()) core_->Kill();
}

// --- Sequence

namespace {
detail::SequenceCore* AsSequence(const std::shared_ptr<detail::TweenCore>& core) {
    // The cast is unchecked, so the core must be one that NewSequence made.
    return static_cast<detail::SequenceCore*>(core.get());
}

void Adopt(const std::shared_ptr<detail::TweenCore>& child) {
    // Its own clock no longer counts; the sequence drives it from its place on the timeline.
    child->nested = true;
}
}  // namespace

Sequence& Sequence::Append(const Tween& tween) {
    // Starts at the current end of the timeline. After a 0.5 second tween and an interval of 0.25,
    // the next one is placed at 0.75.
    return Insert(core_ ? static_cast<float>(core_->duration) : 0.0f, tween);
}

Sequence& Sequence::Insert(float atSeconds, const Tween& tween) {
    // Empty handles are ignored, and a sequence cannot be put inside itself, which would make Goto
    // recurse without end.
    if (!core_ || !tween.Core() || tween.Core() == core_) return *this;
    Adopt(tween.Core());
    AsSequence(core_)->Place({std::max(0.0, static_cast<double>(atSeconds)), tween.Core(), {}});
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    // An interval is no entry; it just moves the end to which the next Append attaches.
    if (core_) core_->duration += std::max(0.0f, seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    return InsertCallback(core_ ? static_cast<float>(core_->duration) : 0.0f, std::move(callback));
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> callback) {
    if (core_) {
        AsSequence(core_)->Place(
            {std::max(0.0, static_cast<double>(atSeconds)), nullptr, std::move(callback)});
    }
    return *this;
}

// --- Service

void TweenService::Add(const std::shared_ptr<detail::TweenCore>& core) {
    const Clock& clock = runtime_.GetClock();
    // Both clocks are stamped, so SetUnscaled can still choose between them after registration.
    core->createdScaled = clock.time;
    core->createdUnscaled = clock.unscaledTime;
    core->scene = runtime_.ActiveSceneHandle();
    tweens_.push_back(core);
}

void TweenService::Update() {
    const Clock& clock = runtime_.GetClock();
    // Tweens made by callbacks of this pass start with the next one.
    size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        // Copied rather than referenced, because a callback that makes a tween can reallocate the
        // list and must not free the one running.
        std::shared_ptr<detail::TweenCore> t = tweens_[i];
        if (t->nested || t->Done()) continue;
        double elapsed =
            t->unscaled ? clock.unscaledTime - t->createdUnscaled : clock.time - t->createdScaled;
        t->Goto(elapsed);
    }
    // Removal waits until the loop is over, so indices stay valid while callbacks run. Nested
    // tweens are dropped here as well, since their sequence now holds them.
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                                 [](const auto& t) { return t->nested || t->Done(); }),
                  tweens_.end());
}

void TweenService::SceneUnloaded(int sceneHandle) {
    // Targeted tweens end with their target; the others belong to the scene they were made in.
    for (auto& t : tweens_) {
        if (!t->targetLife && t->scene == sceneHandle && !t->Done()) t->Kill();
    }
}

int TweenService::Kill(const void* tag) {
    if (tag == nullptr) return 0;
    int n = 0;
    for (size_t i = 0; i < tweens_.size(); ++i) {
        const auto& t = tweens_[i];
        // Nested tweens may still be in the list until the next Update. They are reached through
        // their sequence, so counting them here would count them twice.
        if (!t->nested) n += t->KillTagged(tag);
    }
    return n;
}

void TweenService::KillAll() {
    for (auto& t : tweens_) t->Kill();
}

double TweenService::SecondsUntilWork() const {
    // A tween still in its delay may start changing things at any frame: stay awake for it.
    return ActiveCount() > 0 ? 0.0 : std::numeric_limits<double>::infinity();
}

size_t TweenService::ActiveCount() const {
    // Tweens that ended since the last Update are still in the list but are not counted.
    return static_cast<size_t>(std::count_if(
        tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->nested && !t->Done(); }));
}

// --- Shorthands

namespace Tweens {
namespace {
TweenService& Service() {
    return Runtime::Current().Service<TweenService>();
}

Tween Register(std::shared_ptr<detail::TweenCore> core) {
    // The service and the returned handle share one core, so setters chained afterwards affect the
    // running tween.
    Service().Add(core);
    return Tween(std::move(core));
}

// Turns a rotation tween's start and end into per-update rotations for the chosen mode.
Tween RotateWith(std::function<glm::quat()> get, std::function<void(const glm::quat&)> set,
                 const glm::vec3& euler, float duration, RotateMode mode) {
    struct State {
        glm::quat startQ{1, 0, 0, 0};
        glm::quat endQ{1, 0, 0, 0};
        glm::vec3 startEuler{0.0f};
    };
    // The callbacks share this state: begin fills it when the delay is over, apply and finish read
    // it.
    auto s = std::make_shared<State>();
    std::function<void()> begin;
    std::function<void(float)> apply;
    std::function<void()> finish;
    switch (mode) {
        case RotateMode::Shortest:
            begin = [s, get, euler] {
                s->startQ = get();
                s->endQ = EulerToQuat(euler);
            };
            // slerp takes the shorter arc, so going from 0 to 270 degrees about one axis turns 90
            // degrees the other way.
            apply = [s, set](float e) { set(glm::slerp(s->startQ, s->endQ, e)); };
            finish = [s, set] { set(s->endQ); };
            break;
        case RotateMode::LongWay:
            // Interpolates the angles themselves, so 0 to 270 turns the full 270 degrees, and 0 to
            // 720 makes two turns.
            begin = [s, get] { s->startEuler = QuatToEuler(get()); };
            apply = [s, set, euler](float e) {
                set(EulerToQuat(s->startEuler + (euler - s->startEuler) * e));
            };
            finish = [set, euler] { set(EulerToQuat(euler)); };
            break;
        case RotateMode::Relative:
            begin = [s, get, euler] {
                s->startQ = get();
                // Multiplying on the right turns about the axes of the starting rotation, not
                // those of the parent or world.
                s->endQ = s->startQ * EulerToQuat(euler);
            };
            // Scaling the angles keeps whole turns: a relative 360 degrees spins once, although
            // its start and end are the same orientation.
            apply = [s, set, euler](float e) { set(s->startQ * EulerToQuat(euler * e)); };
            finish = [s, set] { set(s->endQ); };
            break;
    }
    return Custom(duration, std::move(begin), std::move(apply), std::move(finish));
}
}  // namespace

// Null callbacks are allowed, as Goto tests each before calling it, and a negative duration
// becomes zero.
Tween Custom(float duration, std::function<void()> begin, std::function<void(float)> apply,
             std::function<void()> finish) {
    auto core = std::make_shared<detail::TweenCore>();
    core->duration = std::max(0.0f, duration);
    core->begin = std::move(begin);
    core->apply = std::move(apply);
    core->finish = std::move(finish);
    return Register(std::move(core));
}

Tween Float(float from, float to, float duration, std::function<void(float)> onValue) {
    // One shared function serves both updates and the finish, so a callback with state of its own
    // keeps it to the end. From 10 to 20 at eased 0.25 it receives 12.5.
    auto sink = std::make_shared<std::function<void(float)>>(std::move(onValue));
    return Custom(
        duration, [] {},
        [sink, from, to](float e) {
            if (*sink) (*sink)(from + (to - from) * e);
        },
        [sink, to] {
            if (*sink) (*sink)(to);
        });
}

Tween Color(std::function<glm::vec4()> getter, std::function<void(const glm::vec4&)> setter,
            glm::vec4 end, float duration) {
    return To<glm::vec4>(std::move(getter), std::move(setter), end, duration);
}

Tween Move(Transform& transform, const glm::vec3& end, float duration) {
    Transform* t = &transform;
    return To<glm::vec3>([t] { return t->Position(); },
                         [t](const glm::vec3& p) { t->SetPosition(p); }, end, duration)
        .SetTarget(transform);
}

Tween LocalMove(Transform& transform, const glm::vec3& end, float duration) {
    Transform* t = &transform;
    return To<glm::vec3>([t] { return t->LocalPosition(); },
                         [t](const glm::vec3& p) { t->SetLocalPosition(p); }, end, duration)
        .SetTarget(transform);
}

Tween LocalScale(Transform& transform, const glm::vec3& end, float duration) {
    Transform* t = &transform;
    return To<glm::vec3>([t] { return t->LocalScale(); },
                         [t](const glm::vec3& s) { t->SetLocalScale(s); }, end, duration)
        .SetTarget(transform);
}

Tween Rotate(Transform& transform, const glm::vec3& eulerDegrees, float duration, RotateMode mode) {
    Transform* t = &transform;
    return RotateWith([t] { return t->Rotation(); }, [t](const glm::quat& q) { t->SetRotation(q); },
                      eulerDegrees, duration, mode)
        .SetTarget(transform);
}

Tween LocalRotate(Transform& transform, const glm::vec3& eulerDegrees, float duration,
                  RotateMode mode) {
    Transform* t = &transform;
    return RotateWith([t] { return t->LocalRotation(); },
                      [t](const glm::quat& q) { t->SetLocalRotation(q); }, eulerDegrees, duration,
                      mode)
        .SetTarget(transform);
}

Tween Volume(AudioSource& source, float end, float duration) {
    AudioSource* s = &source;
    return To<float>([s] { return s->Volume(); }, [s](const float& v) { s->SetVolume(v); }, end,
                     duration)
        .SetTarget(source);
}

Sequence NewSequence() {
    auto core = std::make_shared<detail::SequenceCore>();
    // The clock starts here, so the sequence must be filled before the service next updates it:
    // while empty its duration is zero, and that pass would complete it.
    Service().Add(core);
    return Sequence(std::move(core));
}

int Kill(const void* tag) {
    // Works without a running runtime or tween service, returning 0, so it can be called during
    // shutdown.
    Runtime* rt = Runtime::CurrentOrNull();
    if (rt == nullptr) return 0;
    TweenService* s = rt->FindService<TweenService>();
    return s ? s->Kill(tag) : 0;
}

}  // namespace Tweens
}  // namespace engine
