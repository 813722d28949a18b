#pragma once
// Wall-clock UTC time as 100-nanosecond ticks since 0001-01-01 00:00:00 UTC in the proleptic
// Gregorian calendar: the form in which the game stores timestamps as decimal text.
#include <chrono>
#include <cstdint>
#include <optional>
#include <ratio>

namespace engine {

using UtcTicks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;

inline constexpr int64_t kTicksPerSecond = 10'000'000;
inline constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
// Ticks at 1970-01-01 00:00:00 UTC, where the system clock counts from.
inline constexpr int64_t kUnixEpochTicks = 719'162 * kTicksPerDay;

// Ticks of a system-clock time; a std::chrono::sys_days converts implicitly.
int64_t UtcTicksFrom(std::chrono::sys_time<UtcTicks> time);

// The current UTC time in ticks (or the time fixed for tests).
int64_t UtcNowTicks();

// (to - from) in fractional days.
double DaysBetweenTicks(int64_t from, int64_t to);

// Fixes what UtcNowTicks returns until reset with std::nullopt.
void SetUtcNowTicksForTesting(std::optional<int64_t> ticks);

}  // namespace engine
