#pragma once
// Every platform event reaches the game through here, in the order it came and before the frame
// that follows it: the screen's driver first (a window records the size it now has), then input
// (pointers, touches, keys), then the handlers registered with PlatformEvents; a quit request
// asks the application to stop. After a size change the interface lays out for the new size.
//
// The frame loop pumps the platform's own queue. Runs with no platform window (the headless
// driver, tests) post the events a window would send, and they are delivered at the next pump,
// as a real window's are.
union SDL_Event;

namespace engine {

class Runtime;

namespace EventPump {

// Delivers what the platform's queue holds (when the platform's events run), then what was
// posted, oldest first.
void Pump(Runtime& runtime);
void Post(const SDL_Event& event);
// The event a window sends when the size of what it draws into changed.
void PostSizeChanged(int width, int height);
// Forgets what was posted and not yet delivered.
void DiscardPosted();
void Deliver(Runtime& runtime, const SDL_Event& event);

}  // namespace EventPump

}  // namespace engine
