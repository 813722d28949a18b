#pragma once
// Multi-frame routines as C++20 coroutines, owned by a component and resumed by the runtime.
//
//   engine::Routine Blink(Sprite& s) {
//       co_await engine::WaitForSeconds{0.5f};
//       co_await engine::NextFrame{};
//       co_await OtherRoutine();          // runs nested; resumes in the frame it ends
//   }
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

struct Clock;
struct LifeToken;
class Component;
class RoutineScheduler;
struct RoutineState;

class Routine {
  public:
    struct promise_type {
        RoutineState* state = nullptr;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    ~Routine();
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;

    bool Valid() const { return static_cast<bool>(handle_); }
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

  private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

enum class RoutineWait { None, NextFrame, Seconds, RealSeconds, EndOfFrame, Until, Inner };

struct RoutineState {
    Routine::Handle handle;
    RoutineScheduler* scheduler = nullptr;
    Component* owner = nullptr;
    std::shared_ptr<LifeToken> ownerLife;
    RoutineWait wait = RoutineWait::None;
    uint64_t waitFrame = 0;
    double due = 0.0;
    std::function<bool()> until;
    std::shared_ptr<RoutineState> inner;
    bool done = false;
    bool stopped = false;
    bool running = false;
};

// A handle to a started routine: it can be stopped, awaited and asked whether it still runs.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> state) : state_(std::move(state)) {}
    bool IsRunning() const { return state_ && !state_->done && !state_->stopped; }
    explicit operator bool() const { return static_cast<bool>(state_); }
    const std::shared_ptr<RoutineState>& State() const { return state_; }
    bool operator==(const RoutineHandle& o) const { return state_ == o.state_; }

  private:
    std::shared_ptr<RoutineState> state_;
};

// Awaitables. Every wait ends in a later frame than the one it began in, except EndOfFrame,
// which ends after this frame's drawing.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Scaled game seconds.
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Real seconds, unaffected by the time scale.
struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Checked once a frame from the next frame on.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitWhile {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// co_await on a started routine's handle waits for it to end.
struct RoutineHandleAwaiter {
    RoutineHandle target;
    bool await_ready() const noexcept { return !target.IsRunning(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
inline RoutineHandleAwaiter operator co_await(RoutineHandle handle) {
    return {std::move(handle)};
}

// co_await on a fresh routine starts it nested under the awaiting one, with the same owner.
struct NestedRoutineAwaiter {
    Routine routine;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
inline NestedRoutineAwaiter operator co_await(Routine&& routine) {
    return {std::move(routine)};
}

class RoutineScheduler {
  public:
    explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Routine routine, Component* owner, std::shared_ptr<LifeToken> ownerLife);
    // Stops the routine and whatever it awaits; stopping never runs more of its body.
    void Stop(const std::shared_ptr<RoutineState>& state);
    void StopOwnedBy(const Component* owner);
    void StopAll();

    void ResumeFrame();
    void ResumeEndOfFrame();
    size_t RunningCount() const;
    // Real seconds until some routine may resume: zero when one waits for a frame, an end of
    // frame or a condition; infinity when none waits at all.
    double SecondsUntilDue() const;
    const Clock& GetClock() const { return clock_; }

  private:
    bool IsReady(const RoutineState& s) const;
    void Resume(const std::shared_ptr<RoutineState>& state);
    void Finish(const std::shared_ptr<RoutineState>& state);
    void Compact();

    const Clock& clock_;
    std::vector<std::shared_ptr<RoutineState>> routines_;
    bool endOfFramePass_ = false;
};

}  // namespace engine
