/*
 * Turns a map of named arguments into ordinary tweens on a scene object, and carries float values
 * to components by operation name. The tween makers warn about unknown keys, read the goal and
 * time with fallbacks, build the tween, then pass it through ApplyCommon for delay, ease, clock
 * and target. That target matters because the callbacks hold raw pointers to the object or its
 * transform, and the tween is killed before calling them once the object is gone. Value tweens
 * reach components through SendFloat, which asks each live one that derives from FloatOperations.
 */
#include "engine/tween/NamedTween.h"

#include <memory>
#include <optional>

#include "engine/core/Object.h"
#include "engine/log/Log.h"

namespace engine {

void FloatOperations::RegisterFloatOperation(std::string name,
                                             std::function<void(float)> operation) {
    // Names stay unique: registering one again replaces its function, so a lookup can stop at the
    // first match.
    for (auto& [n, op] : operations_) {
        if (n == name) {
            op = std::move(operation);
            return;
        }
    }
    operations_.emplace_back(std::move(name), std::move(operation));
}

bool FloatOperations::InvokeFloatOperation(std::string_view name, float value) {
    for (auto& [n, op] : operations_) {
        if (n == name) {
            // An empty function still counts as found, so the caller gets true and no warning is
            // logged.
            if (op) op(value);
            return true;
        }
    }
    return false;
}

bool SendFloat(Object& object, std::string_view operation, float value, bool warnIfNone) {
    bool any = false;
    Ref<Object> alive(&object);
    // The list may change under a callback; walk by index and stop if the object goes.
    for (size_t i = 0; i < object.Components().size() && alive; ++i) {
        Component* c = object.Components()[i].get();
        if (c->IsDestroyed()) continue;
        // FloatOperations is a separate base beside Component, so it takes a dynamic cast to reach
        // it.
        if (auto* ops = dynamic_cast<FloatOperations*>(c)) {
            // The call stands left of the ||, so later components are still called after one has
            // answered.
            any = ops->InvokeFloatOperation(operation, value) || any;
        }
    }
    // A callback may have destroyed the object, so alive is tested before its name is read.
    if (!any && alive && warnIfNone) {
        Log::Warning("\"{0}\" has no float operation named \"{1}\"", object.name, operation);
    }
    return any;
}

namespace NamedTweens {
namespace {

const TweenArg* Find(const TweenArgs& args, std::string_view key) {
    auto it = args.find(key);
    return it == args.end() ? nullptr : &it->second;
}

float NumberOr(const TweenArgs& args, std::string_view key, float fallback) {
    const TweenArg* a = Find(args, key);
    // An argument of another kind counts as absent: a "time" given as text yields the fallback.
    return (a != nullptr && a->GetKind() == TweenArg::Kind::Number) ? a->Number() : fallback;
}

void WarnUnknownKeys(const TweenArgs& args, std::initializer_list<std::string_view> known) {
    for (const auto& [key, value] : args) {
        bool ok = false;
        for (std::string_view k : known) ok = ok || key == k;
        if (!ok) Log::Warning("Tween argument \"{0}\" is not understood and was ignored", key);
    }
}

// time, delay, easetype and ignoretimescale, common to every named tween.
Tween ApplyCommon(Tween tween, Object& object, const TweenArgs& args) {
    // The Tween passed in is a handle to a shared core, so these settings reach the tween that is
    // already registered.
    tween.SetDelay(NumberOr(args, "delay", 0.0f)).SetTarget(object);
    if (const TweenArg* e = Find(args, "easetype")) {
        if (std::optional<Ease> ease = EaseFromName(e->Text())) {
            tween.SetEase(*ease);
        } else {
            Log::Warning("Unknown ease \"{0}\"; out-quad is used", e->Text());
        }
    }
    if (const TweenArg* u = Find(args, "ignoretimescale")) tween.SetUnscaled(u->Flag());
    return tween;
}

// The per-axis goal: a vector key, else x, y, z keys over the value read at the start.
struct AxisGoal {
    std::optional<float> axis[3];
    std::optional<glm::vec3> whole;
    glm::vec3 From(const glm::vec3& current) const {
        // The vector key wins over the single axes. Without it, a lone y of 2 turns a current (1,
        // 5, 3) into (1, 2, 3).
        if (whole) return *whole;
        glm::vec3 v = current;
        for (int i = 0; i < 3; ++i) {
            if (axis[i]) v[i] = *axis[i];
        }
        return v;
    }
};

AxisGoal ReadGoal(const TweenArgs& args, std::string_view vectorKey) {
    AxisGoal g;
    if (const TweenArg* v = Find(args, vectorKey); v && v->GetKind() == TweenArg::Kind::Vector) {
        g.whole = v->Vector();
    }
    const char* names[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        if (const TweenArg* a = Find(args, names[i])) g.axis[i] = a->Number();
    }
    return g;
}

Tween VectorTween(std::function<glm::vec3()> get, std::function<void(const glm::vec3&)> set,
                  const AxisGoal& goal, float duration) {
    struct Span {
        glm::vec3 start{0.0f};
        glm::vec3 end{0.0f};
    };
    // The three callbacks share one span: the first fills it, the others read it.
    auto s = std::make_shared<Span>();
    return Tweens::Custom(
        duration,
        [s, get, goal] {
            // Read when the tween begins, after its delay, so changes made to the object in the
            // meantime set the starting point.
            s->start = get();
            s->end = goal.From(s->start);
        },
        [s, set](float e) { set(s->start + (s->end - s->start) * e); }, [s, set] { set(s->end); });
}

}  // namespace

Tween ScaleTo(Object& object, const TweenArgs& args) {
    WarnUnknownKeys(args, {"x", "y", "z", "scale", "time", "delay", "easetype", "ignoretimescale"});
    Transform* t = &object.GetTransform();
    Tween tween = VectorTween([t] { return t->LocalScale(); },
                              [t](const glm::vec3& v) { t->SetLocalScale(v); },
                              ReadGoal(args, "scale"), NumberOr(args, "time", 1.0f));
    return ApplyCommon(tween, object, args);
}

Tween MoveTo(Object& object, const TweenArgs& args) {
    WarnUnknownKeys(args, {"x", "y", "z", "position", "islocal", "time", "delay", "easetype",
                           "ignoretimescale"});
    Transform* t = &object.GetTransform();
    const TweenArg* local = Find(args, "islocal");
    // Without "islocal" the move is in world space.
    bool isLocal = local != nullptr && local->Flag();
    std::function<glm::vec3()> get = [t, isLocal] {
        return isLocal ? t->LocalPosition() : t->Position();
    };
    std::function<void(const glm::vec3&)> set = [t, isLocal](const glm::vec3& p) {
        if (isLocal) {
            t->SetLocalPosition(p);
        } else {
            t->SetPosition(p);
        }
    };
    Tween tween = VectorTween(get, set, ReadGoal(args, "position"), NumberOr(args, "time", 1.0f));
    return ApplyCommon(tween, object, args);
}

Tween ValueTo(Object& object, const TweenArgs& args) {
    WarnUnknownKeys(args,
                    {"from", "to", "onupdate", "time", "delay", "easetype", "ignoretimescale"});
    // Both ends are fixed at creation, unlike scale and move, which read their start when they
    // begin.
    float from = NumberOr(args, "from", 0.0f);
    float to = NumberOr(args, "to", 1.0f);
    std::string operation;
    if (const TweenArg* op = Find(args, "onupdate")) operation = op->Text();
    Object* target = &object;
    // One warning per tween when nothing answers, not one per frame.
    auto warned = std::make_shared<bool>(false);
    auto send = [target, operation, warned](float v) {
        // Without an "onupdate" name the tween still runs its time but sends nothing.
        if (operation.empty()) return;
        // The flag is shared because copies of this callback must agree on whether the warning was
        // given.
        if (!SendFloat(*target, operation, v, !*warned)) *warned = true;
    };
    Tween tween = Tweens::Float(from, to, NumberOr(args, "time", 1.0f), send);
    return ApplyCommon(tween, object, args);
}

}  // namespace NamedTweens
}  // namespace engine
