#pragma once
// What `--stats` prints: the moments start-up reaches each phase (window, context, first frame,
// content, fonts, sounds ready), in milliseconds since the program began, and once a second the
// frames drawn, their work time and the process's CPU. Off unless enabled; marking is cheap then.
#include <chrono>
#include <cstdint>
#include <string_view>

namespace engine {

namespace RunStats {

void Enable(bool on);
bool Enabled();
// Milliseconds since the program began (its static initialisation).
double MillisecondsSinceStart();
// Logs the phase the first time it is reached (later marks of the same phase are ignored).
void Mark(std::string_view phase);

}  // namespace RunStats

// Sums frame work over a second and logs it: frames run, frames drawn, mean and worst work time
// a frame (time spent in the frame, not asleep), and CPU as a share of one core.
class FrameStats {
  public:
    using Clock = std::chrono::steady_clock;

    // `workSeconds` is the time the frame spent working; `drawn` whether it reached the screen.
    void Frame(double workSeconds, bool drawn);

  private:
    Clock::time_point windowStart_{};
    double cpuAtStart_ = 0.0;
    bool started_ = false;
    int frames_ = 0;
    int drawn_ = 0;
    double workSum_ = 0.0;
    double workMax_ = 0.0;
};

// CPU seconds the process has used, on every thread.
double ProcessCpuSeconds();

}  // namespace engine
