/*
 * Checks when LoopGuard gives up: Tick returns true while both the iteration budget and the
 * real-time deadline hold, then false with one logged error per call. The clock is held by hand,
 * so only the test moves time.
 */
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/log/Log.h"
#include "pieces/LoopGuard.h"

namespace loop_guard_test {
namespace {

using engine::LogLevel;

TEST(LoopGuardTest, TripsOnTheTickPastTheBudgetAndEveryTickAfter) {
    struct Case {
        const char* name;
        int maxIterations;
        float seconds;
        double lateBy;  // real time added before the last ticks
        int goodTicks;
    };
    // In the first row five ticks against a budget of 3 give 3 good ones and 2 errors. In the
    // second, two ticks pass at 5.0, then the clock moves to 5.3, past the deadline of 5.25, and
    // the last three fail.
    const Case cases[] = {{"iterations", 3, 10.0f, 0.0, 3}, {"real time", 1000, 0.25f, 0.3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Runtime rt;
        rt.GetClock().manualRealtime = true;
        rt.GetClock().manualRealtimeSeconds = 5.0;
        engine::LogCapture log;
        LoopGuard guard(c.seconds, c.maxIterations);
        EXPECT_FLOAT_EQ(guard.Deadline(), 5.0f + c.seconds);
        int good = 0;
        for (int i = 0; i < 2; ++i) good += guard.Tick("walk") ? 1 : 0;
        rt.GetClock().manualRealtimeSeconds += c.lateBy;
        for (int i = 0; i < 3; ++i) good += guard.Tick("walk") ? 1 : 0;
        EXPECT_EQ(good, c.goodTicks);
        EXPECT_EQ(log.Count(LogLevel::Error), 5 - c.goodTicks);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "LoopGuard tripped in walk: iters="));
    }
}

TEST(LoopGuardTest, DeadlineItselfStillCountsAsInTime) {
    engine::Runtime rt;
    rt.GetClock().manualRealtime = true;
    rt.GetClock().manualRealtimeSeconds = 1.0;
    // 1.0, 0.5 and 1.5 are exact in binary, so the first tick falls right on the deadline with no
    // rounding.
    LoopGuard guard(0.5f, 10);
    rt.GetClock().manualRealtimeSeconds = 1.5;
    EXPECT_TRUE(guard.Tick());
    rt.GetClock().manualRealtimeSeconds = 1.51;
    engine::LogCapture log;
    EXPECT_FALSE(guard.Tick());
    // Without a label the message has no " in " part.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].text.find("LoopGuard tripped: iters=2, time=1.51"), std::string::npos);
}

}  // namespace
}  // namespace loop_guard_test
