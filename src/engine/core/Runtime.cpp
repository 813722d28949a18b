/*
 * Keeps the objects of a running game and takes them through waking, starting, updating and
 * destruction, one Frame at a time. QueueAwake passes a component to ActivateComponent, which
 * queues it for RunPendingStarts, and RunUpdates calls it only once it has started. Death takes
 * two steps: DestroyComponentNow and DestroyImmediate clear the life flag that a Ref checks, and
 * Compact frees the memory later, so raw pointers held during a pass stay valid. Queues are walked
 * by index because callbacks may append to them.
 */
#include "engine/core/Runtime.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "engine/log/Log.h"

namespace engine {
namespace {
Runtime* gCurrent = nullptr;
}

// Runtimes nest: the newest becomes current and remembers the one before it, which the destructor
// puts back.
Runtime::Runtime() : previous_(gCurrent) {
    gCurrent = this;
}

Runtime::~Runtime() {
    // Set before any teardown callback runs, so code called from here on can ask IsQuitting.
    quitting_ = true;
    routines_.StopAll();
    // Only roots are destroyed here, since DestroyImmediate takes their children along. The size
    // is read again on each turn, so objects created by a destroy callback are reached too.
    for (size_t i = 0; i < objects_.size(); ++i) {
        Object* o = objects_[i].get();
        if (!o->IsDestroyed() && o->GetTransform().Parent() == nullptr) DestroyImmediate(o);
    }
    // Objects are freed before the services, and the services then go newest first, so one that
    // fetched another while being built goes before it.
    objects_.clear();
    while (!services_.empty()) services_.pop_back();
    if (gCurrent == this) gCurrent = previous_;
}

// Needs a living runtime. Code that may run without one asks CurrentOrNull and tests the result.
Runtime& Runtime::Current() {
    assert(gCurrent != nullptr && "no engine runtime exists");
    return *gCurrent;
}

Runtime* Runtime::CurrentOrNull() {
    return gCurrent;
}

// --- Objects

Object& Runtime::CreateObject(std::string name) {
    auto object = std::make_unique<Object>(std::move(name));
    object->runtime_ = this;
    object->serial_ = nextSerial_++;
    object->scene_ = activeScene_;
    Object& ref = *object;
    objects_.push_back(std::move(object));
    // Makes the cached searches and update lists stale. The returned reference survives growth of
    // objects_, because the vector moves the owning pointers and not the objects.
    Object::HierarchyChanged();
    return ref;
}

Runtime::BuildBatch::BuildBatch(Runtime& runtime) : runtime_(runtime) {
    ++runtime_.buildDepth_;
}

Runtime::BuildBatch::~BuildBatch() {
    // Batches may nest, and only the outermost one wakes the queued components.
    if (--runtime_.buildDepth_ > 0) return;
    // Components added by callbacks below join the queue and are served in the same pass.
    for (size_t i = 0; i < runtime_.pendingAwakes_.size(); ++i) {
        // The queue holds Refs, so a component destroyed while the batch was open reads as null
        // and is skipped.
        Component* c = runtime_.pendingAwakes_[i].Get();
        if (c != nullptr && c->GetObject().ActiveInHierarchy()) runtime_.ActivateComponent(*c);
    }
    runtime_.pendingAwakes_.clear();
}

void Runtime::QueueAwake(Component* component) {
    if (buildDepth_ > 0) {
        pendingAwakes_.emplace_back(component);
        return;
    }
    if (component->GetObject().ActiveInHierarchy()) ActivateComponent(*component);
}

// Brings a component as far as its state allows: Awake once in its life, then OnEnable if it is
// enabled and has not been told so yet, then a place in the start queue. Each flag is set before
// its callback, so a call that comes back here does not repeat it.
void Runtime::ActivateComponent(Component& c) {
    Ref<Component> alive(&c);
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
        // Awake may destroy its own component or switch its object off, and either one ends the
        // activation here.
        if (!alive || !c.GetObject().ActiveInHierarchy()) return;
    }
    // Tested after Awake, so a component that disables itself there gets no OnEnable and no Start.
    if (c.enabled_ && !c.enableNotified_) {
        c.enableNotified_ = true;
        c.OnEnable();
        if (!alive) return;
        QueueStart(c);
    }
}

void Runtime::QueueStart(Component& c) {
    if (c.started_ || c.startQueued_) return;
    c.startQueued_ = true;
    pendingStarts_.emplace_back(&c);
}

Object* Runtime::Instantiate(const Prefab& prefab) {
    if (!prefab) {
        Log::Error("Instantiate: the template \"{0}\" has no builder", prefab.name);
        return nullptr;
    }
    // The batch closes after the return value is computed, so the Awake calls held in it run once
    // the hierarchy is fully built.
    BuildBatch batch(*this);
    return &prefab.build();
}

Object* Runtime::Instantiate(const Prefab& prefab, const glm::vec3& position,
                             const glm::quat& rotation, Transform* parent) {
    // Hands the empty template to the plain overload, which logs the error and returns null.
    if (!prefab) return Instantiate(prefab);
    BuildBatch batch(*this);
    Object& o = prefab.build();
    // The parent comes first because SetPosition and SetRotation take world values and convert
    // them through whatever parent is set. Waking waits for the batch to close, so Awake already
    // sees the final place.
    if (parent != nullptr) o.GetTransform().SetParent(parent, false);
    o.GetTransform().SetPosition(position);
    o.GetTransform().SetRotation(rotation);
    return &o;
}

Object* Runtime::Instantiate(const Prefab& prefab, Transform* parent, bool worldPositionStays) {
    if (!prefab) return Instantiate(prefab);
    BuildBatch batch(*this);
    Object& o = prefab.build();
    if (parent != nullptr) o.GetTransform().SetParent(parent, worldPositionStays);
    return &o;
}

void Runtime::Destroy(Object* object) {
    // The flag keeps an object from being queued twice. It stays alive until RunDestroys reaches
    // it.
    if (object == nullptr || object->IsDestroyed() || object->destroyQueued_) return;
    object->destroyQueued_ = true;
    destroyQueue_.emplace_back(object);
}

void Runtime::Destroy(Object* object, float seconds) {
    if (object == nullptr || object->IsDestroyed()) return;
    if (seconds <= 0.0f) {
        Destroy(object);
        return;
    }
    // The due time is on the scaled game clock, so a time scale of zero holds the countdown. A
    // call at 10 s with a delay of 0.5 is due at 10.5.
    timedDestroys_.push_back({Ref<Object>(object), clock_.time + seconds});
}

void Runtime::Destroy(Component* component) {
    if (component == nullptr || component->IsDestroyed() || component->destroyQueued_) return;
    component->destroyQueued_ = true;
    componentDestroyQueue_.emplace_back(component);
}

// OnDisable goes only to a component that had OnEnable, and OnDestroy only to one that had Awake.
// The life flag falls after both, so Refs to the component still resolve inside those callbacks,
// and routines they start under it are stopped as well.
void Runtime::DestroyComponentNow(Component& c) {
    if (c.IsDestroyed()) return;
    if (c.enableNotified_) {
        c.enableNotified_ = false;
        c.OnDisable();
    }
    if (c.awoken_) c.OnDestroy();
    routines_.StopOwnedBy(&c);
    c.life_->alive = false;
    Object::HierarchyChanged();
    needsCompaction_ = true;
}

void Runtime::DestroyImmediate(Object* object) {
    if (object == nullptr || object->IsDestroyed()) return;
    // Children first, newest last, so every callback still sees a whole parent.
    std::vector<Transform*> children = object->GetTransform().Children();
    // The list is a copy, because each child erases itself from the parent's own list in
    // DetachFromParent.
    for (Transform* child : children) DestroyImmediate(&child->GetObject());
    for (size_t i = 0; i < object->components_.size(); ++i) {
        DestroyComponentNow(*object->components_[i]);
    }
    object->GetTransform().DetachFromParent();
    object->life_->alive = false;
    Object::HierarchyChanged();
    needsCompaction_ = true;
}

void Runtime::DestroyImmediate(Component* component) {
    if (component != nullptr) DestroyComponentNow(*component);
}

void Runtime::DontDestroyOnLoad(Object* object) {
    if (object == nullptr) return;
    // Marks the whole tree from its root down. UnloadScene judges roots and takes their children
    // along, so marking the given object alone would not save it. Descendants are marked too
    // because one may become a root later.
    Object& root = object->GetTransform().Root().GetObject();
    std::vector<Object*> stack{&root};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        o->scene_ = kPersistentScene;
        for (Transform* c : o->GetTransform().Children()) stack.push_back(&c->GetObject());
    }
}

// Finds active objects only. Among equal names the oldest wins, since objects_ keeps creation
// order.
Object* Runtime::FindObject(std::string_view name) const {
    for (const auto& o : objects_) {
        if (!o->IsDestroyed() && o->ActiveInHierarchy() && o->name == name) return o.get();
    }
    return nullptr;
}

std::vector<Object*> Runtime::Objects(bool includeInactive) const {
    std::vector<Object*> out;
    for (const auto& o : objects_) {
        if (o->IsDestroyed() || (!includeInactive && !o->ActiveInHierarchy())) continue;
        out.push_back(o.get());
    }
    return out;
}

// Counts instead of taking the size, because destroyed objects stay in the list until Compact.
size_t Runtime::ObjectCount() const {
    return static_cast<size_t>(std::count_if(objects_.begin(), objects_.end(),
                                             [](const auto& o) { return !o->IsDestroyed(); }));
}

void Runtime::UnloadScene(int sceneHandle) {
    for (size_t i = 0; i < objects_.size(); ++i) {
        Object* o = objects_[i].get();
        if (o->IsDestroyed() || o->scene_ != sceneHandle) continue;
        // A child shares the fate of its root, so one that hangs below a root of another scene
        // stays.
        if (o->GetTransform().Parent() != nullptr) continue;
        DestroyImmediate(o);
    }
    ForEachService([&](RuntimeService& s) { s.SceneUnloaded(sceneHandle); });
}

// --- Frames

void Runtime::RunPendingStarts() {
    // Starts queued by a Start callback are served in this same pass.
    for (size_t i = 0; i < pendingStarts_.size(); ++i) {
        Component* c = pendingStarts_[i].Get();
        if (c == nullptr) continue;
        // Cleared before the activity test, so a component that is inactive now drops out but can
        // be queued again later.
        c->startQueued_ = false;
        if (c->started_ || !c->IsActiveAndEnabled()) continue;
        c->started_ = true;
        // Makes both update lists stale, as they hold started components only.
        ++starts_;
        c->Start();
    }
    pendingStarts_.clear();
}

void Runtime::RunUpdates(bool late) {
    // Most components have no update of their own; those that do are listed once and the list
    // is kept until the scene or a start changes it. Objects made during this pass have not
    // started, so they wait for the next frame.
    Updaters& list = updaters_[late ? 1 : 0];
    if (list.epoch != Object::hierarchyEpoch_ || list.starts != starts_) {
        list.components.clear();
        for (const auto& o : objects_) {
            if (o->IsDestroyed() || !o->ActiveInHierarchy()) continue;
            for (const auto& c : o->components_) {
                if (c->started_ && (late ? c->hasLateUpdate_ : c->hasUpdate_)) {
                    list.components.push_back(c.get());
                }
            }
        }
        list.epoch = Object::hierarchyEpoch_;
        list.starts = starts_;
    }
    // Indexed, not iterated: nothing in a pass rebuilds the list, and every listed component
    // outlives the pass (destroyed ones are only freed after it).
    for (size_t i = 0; i < list.components.size(); ++i) {
        Component* c = list.components[i];
        Object& o = c->GetObject();
        // The list is not rebuilt during the pass, so objects destroyed or switched off by an
        // earlier update are filtered here.
        if (o.IsDestroyed() || !o.ActiveInHierarchy()) continue;
        // The list is built without regard to enabled_, so toggling the flag needs no rebuild.
        if (!c->enabled_ || c->IsDestroyed()) continue;
        if (late) {
            c->LateUpdate();
        } else {
            c->Update();
        }
    }
}

void Runtime::RunDestroys() {
    for (size_t i = 0; i < timedDestroys_.size(); ++i) {
        // The tolerance absorbs rounding in the summed clock: an object due at 10.5 goes when the
        // clock reads 10.4999995.
        if (clock_.time + Clock::kWaitTolerance >= timedDestroys_[i].due) {
            Destroy(timedDestroys_[i].object.Get());
        }
    }
    // Drops entries just queued above and those whose object died or was queued some other way.
    timedDestroys_.erase(std::remove_if(timedDestroys_.begin(), timedDestroys_.end(),
                                        [&](const TimedDestroy& t) {
                                            return !t.object || t.object->destroyQueued_;
                                        }),
                         timedDestroys_.end());
    // Destroy callbacks may destroy more; those go in this same pass.
    for (size_t i = 0; i < componentDestroyQueue_.size(); ++i) {
        if (Component* c = componentDestroyQueue_[i].Get()) DestroyComponentNow(*c);
    }
    componentDestroyQueue_.clear();
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
        if (Object* o = destroyQueue_[i].Get()) DestroyImmediate(o);
        // Components queued by this object's callbacks go before the next object does.
        for (size_t k = 0; k < componentDestroyQueue_.size(); ++k) {
            if (Component* c = componentDestroyQueue_[k].Get()) DestroyComponentNow(*c);
        }
        componentDestroyQueue_.clear();
    }
    destroyQueue_.clear();
}

// Frees what was marked dead. Raw pointers to dead objects or components dangle after this, so
// Frame calls it only between passes.
void Runtime::Compact() {
    if (!needsCompaction_) return;
    needsCompaction_ = false;
    for (auto& o : objects_) {
        auto& comps = o->components_;
        comps.erase(
            std::remove_if(comps.begin(), comps.end(),
                           [](const std::unique_ptr<Component>& c) { return c->IsDestroyed(); }),
            comps.end());
    }
    objects_.erase(
        std::remove_if(objects_.begin(), objects_.end(),
                       [](const std::unique_ptr<Object>& o) { return o->IsDestroyed(); }),
        objects_.end());
}

void Runtime::Frame(float rawDeltaSeconds) {
    // Callbacks reach the runtime through gCurrent, so it names this one for the frame and the
    // earlier one is put back at the end.
    Runtime* outer = gCurrent;
    gCurrent = this;
    clock_.Advance(rawDeltaSeconds);
    clock_.inFrame = true;
    RunPendingStarts();
    ForEachService([](RuntimeService& s) { s.Input(); });
    RunUpdates(false);
    routines_.ResumeFrame();
    ForEachService([](RuntimeService& s) { s.Tweens(); });
    RunUpdates(true);
    // Runs before drawing, so what was destroyed during the updates is gone by then.
    RunDestroys();
    Compact();
    ForEachService([](RuntimeService& s) { s.Draw(); });
    routines_.ResumeEndOfFrame();
    ForEachService([](RuntimeService& s) { s.SceneActivation(); });
    // A second pass serves destroys asked for while drawing, in end-of-frame routines or in scene
    // activation, which would otherwise wait a frame.
    RunDestroys();
    Compact();
    clock_.inFrame = false;
    gCurrent = outer;
}

double RuntimeService::SecondsUntilWork() const {
    // A service that does not override this never shortens the sleep.
    return std::numeric_limits<double>::infinity();
}

double Runtime::SecondsUntilNextWork() {
    if (!pendingStarts_.empty() || !pendingAwakes_.empty() || !destroyQueue_.empty() ||
        !componentDestroyQueue_.empty()) {
        return 0.0;
    }
    double soonest = routines_.SecondsUntilDue();
    for (const TimedDestroy& d : timedDestroys_) {
        // With game time stopped no timed destroy comes nearer, and the division below would be by
        // zero.
        if (clock_.timeScale <= 0.0f) break;
        // Turns game seconds into real ones: 2 s left at a time scale of 0.5 is 4 s of waiting. An
        // overdue entry counts as zero.
        soonest = std::min(soonest, std::max(0.0, (d.due - clock_.time) / clock_.timeScale));
    }
    for (const ServiceEntry& s : services_)
        soonest = std::min(soonest, s.service->SecondsUntilWork());
    return soonest;
}

void Runtime::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) Frame(dt);
}

// --- Shorthands

Object& CreateObject(std::string name) {
    // During a frame, these shorthands act on the runtime whose frame is running.
    return Runtime::Current().CreateObject(std::move(name));
}
Object* Instantiate(const Prefab& prefab) {
    return Runtime::Current().Instantiate(prefab);
}
Object* Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                    Transform* parent) {
    return Runtime::Current().Instantiate(prefab, position, rotation, parent);
}
Object* Instantiate(const Prefab& prefab, Transform* parent, bool worldPositionStays) {
    return Runtime::Current().Instantiate(prefab, parent, worldPositionStays);
}
void Destroy(Object* object) {
    Runtime::Current().Destroy(object);
}
void Destroy(Object* object, float seconds) {
    Runtime::Current().Destroy(object, seconds);
}
void Destroy(Component* component) {
    Runtime::Current().Destroy(component);
}
void DestroyImmediate(Object* object) {
    Runtime::Current().DestroyImmediate(object);
}
void DestroyImmediate(Component* component) {
    Runtime::Current().DestroyImmediate(component);
}
void DontDestroyOnLoad(Object* object) {
    Runtime::Current().DontDestroyOnLoad(object);
}

}  // namespace engine
