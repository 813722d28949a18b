#pragma once
// Weak handles to objects and components. A Ref reads as null once its target is destroyed,
// which is the "null or destroyed" test game code makes before touching anything it observes.
#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

// Shared by a target and every Ref to it; the target clears it when it dies.
struct LifeToken {
    bool alive = true;
};

template <typename T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target) {
        if (target != nullptr) life_ = target->Life();
    }
    Ref(T& target) : Ref(&target) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.Get()) {
        if (ptr_ != nullptr) life_ = other.LifePtr();
    }

    T* Get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsNull() const { return Get() == nullptr; }
    void Reset() {
        ptr_ = nullptr;
        life_.reset();
    }
    // The address the handle was made from, even after the target died; for identity only.
    const void* Address() const { return ptr_; }
    const std::shared_ptr<LifeToken>& LifePtr() const { return life_; }

    template <typename U>
    bool operator==(const Ref<U>& other) const {
        return Get() == other.Get();
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* other) const { return Get() == other; }

  private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> life_;
};

// Casts a handle down (or across) to another component type; null when the target is not one.
template <typename To, typename From>
Ref<To> RefCast(const Ref<From>& from) {
    return Ref<To>(dynamic_cast<To*>(from.Get()));
}

}  // namespace engine
