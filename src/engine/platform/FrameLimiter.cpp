/*
 * Turns a frame rate into a running deadline on the steady clock and puts the calling thread to
 * sleep until it.
 */
#include "engine/platform/FrameLimiter.h"

#include <thread>

namespace engine {

FrameLimiter::Clock::duration FrameLimiter::Period(int framesPerSecond) {
    if (framesPerSecond <= 0) framesPerSecond = kDefaultRate;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0) /
                                                       framesPerSecond);
}

FrameLimiter::Clock::time_point FrameLimiter::Next(Clock::time_point now, int framesPerSecond) {
    Clock::duration period = Period(framesPerSecond);
    if (!started_) {
        started_ = true;
        deadline_ = now + period;
    } else {
        deadline_ += period;
        // At 60 a period is about 16.7 ms. With the last deadline at 100 ms, a frame done at 130
        // keeps 116.7 and the sleep returns at once; one done at 140 is over a period late and
        // restarts from 140.
        if (deadline_ + period < now) deadline_ = now;
    }
    return deadline_;
}

void FrameLimiter::Wait(int framesPerSecond) {
    std::this_thread::sleep_until(Next(Clock::now(), framesPerSecond));
}

}  // namespace engine
