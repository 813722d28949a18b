/*
 * Drives tweens, sequences and named tweens frame by frame and checks when they start, what they
 * write and how they end. The fixture owns the runtime whose Step advances them, and FloatTo
 * tweens its value while recording what was written. Durations are turned into frame counts at 60
 * frames a second, so many checks hold for one exact frame. Much of the rest concerns tweens that
 * end early, by a kill, a destroyed target or an unloaded scene, and must then neither update nor
 * complete.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Runtime.h"
#include "engine/log/Log.h"
#include "engine/tween/NamedTween.h"
#include "engine/tween/Tween.h"

namespace engine {
namespace tween_test {
namespace {

constexpr float kDt = 1.0f / 60.0f;

class TweenTest : public ::testing::Test {
  public:
    Runtime rt;
    std::vector<float> values;
    float value = 0.0f;

    // The start is not passed in but read through the first callback, so a test can still change
    // value after this returns. The setter also appends to values, which lets tests count the
    // updates and look at the first one.
    Tween FloatTo(float end, float duration) {
        return Tweens::To<float>([this] { return value; },
                                 [this](const float& v) {
                                     value = v;
                                     values.push_back(v);
                                 },
                                 end, duration);
    }
};

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
    value = 0.0f;
    FloatTo(10.0f, 0.5f).SetDelay(0.25f).SetEase(Ease::Linear);
    // Six frames are 0.1 s, well inside the delay of 0.25 s or 15 frames.
    rt.Step(6);
    // Changed during the delay: the tween must start from here, not from 0.
    value = 4.0f;
    // Emptied so that the front entry is the first write after the delay, whatever came before.
    values.clear();
    rt.Step(9);  // 0.25 s: the delay ends this frame and the start is read
    ASSERT_FALSE(values.empty());
    EXPECT_FLOAT_EQ(values.front(), 4.0f);
    // 15 of the 30 frames of the tween: from 4 to 10, the middle is 7.
    rt.Step(15);  // halfway
    EXPECT_NEAR(value, 7.0f, 1e-4f);
}

TEST_F(TweenTest, LastUpdateDeliversExactlyTheEndOnItsFrame) {
    value = 0.1f;
    bool completed = false;
    FloatTo(0.7f, 0.2f).SetEase(Ease::InOutQuad).OnComplete([&] { completed = true; });
    rt.Step(11);
    EXPECT_FALSE(completed);
    EXPECT_LT(value, 0.7f);
    rt.Step(1);  // 12 frames of 1/60 s make 0.2 s
    EXPECT_TRUE(completed);
    // Compared exactly on purpose: the last update must hand over the end value itself, not an
    // interpolation that rounds close to it.
    EXPECT_EQ(value, 0.7f);
    size_t n = values.size();
    rt.Step(5);
    EXPECT_EQ(values.size(), n) << "a completed tween must not update again";
}

TEST_F(TweenTest, ZeroDurationAppliesInTheFrameItWasMade) {
    // Makes the tween from inside a component update, because the test is about the order of
    // phases within one frame. The flag keeps later updates from making another.
    struct Probe : Component {
        TweenTest* t;
        explicit Probe(TweenTest* owner) : t(owner) {}
        bool made = false;
        void Update() override {
            if (!made) t->FloatTo(3.0f, 0.0f);
            made = true;
        }
    };
    rt.CreateObject("probe").AddComponent<Probe>(this);
    rt.Step(1);  // starts
    rt.Step(1);  // makes it in the update; the tween phase of the same frame applies it
    EXPECT_EQ(value, 3.0f);
}

TEST_F(TweenTest, KillByHandleOrTargetFiresNothing) {
    struct Case {
        const char* name;
        bool byTarget;
    };
    for (Case c : {Case{"handle", false}, Case{"target", true}}) {
        SCOPED_TRACE(c.name);
        Object& owner = rt.CreateObject("owner");
        value = 0.0f;
        int updates = 0;
        bool completed = false;
        // The callbacks refer to variables of this loop pass, so the tween has to be dead before
        // the pass ends, as both kinds of kill ensure.
        Tween t = FloatTo(1.0f, 0.5f).SetTarget(owner).OnUpdate([&] { ++updates; }).OnComplete([&] {
            completed = true;
        });
        // 10 of 30 frames, so the tween is caught on its way with a value between 0 and 1.
        rt.Step(10);
        float reached = value;
        int updatesBefore = updates;
        if (c.byTarget) {
            // The kill returns how many tweens it ended. The owner is new in each pass, so it
            // carries just this one.
            EXPECT_EQ(Tweens::Kill(owner), 1);
        } else {
            t.Kill();
        }
        rt.Step(60);
        EXPECT_FALSE(completed);
        EXPECT_EQ(updates, updatesBefore);
        EXPECT_EQ(value, reached);
        EXPECT_FALSE(t.IsActive());
        // A killed tween is neither active nor complete; code that waits for completion alone
        // would wait forever.
        EXPECT_FALSE(t.IsComplete());
    }
}

TEST_F(TweenTest, KillByTargetLeavesOtherTargetsRunning) {
    int a = 0, b = 0;
    // The addresses of the two counters serve as tags, which need only be distinct.
    Tweens::Float(0, 1, 0.5f, [&](float) { ++a; }).SetTag(&a);
    Tweens::Float(0, 1, 0.5f, [&](float) { ++b; }).SetTag(&b);
    rt.Step(2);
    Tweens::Kill(&a);
    int aBefore = a, bBefore = b;
    rt.Step(2);
    EXPECT_EQ(a, aBefore);
    EXPECT_GT(b, bBefore);
}

TEST_F(TweenTest, DestroyedTargetEndsItsTweensSilently) {
    Object& o = rt.CreateObject("cap");
    bool completed = false;
    Tweens::LocalScale(o.GetTransform(), glm::vec3(2.0f), 0.3f).OnComplete([&] {
        completed = true;
    });
    rt.Step(3);
    rt.DestroyImmediate(&o);
    // The scale tween lasts 0.3 s or 18 frames, so 30 more steps pass its end.
    rt.Step(30);  // must neither touch the dead transform nor complete
    EXPECT_FALSE(completed);
    // The service must also have dropped the tween, not merely skipped it, or dead entries would
    // pile up.
    EXPECT_EQ(rt.Service<TweenService>().ActiveCount(), 0u);
}

TEST_F(TweenTest, UntargetedTweensEndWithTheirScene) {
    bool completed = false;
    // A tween without a target belongs to the scene that is active when it is made, so the handle
    // is switched between the two tweens.
    rt.SetActiveSceneHandle(3);
    Tweens::Float(0, 1, 0.5f, [](float) {}).OnComplete([&] { completed = true; });
    rt.SetActiveSceneHandle(4);
    int otherScene = 0;
    Tweens::Float(0, 1, 0.5f, [&](float) { ++otherScene; });
    rt.Step(2);
    rt.UnloadScene(3);
    // With the two frames before the unload this makes 42, beyond the 30 that the tween of scene 3
    // would have needed to complete.
    rt.Step(40);
    EXPECT_FALSE(completed);
    // More updates than the two frames before the unload could account for, so the other scene's
    // tween went on.
    EXPECT_GT(otherScene, 2);
}

TEST_F(TweenTest, UnscaledTweenIgnoresTheTimeScale) {
    float scaled = 0.0f, unscaled = 0.0f;
    Tweens::Float(0, 1, 0.5f, [&](float v) { scaled = v; }).SetEase(Ease::Linear);
    Tweens::Float(0, 1, 0.5f, [&](float v) { unscaled = v; }).SetEase(Ease::Linear).SetUnscaled();
    // Set after both tweens are made: the scale is applied as time passes, not fixed at the start.
    rt.GetClock().timeScale = 0.0f;
    rt.Step(30);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_EQ(unscaled, 1.0f);
}

// Compares how the modes reach their goal by looking half way as well as at the end. Shortest goes
// from 10 to 350 by turning back 20 degrees, through 0. LongWay turns the full 600, so it is at
// 300 half way and ends at 600 - 360 = 240. Relative adds 100 to the start of 30.
TEST_F(TweenTest, RotationModes) {
    struct Case {
        const char* name;
        RotateMode mode;
        glm::vec3 goal;
        float startZ;
        float halfwayZ;  // degrees, in [0, 360)
        float endZ;
    };
    const Case cases[] = {
        {"shortest", RotateMode::Shortest, {0, 0, 350}, 10, 0, 350},
        {"long way past a whole turn", RotateMode::LongWay, {0, 0, 600}, 0, 300, 240},
        {"relative", RotateMode::Relative, {0, 0, 100}, 30, 80, 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object& o = rt.CreateObject("disc");
        o.GetTransform().SetLocalEulerAngles({0, 0, c.startZ});
        Tweens::LocalRotate(o.GetTransform(), c.goal, 1.0f, c.mode).SetEase(Ease::Linear);
        rt.Step(30);
        float z = o.GetTransform().LocalEulerAngles().z;
        // Angles just below a full turn must count as close to 0. A z of 359.98 becomes 360.98,
        // wraps to 0.98 and ends as -0.02, while 80 stays 80.
        EXPECT_NEAR(std::fmod(z + 1.0f, 360.0f) - 1.0f, c.halfwayZ, 0.05f);
        rt.Step(30);
        EXPECT_NEAR(o.GetTransform().LocalEulerAngles().z, c.endZ, 0.05f);
    }
}

TEST_F(TweenTest, SequenceLaysItsStepsOnOneTimeline) {
    // 0.1 s tween, 0.05 s pause, 0.1 s tween (with its own delay of 0.05 s), a callback inserted
    // at 0.1 s and one appended at the end.
    std::vector<std::pair<std::string, uint64_t>> log;
    // Notes the frame of each event, so that order and timing can be checked together after the
    // run.
    auto mark = [&](std::string what) { log.emplace_back(what, rt.GetClock().frame); };
    float a = 0, b = 0;
    Sequence seq = Tweens::NewSequence();
    seq.Append(Tweens::Float(0, 1, 0.1f, [&](float v) { a = v; }).OnComplete([&] { mark("a"); }))
        .AppendInterval(0.05f)
        .Append(Tweens::Float(0, 1, 0.1f,
                              [&](float v) {
                                  // This can be logged more than once, as b is still 0 after a
                                  // first update that delivers 0; the lookup below takes the
                                  // earliest entry.
                                  if (b == 0) mark("b starts");
                                  b = v;
                              })
                    .SetDelay(0.05f)
                    .OnComplete([&] { mark("b"); }))
        .InsertCallback(0.1f, [&] { mark("inserted"); })
        .AppendCallback([&] { mark("appended"); });
    seq.OnComplete([&] { mark("sequence"); });
    // 0.1 + 0.05 + (0.05 + 0.1) = 0.3 s, or 18 frames. The step's own delay counts towards the
    // length, while the inserted callback sits at a fixed time and adds nothing.
    EXPECT_NEAR(seq.Duration(), 0.3f, 1e-6f);
    uint64_t start = rt.GetClock().frame;
    rt.Step(30);
    // Gives the frames from the start to the first entry of that name, or -1 if it never came,
    // which no expected value matches.
    auto at = [&](const std::string& what) -> int64_t {
        for (auto& [w, f] : log) {
            if (w == what) return static_cast<int64_t>(f - start);
        }
        return -1;
    };
    // The first tween ends at 0.1 s, which is frame 6 and also the time of the inserted callback.
    EXPECT_EQ(at("a"), 6);
    EXPECT_EQ(at("inserted"), 6);
    EXPECT_EQ(at("b starts"), 12);  // 0.1 + 0.05 pause + its own 0.05 delay
    EXPECT_EQ(at("b"), 18);
    EXPECT_EQ(at("appended"), 18);
    EXPECT_EQ(at("sequence"), 18);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 1.0f);
}

TEST_F(TweenTest, KilledSequenceStopsItsSteps) {
    float a = 0;
    bool called = false;
    Sequence seq = Tweens::NewSequence();
    seq.Append(Tweens::Float(0, 1, 0.2f, [&](float v) { a = v; }))
        .AppendCallback([&] { called = true; })
        .SetTag(&a);
    // Half of the first step's 12 frames, so both the running tween and the callback behind it are
    // still to be stopped.
    rt.Step(6);
    // The tag was set on the sequence and not on its steps, so this kill has to reach them through
    // it.
    Tweens::Kill(&a);
    float reached = a;
    rt.Step(30);
    EXPECT_EQ(a, reached);
    EXPECT_FALSE(called);
}

TEST_F(TweenTest, CurveEaseFollowsTheCurve) {
    // A curve that goes up and comes back: the tween ends where the curve ends, not at "to".
    AnimationCurve bump = AnimationCurve::Flat({{0, 0}, {0.5f, 1}, {1, 0}});
    float v = -1;
    Tweens::Float(0, 10, 1.0f, [&](float x) { v = x; }).SetEase(bump);
    // Half way through, the curve stands at 1, which maps to the full 10; a linear ease would give
    // 5.
    rt.Step(30);
    EXPECT_NEAR(v, 10.0f, 1e-3f);
}

// A component that offers a float operation by name, as a track offers its draw-on range.
struct Extrude : Component, FloatOperations {
    std::vector<float> seen;
    Extrude() {
        // The name is the link to the named tween: its "onupdate" text must match this one for the
        // values to arrive.
        RegisterFloatOperation("ChangeSplineExtrudeValue", [this](float v) { seen.push_back(v); });
    }
};

TEST_F(TweenTest, ValueTweenCallsTheNamedOperationEachUpdate) {
    Object& track = rt.CreateObject("track");
    Extrude& e = track.AddComponent<Extrude>();
    NamedTweens::ValueTo(track, {{"from", 0.0f},
                                 {"to", 1.0f},
                                 {"time", 0.75f},
                                 {"delay", 0.4f},
                                 {"easetype", "easeinoutquad"},
                                 {"onupdate", "ChangeSplineExtrudeValue"}});
    // The delay of 0.4 s is 24 frames, so this stops one frame short of it.
    rt.Step(23);
    EXPECT_TRUE(e.seen.empty()) << "nothing before the delay ends";
    rt.Step(1);  // 0.4 s
    ASSERT_EQ(e.seen.size(), 1u);
    EXPECT_NEAR(e.seen[0], 0.0f, 1e-6f);
    rt.Step(45);  // 1.15 s
    EXPECT_EQ(e.seen.back(), 1.0f);
    // One call when the delay ends, at the start value, and one for each of the 45 frames of 0.75
    // s.
    EXPECT_EQ(e.seen.size(), 46u);
    for (size_t i = 1; i < e.seen.size(); ++i) EXPECT_GE(e.seen[i], e.seen[i - 1]);
}

TEST_F(TweenTest, ValueTweenWithoutReceiverWarnsOnce) {
    LogCapture log;
    Object& o = rt.CreateObject("mute");
    NamedTweens::ValueTo(o, {{"from", 0}, {"to", 1}, {"time", 0.2f}, {"onupdate", "Nope"}});
    rt.Step(20);
    // The tween runs for 12 frames, and a warning at each update would flood the log.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(TweenTest, NamedScaleToKeepsAxesItIsNotGiven) {
    Object& o = rt.CreateObject("goal");
    // The z of 5 differs from the other axes, so a tween that filled in a default for it would be
    // noticed.
    o.GetTransform().SetLocalScale({0, 0, 5});
    NamedTweens::ScaleTo(o, {{"x", 0.33f}, {"y", 0.33f}, {"time", 0.2f}, {"delay", 0.1f}});
    // 0.1 s of delay and 0.2 s of scaling make 18 frames.
    rt.Step(18);
    EXPECT_EQ(o.GetTransform().LocalScale(), glm::vec3(0.33f, 0.33f, 5.0f));
    // The named tweens carry their object as the target.
    NamedTweens::MoveTo(o, {{"position", glm::vec3(1, 2, 3)}, {"time", 1.0f}});
    rt.Step(2);
    // Only the move is still running and counted, since the scaling ended before it was made.
    EXPECT_EQ(Tweens::Kill(o), 1);
}

// Regression: a pointer target once compiled into a bare tag, so a tween "on" a component
// outlived it and wrote into freed memory.
struct Mover : Component {
    float value = 0.0f;
};
// True when SetTarget can be called with a T. This turns a call that must not compile into a value
// that the assertion below can test.
template <class T>
concept Targetable = requires(Tween t, T target) {
    t.SetTarget(target);
};
static_assert(Targetable<const Mover&> && !Targetable<const Mover*>,
              "a pointer must not pass for a target");

TEST_F(TweenTest, TweenOnADestroyedComponentNeitherRunsNorCompletesWhateverItsTarget) {
    enum class By { Component, Object, Transform };
    for (By by : {By::Component, By::Object, By::Transform}) {
        SCOPED_TRACE(static_cast<int>(by));
        Object& o = rt.CreateObject("mover");
        Mover* mover = &o.AddComponent<Mover>();
        int updates = 0;
        bool completed = false;
        // The callback holds a bare pointer to the component, so a single update after the object
        // is gone would write through a dangling pointer. The target is what ties the tween to the
        // object's life.
        Tween t = Tweens::Float(0, 1, 0.5f, [mover, &updates](float v) {
                      mover->value = v;
                      ++updates;
                  }).OnComplete([&] { completed = true; });
        // Exactly one of the three applies in a pass. Each names a different part of the same
        // object, and destroying the object must end the tween through any of them.
        if (by == By::Component) t.SetTarget(*mover);
        if (by == By::Object) t.SetTarget(o);
        if (by == By::Transform) t.SetTarget(o.GetTransform());
        rt.Step(3);
        int before = updates;
        rt.DestroyImmediate(&o);
        // Twice the tween's 30 frames, so a late update or completion would show.
        rt.Step(60);
        EXPECT_EQ(updates, before);
        EXPECT_FALSE(completed);
        EXPECT_FALSE(t.IsActive());
    }
}

}  // namespace
}  // namespace tween_test
}  // namespace engine
