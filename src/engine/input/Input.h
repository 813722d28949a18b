#pragma once
// The input service. Platform code (or a test) feeds raw events with plain calls at any time;
// the service applies them in order during the input phase of the next frame, so everything that
// reads input sees one consistent state per frame. Mouse and fingers drive the same pointer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Runtime.h"

namespace engine {

class InputAction;

// The mouse's pointer id; fingers use their own (non-negative) ids.
constexpr int64_t kMousePointerId = -1;

// The one pointer game code reads: the mouse, or the first finger down on a touch screen.
struct PointerState {
    bool present = false;  // some device has reported a position
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};  // movement during the last frame
    bool isPressed = false;
    bool wasPressedThisFrame = false;
    bool wasReleasedThisFrame = false;
};

struct RawPointerEvent {
    enum class Kind { Down, Move, Up };
    Kind kind;
    int64_t pointerId;
    glm::vec2 position;
};

class InputSystem : public RuntimeService {
  public:
    explicit InputSystem(Runtime& runtime);

    // Screen positions in pixels, origin at the bottom left, y up.
    void FeedPointerDown(glm::vec2 screen, int64_t pointerId = kMousePointerId);
    void FeedPointerMove(glm::vec2 screen, int64_t pointerId = kMousePointerId);
    void FeedPointerUp(glm::vec2 screen, int64_t pointerId = kMousePointerId);
    // A button-like control by its path, e.g. "<Keyboard>/escape", "<Gamepad>/buttonEast".
    void FeedControl(std::string_view path, bool pressed);

    const PointerState& Pointer() const { return pointer_; }
    int TouchCount() const { return static_cast<int>(touches_.size()); }
    glm::vec2 TouchPosition(int index) const;
    int64_t TouchId(int index) const;
    bool IsControlPressed(std::string_view path) const;
    bool WasControlPressedThisFrame(std::string_view path) const;

    // Raw pointer events as they are applied, in order; the pointer-event router listens here.
    using PointerListener = std::function<void(const RawPointerEvent&)>;
    int AddPointerListener(PointerListener listener);
    void RemovePointerListener(int id);

    // Enabled actions hear the controls bound to them.
    void RegisterAction(const std::shared_ptr<InputAction>& action);
    void UnregisterAction(const InputAction* action);

    void Input() override;

    static bool PathsEqual(std::string_view a, std::string_view b);

  private:
    struct Queued {
        bool isPointer;
        RawPointerEvent pointer;
        std::string control;
        bool pressed;
    };
    struct Touch {
        int64_t id;
        glm::vec2 position;
    };

    void ApplyPointer(const RawPointerEvent& e);
    void ApplyControl(const std::string& path, bool pressed);

    std::vector<Queued> queue_;
    PointerState pointer_;
    glm::vec2 frameStartPosition_{0.0f};
    std::vector<Touch> touches_;
    int64_t primaryTouch_ = 0;
    bool primaryIsTouch_ = false;
    std::vector<std::string> pressedControls_;
    std::vector<std::string> pressedThisFrame_;
    std::vector<std::pair<int, PointerListener>> pointerListeners_;
    int nextListenerId_ = 1;
    std::vector<std::weak_ptr<InputAction>> actions_;
};

// Shorthands on the current runtime's input service.
namespace Input {
InputSystem& System();
void FeedPointerDown(glm::vec2 screen, int64_t pointerId = kMousePointerId);
void FeedPointerMove(glm::vec2 screen, int64_t pointerId = kMousePointerId);
void FeedPointerUp(glm::vec2 screen, int64_t pointerId = kMousePointerId);
void FeedControl(std::string_view path, bool pressed);
const PointerState& Pointer();
int TouchCount();
glm::vec2 TouchPosition(int index);
}  // namespace Input

}  // namespace engine
