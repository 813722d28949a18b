/*
 * Logs start-up phases and periodic frame summaries. Marks may come from several threads, so the
 * enabled flag and the set of phases seen sit behind one mutex. FrameStats takes no lock: its
 * totals belong to the thread that calls Frame, which adds to them until a second has passed, then
 * logs and clears them.
 */
#include "engine/platform/RunStats.h"

#include <algorithm>
#include <ctime>
#include <mutex>
#include <set>
#include <string>

#include "engine/log/Log.h"

namespace engine {
namespace {

const std::chrono::steady_clock::time_point gProgramStart = std::chrono::steady_clock::now();

struct MarkState {
    std::mutex mutex;
    std::set<std::string, std::less<>> seen;
    bool enabled = false;
};

MarkState& State() {
    static MarkState state;
    return state;
}

}  // namespace

void RunStats::Enable(bool on) {
    std::lock_guard lock(State().mutex);
    State().enabled = on;
}

bool RunStats::Enabled() {
    std::lock_guard lock(State().mutex);
    return State().enabled;
}

double RunStats::MillisecondsSinceStart() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                     gProgramStart)
        .count();
}

void RunStats::Mark(std::string_view phase) {
    // Both clocks are read before the lock, so waiting for it does not count towards the phase.
    double at = MillisecondsSinceStart();
    double cpu = ProcessCpuSeconds() * 1000.0;
    {
        // Phases may be reached on a worker (sounds); the log line is written by whoever is first.
        std::lock_guard lock(State().mutex);
        if (!State().enabled || State().seen.contains(phase)) return;
        State().seen.emplace(phase);
    }
    Log::Info("stats: {0} at {1:.1f} ms ({2:.1f} ms CPU)", phase, at, cpu);
}

double ProcessCpuSeconds() {
    timespec ts{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return 0.0;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void FrameStats::Frame(double workSeconds, bool drawn) {
    Clock::time_point now = Clock::now();
    if (!started_) {
        started_ = true;
        windowStart_ = now;
        // The first call sets the baseline, so CPU used during start-up stays out of the first
        // summary.
        cpuAtStart_ = ProcessCpuSeconds();
    }
    ++frames_;
    if (drawn) ++drawn_;
    workSum_ += workSeconds;
    workMax_ = std::max(workMax_, workSeconds);
    double span = std::chrono::duration<double>(now - windowStart_).count();
    // The window closes on the first frame at or past one second, so it can run longer; the
    // figures below divide by the real span. For instance, 0.5 CPU seconds over 1.25 s is 40 %,
    // and several busy threads can pass 100 %.
    if (span < 1.0) return;
    double cpu = ProcessCpuSeconds();
    Log::Info(
        "stats: {0} frames ({1} drawn) in {2:.2f} s, work {3:.2f} ms mean {4:.2f} ms worst, "
        "CPU {5:.1f} % of a core",
        frames_, drawn_, span, workSum_ * 1000.0 / frames_, workMax_ * 1000.0,
        (cpu - cpuAtStart_) / span * 100.0);
    windowStart_ = now;
    cpuAtStart_ = cpu;
    frames_ = 0;
    drawn_ = 0;
    workSum_ = 0.0;
    workMax_ = 0.0;
}

}  // namespace engine
