#include "engine/platform/EventPump.h"

#include <SDL.h>

#include <deque>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "engine/platform/Events.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"

namespace engine::EventPump {
namespace {

std::deque<SDL_Event>& Posted() {
    static std::deque<SDL_Event> posted;
    return posted;
}

// The interface lays out for the screen as it is, whichever way its size changed (an event, a
// request carried out at once, the window read again).
void FollowScreen(Runtime& runtime) {
    auto* ui = runtime.FindService<UiSystem>();
    if (ui == nullptr) return;
    glm::vec2 size(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
    if (ui->ScreenSize() != size) ui->SetScreenSize(size);
}

}  // namespace

void Pump(Runtime& runtime) {
    if (SDL_WasInit(SDL_INIT_EVENTS) != 0) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) Deliver(runtime, event);
    }
    if (!Posted().empty()) {
        // Delivering may post more (a handler asking for a change); those wait for the next
        // pump.
        std::deque<SDL_Event> posted;
        posted.swap(Posted());
        for (const SDL_Event& event : posted) Deliver(runtime, event);
    }
    FollowScreen(runtime);
}

void Post(const SDL_Event& event) {
    Posted().push_back(event);
}

void PostSizeChanged(int width, int height) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    event.window.data1 = width;
    event.window.data2 = height;
    Post(event);
}

void DiscardPosted() {
    Posted().clear();
}

void Deliver(Runtime& runtime, const SDL_Event& event) {
    if (event.type == SDL_QUIT) runtime.RequestQuit();
    if (Screen::HandleEvent(event)) {
        if (auto* renderer = runtime.FindService<RenderSystem>()) renderer->Invalidate();
    }
    FollowScreen(runtime);
    if (auto* input = runtime.FindService<InputSystem>()) {
        FeedSdlEvent(*input, event, {Screen::Width(), Screen::Height()});
    }
    PlatformEvents::Dispatch(event);
}

}  // namespace engine::EventPump
