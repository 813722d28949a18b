/*
 * Translates one SDL event at a time into calls on the input service. Keys, mouse buttons and pad
 * buttons become named control paths fed with a down or up flag, while mouse and finger positions
 * become pixels with y up and go in as pointer calls. The left mouse button takes both routes. The
 * helpers are pure lookups and conversions, and nothing is remembered here between events.
 */
#include "engine/input/SdlInput.h"

#include <SDL.h>

#include <limits>
#include <string>

#include "engine/input/Input.h"

namespace engine {
namespace {

// Returns an empty string for a key with no path, which the caller reports as not input. SDL's
// keycodes for letters and digits are their character codes, so the cast alone gives the name:
// SDLK_a becomes "<Keyboard>/a".
std::string KeyPath(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return std::string("<Keyboard>/") + static_cast<char>(key);
    if (key >= SDLK_0 && key <= SDLK_9) return std::string("<Keyboard>/") + static_cast<char>(key);
    // The twelve keycodes are consecutive, so the distance from F1 gives the number: SDLK_F5 is 4
    // past SDLK_F1, plus 1 makes "f5".
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return "<Keyboard>/f" + std::to_string(key - SDLK_F1 + 1);
    }
    switch (key) {
        case SDLK_ESCAPE:
            return "<Keyboard>/escape";
        // The phone's back key.
        case SDLK_AC_BACK:
            return "<Keyboard>/back";
        case SDLK_RETURN:
            return "<Keyboard>/enter";
        // Has its own path, so the input service can tell it from the main Enter key.
        case SDLK_KP_ENTER:
            return "<Keyboard>/numpadEnter";
        case SDLK_SPACE:
            return "<Keyboard>/space";
        case SDLK_TAB:
            return "<Keyboard>/tab";
        case SDLK_BACKSPACE:
            return "<Keyboard>/backspace";
        case SDLK_DELETE:
            return "<Keyboard>/delete";
        case SDLK_UP:
            return "<Keyboard>/upArrow";
        case SDLK_DOWN:
            return "<Keyboard>/downArrow";
        case SDLK_LEFT:
            return "<Keyboard>/leftArrow";
        case SDLK_RIGHT:
            return "<Keyboard>/rightArrow";
        case SDLK_LSHIFT:
            return "<Keyboard>/leftShift";
        case SDLK_RSHIFT:
            return "<Keyboard>/rightShift";
        case SDLK_LCTRL:
            return "<Keyboard>/leftCtrl";
        case SDLK_RCTRL:
            return "<Keyboard>/rightCtrl";
        case SDLK_LALT:
            return "<Keyboard>/leftAlt";
        case SDLK_RALT:
            return "<Keyboard>/rightAlt";
        default:
            return {};
    }
}

// Buttons by position, as SDL's controller layout names them.
std::string GamepadPath(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return "<Gamepad>/buttonSouth";
        case SDL_CONTROLLER_BUTTON_B:
            return "<Gamepad>/buttonEast";
        case SDL_CONTROLLER_BUTTON_X:
            return "<Gamepad>/buttonWest";
        case SDL_CONTROLLER_BUTTON_Y:
            return "<Gamepad>/buttonNorth";
        case SDL_CONTROLLER_BUTTON_BACK:
            return "<Gamepad>/select";
        case SDL_CONTROLLER_BUTTON_START:
            return "<Gamepad>/start";
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return "<Gamepad>/leftStickPress";
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return "<Gamepad>/rightStickPress";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return "<Gamepad>/leftShoulder";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return "<Gamepad>/rightShoulder";
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return "<Gamepad>/dpad/up";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return "<Gamepad>/dpad/down";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return "<Gamepad>/dpad/left";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return "<Gamepad>/dpad/right";
        // Buttons without a path, such as the guide button, come back empty and the event is
        // reported as not input.
        default:
            return {};
    }
}

// Null marks a button without a path, such as a side button. The caller then feeds no control but
// still counts the event as input.
const char* MouseButtonPath(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return "<Mouse>/leftButton";
        case SDL_BUTTON_RIGHT:
            return "<Mouse>/rightButton";
        case SDL_BUTTON_MIDDLE:
            return "<Mouse>/middleButton";
        default:
            return nullptr;
    }
}

// Pixel rows run from 0 to height - 1, hence the extra 1: in a window 960 high, SDL's y of 0
// becomes 959 and 959 becomes 0.
glm::vec2 MousePixel(int x, int y, glm::ivec2 windowSize) {
    return {static_cast<float>(x), static_cast<float>(windowSize.y - 1 - y)};
}

// A finger position is a fraction of the window, not a row index, so nothing is subtracted: in a
// 540x960 window (0.5, 0.25) becomes (270, 720).
glm::vec2 FingerPixel(float x, float y, glm::ivec2 windowSize) {
    return {x * static_cast<float>(windowSize.x), (1.0f - y) * static_cast<float>(windowSize.y)};
}

}  // namespace

bool FeedSdlEvent(InputSystem& input, const SDL_Event& event, glm::ivec2 windowSize) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL gives this id to mouse events it makes from touches. The finger events below
            // already carry the same press.
            if (event.button.which == SDL_TOUCH_MOUSEID) return false;
            bool down = event.type == SDL_MOUSEBUTTONDOWN;
            if (const char* path = MouseButtonPath(event.button.button)) {
                input.FeedControl(path, down);
            }
            // Only the left button acts as a pointer; right and middle are heard as controls
            // alone.
            if (event.button.button == SDL_BUTTON_LEFT) {
                glm::vec2 p = MousePixel(event.button.x, event.button.y, windowSize);
                if (down) {
                    input.FeedPointerDown(p);
                } else {
                    input.FeedPointerUp(p);
                }
            }
            return true;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
            input.FeedPointerMove(MousePixel(event.motion.x, event.motion.y, windowSize));
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            glm::vec2 p = FingerPixel(event.tfinger.x, event.tfinger.y, windowSize);
            // The mouse owns one id; a finger that happens to carry it is moved aside.
            int64_t id = static_cast<int64_t>(event.tfinger.fingerId);
            // Done before the branch on the event type, so that down, motion and up of one finger
            // all carry the same id.
            if (id == kMousePointerId) id = std::numeric_limits<int64_t>::min();
            if (event.type == SDL_FINGERDOWN) {
                input.FeedPointerDown(p, id);
            } else if (event.type == SDL_FINGERUP) {
                input.FeedPointerUp(p, id);
            } else {
                input.FeedPointerMove(p, id);
            }
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key sends further down events. They are input, hence true, but feeding them
            // would turn one press into many.
            if (event.key.repeat != 0) return true;
            std::string path = KeyPath(event.key.keysym.sym);
            if (path.empty()) return false;
            input.FeedControl(path, event.type == SDL_KEYDOWN);
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            std::string path = GamepadPath(event.cbutton.button);
            if (path.empty()) return false;
            input.FeedControl(path, event.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        }
        // Window, quit and other events are left to the caller, which sees the whole event anyway.
        default:
            return false;
    }
}

}  // namespace engine
