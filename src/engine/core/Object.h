#pragma once
// Scene objects and the components attached to them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/routine/Routine.h"

namespace engine {

class Object;
class Runtime;

class Component {
  public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Object& GetObject() const { return *object_; }
    Transform& GetTransform() const;
    const std::shared_ptr<LifeToken>& Life() const { return life_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const;
    bool IsDestroyed() const { return !life_->alive; }

    // Starts a routine owned by this component; its body runs to its first wait before this
    // returns. The routine dies with the component or when its object goes inactive.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    template <typename T>
    T* GetComponent() const;

  protected:
    // Creation, before the creating call returns (deferred to the first activation when the
    // object starts inactive).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // Once, before the first update.
    virtual void Start() {}
    // A component that keeps an empty default is not called for it again: a frame's pass over
    // the scene then skips it.
    virtual void Update() { hasUpdate_ = false; }
    virtual void LateUpdate() { hasLateUpdate_ = false; }
    virtual void OnDestroy() {}

  private:
    friend class Object;
    friend class Runtime;

    Object* object_ = nullptr;
    std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
    uint64_t serial_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableNotified_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyQueued_ = false;
    bool hasUpdate_ = true;
    bool hasLateUpdate_ = true;
};

// dynamic_cast for component searches. The library's cast compares type names along the class
// tree, which scene searches a frame pay many thousand times over; a component's dynamic type
// fixes the answer once and for all, so each searched-for type keeps it per dynamic type.
template <typename T>
T* ComponentCast(Component* c) {
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else {
        constexpr std::ptrdiff_t kNotOne = PTRDIFF_MIN;
        constexpr size_t kSlots = 64;
        struct Known {
            const std::type_info* type = nullptr;
            std::ptrdiff_t offset = 0;  // of the T within the component, or kNotOne
        };
        // Open addressing on the type's address; a full table falls back to the plain cast.
        thread_local std::array<Known, kSlots> known;
        const std::type_info* type = &typeid(*c);
        const size_t home = (reinterpret_cast<uintptr_t>(type) >> 4) % kSlots;
        for (size_t i = 0; i < kSlots; ++i) {
            Known& k = known[(home + i) % kSlots];
            if (k.type == type) {
                if (k.offset == kNotOne) return nullptr;
                return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + k.offset);
            }
            if (k.type != nullptr) continue;
            T* t = dynamic_cast<T*>(c);
            k = {type,
                 t != nullptr ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : kNotOne};
            return t;
        }
        return dynamic_cast<T*>(c);
    }
}

class Object {
  public:
    explicit Object(std::string objectName);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    const std::shared_ptr<LifeToken>& Life() const { return life_; }
    uint64_t Serial() const { return serial_; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);
    bool IsDestroyed() const { return !life_->alive; }
    bool CompareTag(std::string_view t) const { return tag == t; }

    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }

    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (c->IsDestroyed()) continue;
            if (auto* t = ComponentCast<T>(c.get())) return t;
        }
        return nullptr;
    }

    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (c->IsDestroyed()) continue;
            if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        }
        return out;
    }

    // Depth first, this object first, children in joining order.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) {
        std::vector<T*> all = GetComponentsInChildren<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }

    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
        std::vector<T*> out;
        CollectInChildren<T>(*this, includeInactive, out);
        return out;
    }

    template <typename T>
    T* GetComponentInParent() {
        for (Transform* t = &transform_; t != nullptr; t = t->Parent()) {
            if (T* c = t->GetObject().GetComponent<T>()) return c;
        }
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  private:
    friend class Runtime;
    friend class Transform;
    friend class Component;

    template <typename T>
    static void CollectInChildren(Object& o, bool includeInactive, std::vector<T*>& out) {
        if (!includeInactive && !o.ActiveInHierarchy()) return;
        for (T* c : o.GetComponents<T>()) out.push_back(c);
        for (Transform* child : o.transform_.Children()) {
            CollectInChildren<T>(child->GetObject(), includeInactive, out);
        }
    }

    // Activity and scene searches are asked many times a frame over the whole scene and change
    // seldom: a change of any object's activity, parent or life, and a component added or
    // destroyed, moves this counter on, and an answer kept under the counter's value holds while
    // it stands.
    static void HierarchyChanged() { ++hierarchyEpoch_; }
    static inline thread_local uint64_t hierarchyEpoch_ = 1;

    void Attach(std::unique_ptr<Component> component);
    // Brings every component in line with the hierarchy's activity after a change.
    void OnHierarchyActiveChanged(bool wasActive);
    void ApplyActivity(bool nowActive);

    Transform transform_;
    std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
    std::vector<std::unique_ptr<Component>> components_;
    Runtime* runtime_ = nullptr;
    uint64_t serial_ = 0;
    int scene_ = 0;
    bool activeSelf_ = true;
    bool destroyQueued_ = false;
    mutable bool activeInHierarchy_ = false;
    mutable uint64_t activeEpoch_ = 0;
};

template <typename T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}

}  // namespace engine
