#include "engine/platform/Events.h"

#include <algorithm>
#include <vector>

namespace engine::PlatformEvents {
namespace {

struct Entry {
    int id;
    Handler handler;
};

struct Registry {
    std::vector<Entry> entries;
    int nextId = 1;
};

Registry& Get() {
    static Registry registry;
    return registry;
}

}  // namespace

int AddHandler(Handler handler) {
    Registry& r = Get();
    int id = r.nextId++;
    r.entries.push_back({id, std::move(handler)});
    return id;
}

void RemoveHandler(int id) {
    std::erase_if(Get().entries, [id](const Entry& e) { return e.id == id; });
}

void Dispatch(const SDL_Event& event) {
    // A handler may add or remove handlers; serve the ones present when the event came.
    std::vector<Entry> entries = Get().entries;
    for (const Entry& e : entries) e.handler(event);
}

}  // namespace engine::PlatformEvents
