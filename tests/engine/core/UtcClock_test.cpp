/*
 * Checks the conversion from UTC time points to integer ticks, the current time in ticks and the
 * day difference between two tick counts. Ticks count from the start of year 1 at ten million per
 * second. The fixed time set for testing is shared state that UtcNowTicks reads, so a test that
 * sets it must also reset it.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/UtcClock.h"

namespace engine {
namespace utc_clock_test {
namespace {

using namespace std::chrono;

TEST(UtcClockTest, KnownDatesGiveTheirTicks) {
    struct Case {
        sys_time<UtcTicks> time;
        int64_t ticks;
    };
    const Case cases[] = {
        {sys_days{year{1} / 1 / 1}, 0},
        {sys_days{year{1970} / 1 / 1}, 621355968000000000},
        {sys_days{year{1970} / 1 / 1} + seconds{1} + UtcTicks{1}, 621355968010000001},
        {sys_days{year{2000} / 1 / 1}, 630822816000000000},
        {sys_days{year{2024} / 2 / 29} + hours{12}, 638448048000000000},
        {sys_days{year{9999} / 12 / 31} + hours{23} + minutes{59} + seconds{59},
         3155378975990000000},
    };
    for (const Case& c : cases) EXPECT_EQ(UtcTicksFrom(c.time), c.ticks) << c.ticks;
}

TEST(UtcClockTest, NowFollowsTheSystemClock) {
    // The system clock may be finer than a tick. Rounding the first reading down and the second up
    // keeps the bounds valid for a reading taken between them.
    int64_t before = UtcTicksFrom(floor<UtcTicks>(system_clock::now()));
    int64_t now = UtcNowTicks();
    int64_t after = UtcTicksFrom(ceil<UtcTicks>(system_clock::now()));
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
    EXPECT_GT(now, UtcTicksFrom(sys_days{year{2024} / 1 / 1}));
}

TEST(UtcClockTest, FixedNowHoldsUntilReset) {
    SetUtcNowTicksForTesting(630822816000000000);
    EXPECT_EQ(UtcNowTicks(), 630822816000000000);
    // Without this reset later callers in the process would keep reading the year 2000. The check
    // above is an EXPECT, so a mismatch there still reaches this line.
    SetUtcNowTicksForTesting(std::nullopt);
    EXPECT_GT(UtcNowTicks(), 630822816000000000);
}

TEST(UtcClockTest, DaysBetweenTicks_IsFractionalAndSigned) {
    const int64_t start = 638448048000000000;
    EXPECT_DOUBLE_EQ(DaysBetweenTicks(start, start + 120 * kTicksPerDay), 120.0);
    EXPECT_DOUBLE_EQ(DaysBetweenTicks(start, start + 119 * kTicksPerDay + kTicksPerDay / 2), 119.5);
    EXPECT_DOUBLE_EQ(DaysBetweenTicks(start, start - 3 * kTicksPerDay), -3.0);
    // An hour is 36,000,000,000 ticks, a 24th of a day, so the difference must not be cut to whole
    // days.
    EXPECT_DOUBLE_EQ(DaysBetweenTicks(start, start + 36'000'000'000), 1.0 / 24.0);
}

}  // namespace
}  // namespace utc_clock_test
}  // namespace engine
