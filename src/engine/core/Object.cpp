/*
 * Carries changes of enabled state and activity to components as callbacks. An object's activity
 * depends on its own flag and those of its ancestors, and the answer is cached until the shared
 * hierarchy epoch moves. A change of flag compares activity before and after, then walks the
 * components and the active-flagged children, while the runtime handles waking, starting and
 * routines.
 */
#include "engine/core/Object.h"

#include "engine/core/Runtime.h"
#include "engine/log/Log.h"

namespace engine {

// --- Component

Transform& Component::GetTransform() const {
    return object_->GetTransform();
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !IsDestroyed() && object_->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is stored even when no callback can run yet.
    if (IsDestroyed() || !object_->ActiveInHierarchy() || !awoken_) return;
    if (enabled && !enableNotified_) {
        // Set before the callback, so a component that disables itself inside OnEnable still gets
        // its matching OnDisable.
        enableNotified_ = true;
        OnEnable();
        object_->runtime_->QueueStart(*this);
    } else if (!enabled && enableNotified_) {
        enableNotified_ = false;
        OnDisable();
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (IsDestroyed() || !object_->ActiveInHierarchy()) {
        Log::Warning("Routine not started: object \"{0}\" is inactive", object_->name);
        return {};
    }
    return object_->runtime_->Routines().Start(std::move(routine), this, life_);
}

void Component::StopRoutine(const RoutineHandle& handle) {
    if (handle) object_->runtime_->Routines().Stop(handle.State());
}

void Component::StopAllRoutines() {
    object_->runtime_->Routines().StopOwnedBy(this);
}

// --- Object

Object::Object(std::string objectName) : name(std::move(objectName)), transform_(*this) {}

Object::~Object() {
    transform_.DetachFromParent();
    // Surviving children become roots instead of keeping a pointer to a dead parent.
    for (Transform* child : transform_.children_) child->parent_ = nullptr;
    HierarchyChanged();
}

bool Object::ActiveInHierarchy() const {
    if (activeEpoch_ == hierarchyEpoch_) return activeInHierarchy_;
    bool active = !IsDestroyed();
    for (const Transform* t = &transform_; t != nullptr && active; t = t->Parent()) {
        active = t->GetObject().activeSelf_;
    }
    activeInHierarchy_ = active;
    activeEpoch_ = hierarchyEpoch_;
    return active;
}

void Object::SetActive(bool active) {
    if (activeSelf_ == active || IsDestroyed()) return;
    // Must be read before the flag flips, or there would be no change to detect.
    bool wasActive = ActiveInHierarchy();
    activeSelf_ = active;
    HierarchyChanged();
    OnHierarchyActiveChanged(wasActive);
}

void Object::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.object_ = this;
    c.serial_ = runtime_->nextSerial_++;
    components_.push_back(std::move(component));
    HierarchyChanged();
    runtime_->QueueAwake(&c);
}

void Object::OnHierarchyActiveChanged(bool wasActive) {
    bool nowActive = ActiveInHierarchy();
    // Under an inactive parent, flipping the object's own flag changes nothing, so no callbacks
    // run.
    if (wasActive == nowActive) return;
    ApplyActivity(nowActive);
}

void Object::ApplyActivity(bool nowActive) {
    Ref<Object> self(this);
    // Callbacks may add components or destroy this object, so the size and self are checked again
    // on each pass, and indexing survives a reallocation of the vector.
    for (size_t i = 0; i < components_.size() && self; ++i) {
        Component& c = *components_[i];
        if (c.IsDestroyed()) continue;
        if (nowActive) {
            runtime_->ActivateComponent(c);
        } else {
            if (c.enableNotified_) {
                c.enableNotified_ = false;
                c.OnDisable();
            }
            // Deactivation stops routines even on a disabled component, whereas SetEnabled(false)
            // leaves them running.
            runtime_->Routines().StopOwnedBy(&c);
        }
    }
    if (!self) return;
    // Children whose own flag is off were inactive before and stay so.
    std::vector<Transform*> children = transform_.Children();
    // Walks a copy, since callbacks may change the child list.
    for (Transform* child : children) {
        Object& o = child->GetObject();
        if (o.activeSelf_ && !o.IsDestroyed()) o.ApplyActivity(nowActive);
    }
}

}  // namespace engine
