/*
 * Checks on which frame a coroutine resumes after each kind of wait and what ends it early. The
 * fixture owns a Runtime and one host component; a test starts a routine on the host, advances the
 * clock with Step and compares recorded frame numbers or counters. Frames are 1/60 second long, so
 * waits in seconds turn into exact frame counts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Runtime.h"

namespace routine_test {
namespace {

using engine::Routine;
using engine::Runtime;

struct Host : engine::Component {};

struct RoutineTest : ::testing::Test {
    Runtime rt;
    // Declared after rt because members are initialised in order and this one is created through
    // rt.
    Host& host = rt.CreateObject("host").AddComponent<Host>();
    uint64_t Frame() const { return rt.GetClock().frame; }
};

TEST_F(RoutineTest, StartedRoutine_RunsToItsFirstWaitInsideTheCall) {
    int progress = 0;
    // The lambda stays a named local because a coroutine reaches captures through the closure
    // object, which must outlive each resume.
    auto body = [&]() -> Routine {
        progress = 1;
        co_await engine::NextFrame{};
        progress = 2;
    };
    host.StartRoutine(body());
    EXPECT_EQ(progress, 1);
    rt.Step();
    EXPECT_EQ(progress, 2);
}

TEST_F(RoutineTest, HalfSecondWaitAt60Hz_ResumesOnFrame30) {
    uint64_t resumedAt = 0;
    auto body = [&]() -> Routine {
        co_await engine::WaitForSeconds{0.5f};
        resumedAt = Frame();
    };
    host.StartRoutine(body());
    rt.Step(29);
    // 0.5 s at 60 Hz is 30 frames, so after 29 steps the routine must still be waiting.
    EXPECT_EQ(resumedAt, 0u);
    rt.Step();
    EXPECT_EQ(resumedAt, 30u);
}

TEST_F(RoutineTest, ScaledWait_FollowsTimeScale_RealtimeWaitDoesNot) {
    rt.GetClock().manualRealtime = true;
    rt.GetClock().timeScale = 0.5f;
    uint64_t scaledAt = 0, realAt = 0;
    auto scaled = [&]() -> Routine {
        co_await engine::WaitForSeconds{0.5f};
        scaledAt = Frame();
    };
    auto real = [&]() -> Routine {
        co_await engine::WaitForSecondsRealtime{0.5f};
        realAt = Frame();
    };
    host.StartRoutine(scaled());
    host.StartRoutine(real());
    rt.Step(60);
    // The realtime wait ends after 0.5 x 60 = 30 frames. At time scale 0.5 each frame counts for
    // half, so the scaled wait needs 60.
    EXPECT_EQ(realAt, 30u);
    EXPECT_EQ(scaledAt, 60u);
}

TEST_F(RoutineTest, NestedRoutine_ResumesOuterInTheFrameTheInnerEnds) {
    std::vector<std::pair<const char*, uint64_t>> log;
    auto inner = [&]() -> Routine {
        co_await engine::NextFrame{};
        co_await engine::NextFrame{};
        log.push_back({"inner done", Frame()});
    };
    auto outer = [&]() -> Routine {
        co_await inner();
        log.push_back({"outer resumed", Frame()});
    };
    host.StartRoutine(outer());
    rt.Step(3);
    ASSERT_EQ(log.size(), 2u);
    // The inner routine waits two frames from frame 0 and ends on 2; the outer one must log the
    // same frame, not 3.
    EXPECT_EQ(log[0].second, 2u);
    EXPECT_EQ(log[1].second, 2u);
}

TEST_F(RoutineTest, AwaitingAHandle_WaitsForThatRoutine) {
    uint64_t outerAt = 0;
    auto slow = [&]() -> Routine { co_await engine::WaitForSeconds{0.25f}; };
    engine::RoutineHandle slowHandle = host.StartRoutine(slow());
    auto outer = [&, slowHandle]() -> Routine {
        co_await slowHandle;
        outerAt = Frame();
    };
    host.StartRoutine(outer());
    rt.Step(20);
    // 0.25 s at 60 Hz is 15 frames, and the waiting routine resumes in that same frame.
    EXPECT_EQ(outerAt, 15u);
}

TEST_F(RoutineTest, StoppingOuter_StopsTheAwaitedInnerRoutine) {
    bool innerFinished = false, outerFinished = false;
    auto inner = [&]() -> Routine {
        co_await engine::WaitForSeconds{1.0f};
        innerFinished = true;
    };
    auto outer = [&]() -> Routine {
        co_await inner();
        outerFinished = true;
    };
    engine::RoutineHandle h = host.StartRoutine(outer());
    rt.Step(10);
    host.StopRoutine(h);
    EXPECT_FALSE(h.IsRunning());
    rt.Step(120);
    EXPECT_FALSE(innerFinished);
    EXPECT_FALSE(outerFinished);
    EXPECT_EQ(rt.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, RoutinesDieWithTheirOwnerAndWhenItsObjectGoesInactive) {
    int ticks = 0;
    auto forever = [&]() -> Routine {
        for (;;) {
            ++ticks;
            co_await engine::NextFrame{};
        }
    };
    host.StartRoutine(forever());
    rt.Step(3);
    // One tick inside StartRoutine plus one for each of the three steps.
    EXPECT_EQ(ticks, 4);
    host.GetObject().SetActive(false);
    rt.Step(3);
    EXPECT_EQ(ticks, 4);

    // Reactivating the object does not revive the old routine; if it did, the final count would
    // pass 6.
    host.GetObject().SetActive(true);
    host.StartRoutine(forever());
    rt.Destroy(&host.GetObject());
    rt.Step(3);
    EXPECT_EQ(ticks, 6);  // one at the start, one in the destroying frame
}

TEST_F(RoutineTest, StartOnInactiveObject_IsRefusedWithAWarning) {
    host.GetObject().SetActive(false);
    engine::LogCapture capture;
    auto body = []() -> Routine { co_return; };
    engine::RoutineHandle h = host.StartRoutine(body());
    EXPECT_FALSE(h);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "inactive"));
}

TEST_F(RoutineTest, WaitUntilAndEndOfFrame) {
    bool flag = false;
    uint64_t untilAt = 0;
    int endOfFrameCount = 0;
    auto waiter = [&]() -> Routine {
        co_await engine::WaitUntil{[&] { return flag; }};
        untilAt = Frame();
    };
    auto eof = [&]() -> Routine {
        co_await engine::EndOfFrame{};
        ++endOfFrameCount;
    };
    host.StartRoutine(waiter());
    host.StartRoutine(eof());
    rt.Step(5);
    EXPECT_EQ(untilAt, 0u);
    EXPECT_EQ(endOfFrameCount, 1);
    flag = true;
    rt.Step();
    // The flag is set after frame 5, so the condition is first seen true in frame 6.
    EXPECT_EQ(untilAt, 6u);
}

TEST_F(RoutineTest, RoutineStoppingItself_RunsNoFurther) {
    int after = 0;
    // Captured by reference because the handle is assigned only once StartRoutine returns. The
    // body's first NextFrame puts off its use until then.
    engine::RoutineHandle self;
    auto body = [&]() -> Routine {
        co_await engine::NextFrame{};
        // The call returns into the running body, which goes on to its next wait and is not
        // resumed from there.
        host.StopRoutine(self);
        co_await engine::NextFrame{};
        ++after;
    };
    self = host.StartRoutine(body());
    rt.Step(5);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(rt.Routines().RunningCount(), 0u);
}

}  // namespace
}  // namespace routine_test
