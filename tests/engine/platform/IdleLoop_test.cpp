/*
 * Checks how long the runtime says it can rest, and that the application's loop makes use of the
 * answer. The table cases arrange something in a small scene, step it three frames and compare
 * SecondsUntilNextWork with zero, a finite time or infinity. The application tests run a headless
 * loop with no frame count and read its idle waits: it sleeps while a routine waits for its time,
 * but not while a tween runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/tween/Tween.h"

namespace engine {
namespace idle_loop_test {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

// Something to start routines on. The AtRest case has one in its scene too, so a host by itself
// keeps no frame due.
struct Host : Component {};

// Slides its object a little every frame, so every frame differs from the one before.
struct Drifter : Component {
  protected:
    void Update() override {
        glm::vec3 p = GetTransform().LocalPosition();
        GetTransform().SetLocalPosition(p + glm::vec3(0.01f, 0.0f, 0.0f));
    }
};

// A board at rest: a camera and a sprite, drawn once and then unchanged.
struct Scene {
    // Has to stay above host, whose initialiser uses it: members are made in the order they are
    // declared.
    Runtime rt;
    Host& host = rt.CreateObject("host").AddComponent<Host>();
    Scene() {
        // No Application sets up this runtime, so the scene asks for the render service itself.
        rt.Service<RenderSystem>();
        Object& cam = rt.CreateObject("Camera");
        cam.GetTransform().SetPosition({0, 0, -10});
        cam.AddComponent<Camera>();
        rt.CreateObject("dot").AddComponent<SpriteRenderer>().sprite = SpriteLibrary::Get("circle");
    }
};

// The seconds are real ones, not game time: at half speed a wait takes twice as many of them.
struct IdleCase {
    const char* name;
    std::function<void(Scene&)> arrange;
    double seconds;  // until the next work, after the arranging and three frames
};

void PrintTo(const IdleCase& c, std::ostream* os) {
    *os << c.name;
}

class SecondsUntilNextWorkTest : public ::testing::TestWithParam<IdleCase> {};

TEST_P(SecondsUntilNextWorkTest, SaysWhenTheNextFrameCouldChangeAnything) {
    Scene scene;
    GetParam().arrange(scene);
    scene.rt.Step(3);
    double seconds = scene.rt.SecondsUntilNextWork();
    // Infinity needs a check of its own, because infinity minus infinity is not a number and
    // EXPECT_NEAR would fail on it.
    if (std::isinf(GetParam().seconds)) {
        EXPECT_TRUE(std::isinf(seconds)) << seconds;
    } else {
        EXPECT_NEAR(seconds, GetParam().seconds, 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecondsUntilNextWorkTest,
    ::testing::Values(
        IdleCase{"AtRest", [](Scene&) {}, kNever},
        IdleCase{"SomethingMovesEveryFrame",
                 [](Scene& s) { s.rt.FindObject("dot")->AddComponent<Drifter>(); }, 0.0},
        IdleCase{"TweenRunning",
                 [](Scene&) {
                     Tweens::Custom(
                         1.0f, nullptr, [](float) {}, nullptr);
                 },
                 0.0},
        // A delayed tween may start changing things on any frame.
        IdleCase{"TweenInItsDelay",
                 [](Scene&) {
                     Tweens::Custom(
                         1.0f, nullptr, [](float) {}, nullptr)
                         .SetDelay(5.0f);
                 },
                 0.0},
        IdleCase{"RoutineWaitsAFrame",
                 [](Scene& s) {
                     s.host.StartRoutine([]() -> Routine {
                         for (;;) co_await NextFrame{};
                     }());
                 },
                 0.0},
        IdleCase{"RoutineWaitsForACondition",
                 [](Scene& s) {
                     // Nothing tells when a condition will turn true, so it has to be asked again
                     // each frame and the answer is 0, even for one that stays false.
                     s.host.StartRoutine(
                         []() -> Routine { co_await WaitUntil{[] { return false; }}; }());
                 },
                 0.0},
        // Started before the three frames of 1/60 s: 2 - 0.05 s are left.
        IdleCase{"RoutineWaitsSeconds",
                 [](Scene& s) {
                     s.host.StartRoutine([]() -> Routine { co_await WaitForSeconds{2.0f}; }());
                 },
                 1.95},
        IdleCase{"SlowTimeStretchesTheWait",
                 [](Scene& s) {
                     // At half speed three frames use up 0.025 s of the wait; the 1.975 s left
                     // take 3.95 s of real time.
                     s.rt.GetClock().timeScale = 0.5f;
                     s.host.StartRoutine([]() -> Routine { co_await WaitForSeconds{2.0f}; }());
                 },
                 (2.0 - 0.025) / 0.5},
        IdleCase{"StoppedTimeNeverEndsAScaledWait",
                 [](Scene& s) {
                     // Game time stands still, so the wait comes no nearer and gives the loop
                     // nothing to wake for.
                     s.rt.GetClock().timeScale = 0.0f;
                     s.host.StartRoutine([]() -> Routine { co_await WaitForSeconds{2.0f}; }());
                 },
                 kNever},
        IdleCase{"TimedDestroy", [](Scene& s) { s.rt.Destroy(&s.rt.CreateObject("doomed"), 1.5f); },
                 1.45},
        IdleCase{"SoonestOfSeveral",
                 [](Scene& s) {
                     // After three frames 2.95 s are left here and 0.45 s for the routine. The
                     // smaller wins, although it was arranged second.
                     s.rt.Destroy(&s.rt.CreateObject("doomed"), 3.0f);
                     s.host.StartRoutine([]() -> Routine { co_await WaitForSeconds{0.5f}; }());
                 },
                 0.45}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SecondsUntilNextWork, ARedrawRequestKeepsTheNextFrameDue) {
    Scene scene;
    scene.rt.Step(3);
    // Shows that the scene is at rest, so the 0 below can come only from the redraw request.
    ASSERT_TRUE(std::isinf(scene.rt.SecondsUntilNextWork()));
    scene.rt.Service<RenderSystem>().Invalidate();
    EXPECT_EQ(scene.rt.SecondsUntilNextWork(), 0.0);
}

class IdleApplicationTest : public ::testing::Test {
  protected:
    void TearDown() override { Application::SetTargetFrameRate(-1); }
};

// An uncounted run paces by the clock, as a player's game does.
TEST_F(IdleApplicationTest, AtRestTheLoopSleepsUntilTheNextRoutineIsDue) {
    ApplicationOptions options;
    // The frame count is left unset, so the run ends only through the routine's call to Quit.
    options.backend = PlatformBackend::Headless;
    Application::SetTargetFrameRate(60);
    Application app(options);
    ASSERT_TRUE(app.Start());
    Runtime& rt = app.GetRuntime();
    // Written by the routine through a reference, so it has to live until Run returns.
    double quitAt = 0.0;
    // Parameters, unlike a lambda's captures, live in the routine's own frame.
    rt.CreateObject("host").AddComponent<Host>().StartRoutine(
        [](const Clock& clock, double& at) -> Routine {
            co_await WaitForSeconds{0.4f};
            at = clock.time;
            Application::Quit();
        }(rt.GetClock(), quitAt));
    EXPECT_EQ(app.Run(), 0);
    // The routine still ended on time, but the frames between were slept through: at 60 a
    // second 0.4 s is 24 frames.
    EXPECT_GE(quitAt, 0.4 - Clock::kWaitTolerance);
    EXPECT_GT(app.IdleWaits(), 0u);
    // The limit is well below 24, so it fails if no frame is slept through, yet leaves room for
    // some around the start and the end.
    EXPECT_LT(rt.GetClock().frame, 16u);
}

TEST_F(IdleApplicationTest, WhileATweenRunsEveryFrameRuns) {
    ApplicationOptions options;
    options.backend = PlatformBackend::Headless;
    Application::SetTargetFrameRate(60);
    Application app(options);
    ASSERT_TRUE(app.Start());
    int updates = 0;
    // The first callback counts the updates; the second runs when the tween is done and is what
    // ends the loop.
    Tweens::Custom(
        0.25f, nullptr, [&](float) { ++updates; }, [] { Application::Quit(); });
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.IdleWaits(), 0u);
    // 0.25 s at 60 a second is about 15 updates. The run is paced by the clock and a slow machine
    // may manage fewer, so the check asks only for more than one.
    EXPECT_GT(updates, 1);
}

}  // namespace
}  // namespace idle_loop_test
}  // namespace engine
