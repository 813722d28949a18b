/*
 * Holds the input state of a frame and hands changes on to listeners and actions. The Feed calls
 * only append to one queue; Input() resets the per-frame flags, drains that queue in order, then
 * works out the pointer's movement and ticks the actions. A pointer event updates the touch list,
 * then the shared pointer, then reaches the raw listeners. A control event updates the pressed
 * lists, then reaches the enabled actions bound to its path. The functions at the end forward to
 * the current runtime's service.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cctype>

#include "engine/input/InputActions.h"
#include "engine/input/PointerEvents.h"

namespace engine {

InputSystem::InputSystem(Runtime& runtime) : RuntimeService(runtime) {}

// Compares byte by byte without case; action names and ids are matched with it too. The size check
// comes first because std::equal reads as many characters from b as a has. The cast to unsigned
// char is needed because tolower is undefined for negative char values.
bool InputSystem::PathsEqual(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

void InputSystem::FeedPointerDown(glm::vec2 screen, int64_t pointerId) {
    queue_.push_back({true, {RawPointerEvent::Kind::Down, pointerId, screen}, {}, false});
}

void InputSystem::FeedPointerMove(glm::vec2 screen, int64_t pointerId) {
    queue_.push_back({true, {RawPointerEvent::Kind::Move, pointerId, screen}, {}, false});
}

void InputSystem::FeedPointerUp(glm::vec2 screen, int64_t pointerId) {
    queue_.push_back({true, {RawPointerEvent::Kind::Up, pointerId, screen}, {}, false});
}

void InputSystem::FeedControl(std::string_view path, bool pressed) {
    queue_.push_back({false, {}, std::string(path), pressed});
}

glm::vec2 InputSystem::TouchPosition(int index) const {
    if (index < 0 || index >= TouchCount()) return glm::vec2(0.0f);
    return touches_[static_cast<size_t>(index)].position;
}

int64_t InputSystem::TouchId(int index) const {
    // An index out of range gives the mouse's id, which no finger uses.
    if (index < 0 || index >= TouchCount()) return kMousePointerId;
    return touches_[static_cast<size_t>(index)].id;
}

bool InputSystem::IsControlPressed(std::string_view path) const {
    return std::any_of(pressedControls_.begin(), pressedControls_.end(),
                       [&](const std::string& p) { return PathsEqual(p, path); });
}

bool InputSystem::WasControlPressedThisFrame(std::string_view path) const {
    return std::any_of(pressedThisFrame_.begin(), pressedThisFrame_.end(),
                       [&](const std::string& p) { return PathsEqual(p, path); });
}

int InputSystem::AddPointerListener(PointerListener listener) {
    pointerListeners_.emplace_back(nextListenerId_, std::move(listener));
    return nextListenerId_++;
}

void InputSystem::RemovePointerListener(int id) {
    std::erase_if(pointerListeners_, [id](const auto& l) { return l.first == id; });
}

void InputSystem::RegisterAction(const std::shared_ptr<InputAction>& action) {
    // Taking the action out first keeps it listed once however often it registers, so it hears a
    // control once per event.
    UnregisterAction(action.get());
    actions_.push_back(action);
}

void InputSystem::UnregisterAction(const InputAction* action) {
    std::erase_if(actions_, [action](const std::weak_ptr<InputAction>& w) {
        auto a = w.lock();
        // Entries whose action has been destroyed go as well, so the list is tidied on every
        // register and unregister.
        return !a || a.get() == action;
    });
}

void InputSystem::Input() {
    // Pointer input is routed to objects in every runtime that has input, so the router joins
    // before the first event is applied.
    runtime_.Service<PointerEvents>();
    // Only the edge flags start afresh; isPressed carries over from frame to frame.
    pointer_.wasPressedThisFrame = false;
    pointer_.wasReleasedThisFrame = false;
    frameStartPosition_ = pointer_.position;
    pressedThisFrame_.clear();
    // Listeners may feed more input; that waits for the next frame.
    std::vector<Queued> events;
    events.swap(queue_);
    for (const Queued& q : events) {
        if (q.isPointer) {
            ApplyPointer(q.pointer);
        } else {
            ApplyControl(q.control, q.pressed);
        }
    }
    // The net movement over the frame's events: from x 10 to 50 and back to 30 gives 20, not 60.
    pointer_.delta = pointer_.position - frameStartPosition_;
    // Interactions that wait (holds) look at the time once a frame.
    double now = runtime_.GetClock().unscaledTime;
    // Strong references taken up front keep the actions alive and the loop valid while callbacks
    // register, unregister or release actions.
    std::vector<std::shared_ptr<InputAction>> live;
    for (const auto& w : actions_) {
        if (auto a = w.lock()) live.push_back(std::move(a));
    }
    for (const auto& a : live) {
        if (a->Enabled()) a->Tick(now);
    }
}

void InputSystem::ApplyPointer(const RawPointerEvent& e) {
    bool isTouch = e.pointerId != kMousePointerId;
    auto touch = std::find_if(touches_.begin(), touches_.end(),
                              [&](const Touch& t) { return t.id == e.pointerId; });
    if (isTouch) {
        // A second Down for a known finger falls through to the last branch and just moves it. A
        // Move or Up for an unknown finger changes no touch.
        if (e.kind == RawPointerEvent::Kind::Down && touch == touches_.end()) {
            touches_.push_back({e.pointerId, e.position});
        } else if (e.kind == RawPointerEvent::Kind::Up && touch != touches_.end()) {
            touches_.erase(touch);
        } else if (touch != touches_.end()) {
            touch->position = e.position;
        }
    }
    // The shared pointer follows the mouse, or the first finger down while it stays down.
    bool drives = !isTouch ? !primaryIsTouch_ || !pointer_.isPressed
                           : (primaryIsTouch_ && primaryTouch_ == e.pointerId) ||
                                 (e.kind == RawPointerEvent::Kind::Down && !pointer_.isPressed);
    // With fingers 3 and 5 down in that order, only 3 drives. When 3 lifts, 5 does not take over;
    // the pointer waits for a new Down or for the mouse, which is ignored while a finger holds the
    // pointer.
    if (drives) {
        if (e.kind == RawPointerEvent::Kind::Down) {
            primaryIsTouch_ = isTouch;
            primaryTouch_ = e.pointerId;
            // A press and release within one frame leave both edge flags set and isPressed false,
            // so a quick tap is still seen.
            if (!pointer_.isPressed) pointer_.wasPressedThisFrame = true;
            pointer_.isPressed = true;
        } else if (e.kind == RawPointerEvent::Kind::Up) {
            if (pointer_.isPressed) pointer_.wasReleasedThisFrame = true;
            pointer_.isPressed = false;
        }
        pointer_.present = true;
        pointer_.position = e.position;
    }
    // A copy, so a listener may add or remove listeners while it runs; such changes count from the
    // next event.
    auto listeners = pointerListeners_;
    for (auto& l : listeners) l.second(e);
}

void InputSystem::ApplyControl(const std::string& path, bool pressed) {
    if (pressed) {
        // A repeated press, as from key repeat, is not a new press for the frame. It is still
        // passed to the actions below, which do their own check.
        if (!IsControlPressed(path)) {
            pressedControls_.push_back(path);
            pressedThisFrame_.push_back(path);
        }
    } else {
        std::erase_if(pressedControls_, [&](const std::string& p) { return PathsEqual(p, path); });
    }
    std::vector<std::shared_ptr<InputAction>> live;
    for (const auto& w : actions_) {
        if (auto a = w.lock()) live.push_back(std::move(a));
    }
    for (const auto& a : live) {
        if (a->Enabled() && a->HasBinding(path)) {
            a->OnControl(path, pressed, runtime_.GetClock().unscaledTime);
        }
    }
}

namespace Input {
// Looked up on every call, so the shorthands follow whichever runtime is current.
InputSystem& System() {
    return Runtime::Current().Service<InputSystem>();
}
void FeedPointerDown(glm::vec2 screen, int64_t pointerId) {
    System().FeedPointerDown(screen, pointerId);
}
void FeedPointerMove(glm::vec2 screen, int64_t pointerId) {
    System().FeedPointerMove(screen, pointerId);
}
void FeedPointerUp(glm::vec2 screen, int64_t pointerId) {
    System().FeedPointerUp(screen, pointerId);
}
void FeedControl(std::string_view path, bool pressed) {
    System().FeedControl(path, pressed);
}
const PointerState& Pointer() {
    return System().Pointer();
}
int TouchCount() {
    return System().TouchCount();
}
glm::vec2 TouchPosition(int index) {
    return System().TouchPosition(index);
}
}  // namespace Input

}  // namespace engine
