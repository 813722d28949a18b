#pragma once
// Paces frames to a target rate by sleeping, never spinning. Deadlines advance by one period
// per frame, so the average rate holds when a frame runs a little late; after a long stall the
// pace starts afresh from now instead of racing to catch up.
#include <chrono>

namespace engine {

class FrameLimiter {
  public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kDefaultRate = 60;

    // When the next frame should start, given the time now (after this frame's work).
    // A rate of zero or less means the default rate.
    Clock::time_point Next(Clock::time_point now, int framesPerSecond);
    // Sleeps until the next frame's start.
    void Wait(int framesPerSecond);

    static Clock::duration Period(int framesPerSecond);

  private:
    Clock::time_point deadline_{};
    bool started_ = false;
};

}  // namespace engine
