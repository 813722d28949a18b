/*
 * Reads the system clock as ticks since year 1, unless a value fixed through the setter takes its
 * place.
 */
#include "engine/core/UtcClock.h"

namespace engine {
namespace {

std::optional<int64_t>& FixedNow() {
    static std::optional<int64_t> fixed;
    return fixed;
}

}  // namespace

int64_t UtcTicksFrom(std::chrono::sys_time<UtcTicks> time) {
    return time.time_since_epoch().count() + kUnixEpochTicks;
}

int64_t UtcNowTicks() {
    if (FixedNow()) return *FixedNow();
    // Rounds towards the past, so a finer system clock never yields a tick not yet reached.
    return UtcTicksFrom(std::chrono::floor<UtcTicks>(std::chrono::system_clock::now()));
}

double DaysBetweenTicks(int64_t from, int64_t to) {
    return static_cast<double>(to - from) / static_cast<double>(kTicksPerDay);
}

void SetUtcNowTicksForTesting(std::optional<int64_t> ticks) {
    FixedNow() = ticks;
}

}  // namespace engine
