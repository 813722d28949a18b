/*
 * Runs coroutines cooperatively on one list of shared RoutineState records. Start takes the
 * coroutine handle out of its Routine and runs the body to its first wait; there the awaiter's
 * await_suspend writes into the state what the body waits for. ResumeFrame and ResumeEndOfFrame
 * later walk the list and resume what is ready, and Finish wakes those awaiting an ended routine
 * at once. A coroutine frame may be destroyed only while suspended, so Stop leaves a running one
 * to Resume.
 */
#include "engine/routine/Routine.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"

namespace engine {

// The exception goes no further than the log: the coroutine then reaches its final suspend point,
// so Resume finishes it like a normal return and its waiters carry on.
void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrows the exception in flight, so that the handlers below can sort it by type.
        throw;
    } catch (const std::exception& e) {
        Log::Error("Routine ended by an exception: {0}", e.what());
    } catch (...) {
        Log::Error("Routine ended by an unknown exception");
    }
}

// The frame held so far is destroyed first, and the source is emptied so that just one Routine
// destroys the new one.
Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

// Destroys the frame of a routine that was never started; Start empties the handle through
// Release.
Routine::~Routine() {
    if (handle_) handle_.destroy();
}

namespace {
// The promise's pointer is set by Start before the first resume, and the initial suspend keeps the
// body from awaiting anything earlier.
RoutineState& StateOf(Routine::Handle h) {
    return *h.promise().state;
}

// A wait starts in the frame the routine suspends in; the scheduler reads that frame so that it
// never resumes the routine in the same frame.
RoutineState& WaitFrom(Routine::Handle h, RoutineWait wait) {
    RoutineState& s = StateOf(h);
    s.wait = wait;
    s.waitFrame = s.scheduler->GetClock().frame;
    return s;
}
}  // namespace

void NextFrame::await_suspend(Routine::Handle h) const {
    WaitFrom(h, RoutineWait::NextFrame);
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    RoutineState& s = WaitFrom(h, RoutineWait::Seconds);
    // Counted on the scaled clock: at time 10.0 a wait of 0.5 is due at 10.5, however long that
    // takes in real time.
    s.due = s.scheduler->GetClock().time + static_cast<double>(seconds);
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    RoutineState& s = WaitFrom(h, RoutineWait::RealSeconds);
    s.due = s.scheduler->GetClock().Realtime() + static_cast<double>(seconds);
}

void EndOfFrame::await_suspend(Routine::Handle h) const {
    WaitFrom(h, RoutineWait::EndOfFrame);
}

void WaitUntil::await_suspend(Routine::Handle h) const {
    WaitFrom(h, RoutineWait::Until).until = condition;
}

void WaitWhile::await_suspend(Routine::Handle h) const {
    // The stored lambda owns a copy of the condition, so it doesn't reach back into the awaiter.
    auto cond = condition;
    WaitFrom(h, RoutineWait::Until).until = [cond] { return !cond(); };
}

// Sets no waitFrame, since a wait on another routine may end in the frame it began in.
void RoutineHandleAwaiter::await_suspend(Routine::Handle h) const {
    RoutineState& s = StateOf(h);
    s.wait = RoutineWait::Inner;
    s.inner = target.State();
}

// Start runs the inner routine to its first wait before this returns. Meanwhile the outer one is
// marked running with no wait, so Finish doesn't resume it; returning false lets it go on without
// suspending.
bool NestedRoutineAwaiter::await_suspend(Routine::Handle h) {
    RoutineState& s = StateOf(h);
    RoutineHandle inner = s.scheduler->Start(std::move(routine), s.owner, s.ownerLife);
    if (!inner.IsRunning()) return false;  // ended inside its first run: carry straight on
    s.wait = RoutineWait::Inner;
    s.inner = inner.State();
    return true;
}

RoutineScheduler::~RoutineScheduler() {
    StopAll();
}

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner,
                                      std::shared_ptr<LifeToken> ownerLife) {
    if (!routine.Valid()) return {};
    auto state = std::make_shared<RoutineState>();
    state->handle = routine.Release();
    // Must precede Resume: the first await in the body reads this pointer.
    state->handle.promise().state = state.get();
    state->scheduler = this;
    state->owner = owner;
    state->ownerLife = std::move(ownerLife);
    // Listed before its first run, so that a StopAll or StopOwnedBy called from the body finds it.
    routines_.push_back(state);
    // With no living owner this stops the routine before its body starts, and the handle returned
    // isn't running.
    Resume(state);
    return RoutineHandle(state);
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineState>& state) {
    if (!state || state->done || state->stopped) return;
    // Set before anything else, so that a Stop that comes back to this state returns at once.
    state->stopped = true;
    if (state->inner) Stop(state->inner);
    state->inner.reset();
    state->until = nullptr;
    // A body that stops itself is still executing in this frame; Resume destroys it once it has
    // suspended.
    if (!state->running && state->handle) {
        state->handle.destroy();
        state->handle = {};
    }
}

void RoutineScheduler::StopOwnedBy(const Component* owner) {
    for (size_t i = 0; i < routines_.size(); ++i) {
        // Destroying a frame runs destructors, which may start routines and reallocate the list;
        // hence the index and the copied pointer.
        std::shared_ptr<RoutineState> s = routines_[i];
        if (s->owner == owner) Stop(s);
    }
}

void RoutineScheduler::StopAll() {
    for (size_t i = 0; i < routines_.size(); ++i) {
        std::shared_ptr<RoutineState> s = routines_[i];
        Stop(s);
    }
    routines_.clear();
}

bool RoutineScheduler::IsReady(const RoutineState& s) const {
    switch (s.wait) {
        case RoutineWait::None:
            return false;
        case RoutineWait::NextFrame:
            return clock_.frame > s.waitFrame;
        case RoutineWait::Seconds:
            // The frame test holds even a zero-second wait until the next frame; the tolerance
            // lets a time just short of due count as reached.
            return clock_.frame > s.waitFrame && clock_.time + Clock::kWaitTolerance >= s.due;
        case RoutineWait::RealSeconds:
            return clock_.frame > s.waitFrame && clock_.Realtime() + Clock::kWaitTolerance >= s.due;
        case RoutineWait::EndOfFrame:
            return endOfFramePass_;
        case RoutineWait::Until:
            return clock_.frame > s.waitFrame && s.until && s.until();
        case RoutineWait::Inner:
            // Finish announces only routines that ended by themselves; waiters on a stopped one
            // get going through this test in ResumeFrame.
            return !s.inner || s.inner->done || s.inner->stopped;
    }
    return false;
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& state) {
    if (state->done || state->stopped || !state->handle) return;
    if (!state->ownerLife || !state->ownerLife->alive) {
        Stop(state);
        return;
    }
    // The old wait is cleared before the body runs, because its next await fills in the same
    // fields.
    state->wait = RoutineWait::None;
    state->inner.reset();
    state->until = nullptr;
    state->running = true;
    state->handle.resume();
    state->running = false;
    if (state->stopped) {
        // Stopped from inside its own body: the frame could only go once it had suspended.
        if (state->handle) {
            state->handle.destroy();
            state->handle = {};
        }
        return;
    }
    // The final suspend keeps the ended frame in existence, so done() can be asked and Finish can
    // destroy it.
    if (state->handle.done()) Finish(state);
}

// Works up a chain: if A awaits B and B awaits C, the end of C resumes B, and if B ends too, A
// resumes within the same call.
void RoutineScheduler::Finish(const std::shared_ptr<RoutineState>& state) {
    // Marked done before the frame goes, so that a Stop during its destruction does nothing.
    state->done = true;
    state->handle.destroy();
    state->handle = {};
    // Whoever awaits this routine carries on in the same frame.
    for (size_t i = 0; i < routines_.size(); ++i) {
        std::shared_ptr<RoutineState> waiter = routines_[i];
        if (waiter->wait == RoutineWait::Inner && waiter->inner == state && !waiter->running) {
            Resume(waiter);
        }
    }
}

void RoutineScheduler::ResumeFrame() {
    // Routines started during this pass have already run to their first wait.
    size_t count = routines_.size();
    // The second bound matters when a body calls StopAll, which empties the list in mid-pass.
    for (size_t i = 0; i < count && i < routines_.size(); ++i) {
        std::shared_ptr<RoutineState> s = routines_[i];
        if (s->done || s->stopped || s->running) continue;
        // Checked before readiness, so a long wait doesn't keep a dead owner's routine until it is
        // due.
        if (!s->ownerLife || !s->ownerLife->alive) {
            Stop(s);
            continue;
        }
        if (s->wait != RoutineWait::EndOfFrame && IsReady(*s)) Resume(s);
    }
    // Entries are erased only after the loop, as erasing earlier would shift the indexes.
    Compact();
}

void RoutineScheduler::ResumeEndOfFrame() {
    endOfFramePass_ = true;
    size_t count = routines_.size();
    // Each index is visited once, so a routine that awaits EndOfFrame again on its visit waits for
    // the next pass.
    for (size_t i = 0; i < count && i < routines_.size(); ++i) {
        std::shared_ptr<RoutineState> s = routines_[i];
        if (s->done || s->stopped || s->running) continue;
        if (s->wait == RoutineWait::EndOfFrame) Resume(s);
    }
    endOfFramePass_ = false;
    Compact();
}

double RoutineScheduler::SecondsUntilDue() const {
    double soonest = std::numeric_limits<double>::infinity();
    for (const auto& s : routines_) {
        if (s->done || s->stopped) continue;
        switch (s->wait) {
            case RoutineWait::None:
            case RoutineWait::Inner:
                // An awaited routine answers for itself.
                break;
            case RoutineWait::NextFrame:
            case RoutineWait::EndOfFrame:
            case RoutineWait::Until:
                return 0.0;
            case RoutineWait::Seconds:
                // A wait begun in this frame needs a later frame whatever its due time, so the
                // next frame is wanted at once.
                if (s->waitFrame >= clock_.frame) return 0.0;
                // Scaled time is turned into real time: 1.0 left at scale 0.5 gives 2.0 seconds.
                // At scale 0 the wait can't come due, so it adds nothing.
                if (clock_.timeScale > 0.0f) {
                    soonest =
                        std::min(soonest, std::max(0.0, (s->due - clock_.time) / clock_.timeScale));
                }
                break;
            case RoutineWait::RealSeconds:
                if (s->waitFrame >= clock_.frame) return 0.0;
                soonest = std::min(soonest, std::max(0.0, s->due - clock_.Realtime()));
                break;
        }
    }
    return soonest;
}

// Drops only the list's references; a RoutineHandle held elsewhere keeps its state and still
// reports that it has ended.
void RoutineScheduler::Compact() {
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const std::shared_ptr<RoutineState>& s) {
                                       return s->done || s->stopped;
                                   }),
                    routines_.end());
}

size_t RoutineScheduler::RunningCount() const {
    return static_cast<size_t>(std::count_if(
        routines_.begin(), routines_.end(),
        [](const std::shared_ptr<RoutineState>& s) { return !s->done && !s->stopped; }));
}

}  // namespace engine
