#pragma once
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"

class DestroyUtils {
  public:
    // Empties the list first, then destroys (at the end of the frame) the object of every live
    // entry: a component's object, or the object itself.
    template <typename T>
    static void DestroyAll(std::vector<engine::Ref<T>>* items) {
        if (items == nullptr || items->empty()) return;
        std::vector<engine::Ref<T>> copy;
        copy.swap(*items);
        for (const engine::Ref<T>& entry : copy) {
            T* live = entry.Get();
            if (live == nullptr) continue;
            engine::Object* object = nullptr;
            if constexpr (std::is_base_of_v<engine::Component, T>) {
                object = &live->GetObject();
            } else if constexpr (std::is_base_of_v<engine::Object, T>) {
                object = live;
            }
            if (object != nullptr && !object->IsDestroyed()) engine::Destroy(object);
        }
    }

    template <typename T>
    static void DestroyAll(std::vector<engine::Ref<T>>& items) {
        DestroyAll(&items);
    }
};
