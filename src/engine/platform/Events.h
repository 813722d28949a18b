#pragma once
// The platform's event pump hands every SDL event to the handlers registered here (input reads
// pointers, touches and keys this way), before the frame that follows them.
#include <functional>

union SDL_Event;

namespace engine::PlatformEvents {

using Handler = std::function<void(const SDL_Event& event)>;

// Returns an id for RemoveHandler.
int AddHandler(Handler handler);
void RemoveHandler(int id);
void Dispatch(const SDL_Event& event);

}  // namespace engine::PlatformEvents
