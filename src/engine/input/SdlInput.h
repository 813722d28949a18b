#pragma once
// Turns the platform's SDL events into calls on the input service. Kept apart so that nothing
// else in the engine's input needs SDL.
#include <glm/glm.hpp>

union SDL_Event;

namespace engine {

class InputSystem;

// Feeds one event; returns whether it was input. windowSize is in pixels: SDL's y grows
// downward and finger positions are normalised, the input service wants pixels with y up.
// On a real touch screen SDL also sends mouse events made from the fingers; those are dropped,
// so a finger is never seen twice.
bool FeedSdlEvent(InputSystem& input, const SDL_Event& event, glm::ivec2 windowSize);

}  // namespace engine
