#include <gtest/gtest.h>

#include "engine/platform/FrameLimiter.h"

namespace engine {
namespace frame_limiter_test {
namespace {

using namespace std::chrono_literals;
using TimePoint = FrameLimiter::Clock::time_point;

TEST(FrameLimiterTest, DeadlinesAdvanceByOnePeriodEvenWhenFramesRunLate) {
    FrameLimiter limiter;
    TimePoint t0{};
    auto period = FrameLimiter::Period(50);
    EXPECT_EQ(period, 20ms);
    EXPECT_EQ(limiter.Next(t0, 50), t0 + 20ms);
    // A frame that ends 5 ms late still aims at the next slot, so the average rate holds.
    EXPECT_EQ(limiter.Next(t0 + 25ms, 50), t0 + 40ms);
    EXPECT_EQ(limiter.Next(t0 + 41ms, 50), t0 + 60ms);
}

TEST(FrameLimiterTest, AfterALongStallThePaceStartsAfresh) {
    FrameLimiter limiter;
    TimePoint t0{};
    limiter.Next(t0, 100);
    // Half a second stuck: no burst of back-to-back frames to make up for it.
    TimePoint late = t0 + 500ms;
    EXPECT_EQ(limiter.Next(late, 100), late);
    EXPECT_EQ(limiter.Next(late + 1ms, 100), late + 10ms);
}

TEST(FrameLimiterTest, ZeroOrLessMeansTheDefaultRate) {
    EXPECT_EQ(FrameLimiter::Period(0), FrameLimiter::Period(FrameLimiter::kDefaultRate));
    EXPECT_EQ(FrameLimiter::Period(-1), FrameLimiter::Period(60));
}

TEST(FrameLimiterTest, ChangingTheRateTakesEffectAtTheNextFrame) {
    FrameLimiter limiter;
    TimePoint t0{};
    limiter.Next(t0, 100);
    EXPECT_EQ(limiter.Next(t0 + 1ms, 50), t0 + 30ms);
}

}  // namespace
}  // namespace frame_limiter_test
}  // namespace engine
