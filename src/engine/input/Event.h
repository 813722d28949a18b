#pragma once
// A list of listeners called in the order they were added. Invoking works on a copy, so a listener
// that adds or removes listeners changes only later invocations.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <typename... Args>
class Event {
  public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = uint64_t;

    ListenerId AddListener(Listener listener) { return AddListener(std::move(listener), nullptr); }
    // A listener on behalf of an owner, which RemoveListenersOf takes off again.
    ListenerId AddListener(Listener listener, const void* owner) {
        listeners_.push_back({nextId_, std::move(listener), owner});
        return nextId_++;
    }
    void RemoveListener(ListenerId id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveListenersOf(const void* owner) {
        if (owner == nullptr) return;
        std::erase_if(listeners_, [owner](const Entry& e) { return e.owner == owner; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t ListenerCount() const { return listeners_.size(); }

    void Invoke(Args... args) const {
        std::vector<Entry> copy = listeners_;
        for (const Entry& e : copy) e.listener(args...);
    }

  private:
    struct Entry {
        ListenerId id;
        Listener listener;
        const void* owner = nullptr;
    };
    std::vector<Entry> listeners_;
    ListenerId nextId_ = 1;
};

}  // namespace engine
