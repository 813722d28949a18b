/*
 * Checks how the scene manager loads, holds, cancels and replaces scenes. The fixture registers
 * two scenes whose builders each create one object with a Marker, so a test can tell from the
 * objects which scene was built. An asynchronous load advances as the runtime steps and switches
 * scenes only once allowSceneActivation permits it.
 */
#include <gtest/gtest.h>

#include "engine/scene/SceneManager.h"

namespace scene_manager_test {
namespace {

using engine::Runtime;
using engine::SceneManager;

struct Marker : engine::Component {};

struct SceneTest : ::testing::Test {
    Runtime rt;
    SceneManager& scenes = rt.Service<SceneManager>();
    void SetUp() override {
        scenes.Register("A", [] { engine::CreateObject("a").AddComponent<Marker>(); });
        scenes.Register("B", [] { engine::CreateObject("b").AddComponent<Marker>(); });
    }
};

TEST_F(SceneTest, HeldActivation_StopsProgressAt09UntilAllowed) {
    scenes.LoadSceneImmediate("A");
    auto op = scenes.LoadSceneAsync("B");
    ASSERT_TRUE(op);
    // Cleared before the first step, so the load cannot activate in the frames that follow.
    op->allowSceneActivation = false;
    rt.Step(20);
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(scenes.ActiveSceneName(), "A");
    op->allowSceneActivation = true;
    rt.Step();
    EXPECT_TRUE(op->IsDone());
    EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
    EXPECT_EQ(scenes.ActiveSceneName(), "B");
}

TEST_F(SceneTest, Preload_RunsOnceInTheFirstLoadingFrameWhileTheOldSceneStands) {
    int preloads = 0;
    scenes.SetPreload("B", [&] {
        ++preloads;
        EXPECT_EQ(scenes.ActiveSceneName(), "A");
    });
    scenes.LoadSceneImmediate("A");
    auto op = scenes.LoadSceneAsync("B");
    op->allowSceneActivation = false;
    // The load call itself must not run the preload; the first step does.
    EXPECT_EQ(preloads, 0) << "preloaded before any frame";
    rt.Step();
    EXPECT_EQ(preloads, 1);
    rt.Step(10);
    op->allowSceneActivation = true;
    rt.Step();
    EXPECT_EQ(scenes.ActiveSceneName(), "B");
    EXPECT_EQ(preloads, 1);
}

TEST_F(SceneTest, CancelledLoad_NeverActivatesAndLetsTheNextOneThrough) {
    scenes.LoadSceneImmediate("A");
    auto held = scenes.LoadSceneAsync("B");
    held->allowSceneActivation = false;
    rt.Step(5);
    scenes.CancelLoad(held);
    auto next = scenes.LoadSceneAsync("A");
    rt.Step(5);
    EXPECT_FALSE(held->IsDone());
    EXPECT_TRUE(next->IsDone()) << "a held load still stands in the queue";
    EXPECT_EQ(scenes.ActiveSceneName(), "A");
    // The builder of B did not run either, since it would have created this object.
    EXPECT_EQ(rt.FindObject("b"), nullptr);
}

TEST_F(SceneTest, ReplaceLoad_EndsOldObjectsAndRoutines_KeepsPersistentOnes) {
    scenes.LoadSceneImmediate("A");
    Marker* a = rt.FindObjectOfType<Marker>();
    // A raw pointer cannot tell that its component is gone, so the Ref is what gets tested after
    // the switch.
    engine::Ref<Marker> refA(a);
    int ticks = 0;
    auto body = [&]() -> engine::Routine {
        for (;;) {
            ++ticks;
            co_await engine::NextFrame{};
        }
    };
    a->StartRoutine(body());
    engine::Object& keeper = rt.CreateObject("keeper");
    rt.DontDestroyOnLoad(&keeper);
    engine::Ref<engine::Object> refKeeper(keeper);

    std::vector<std::string> loaded;
    // Added after A was loaded, so the list should hold B alone.
    scenes.sceneLoaded.AddListener([&](const std::string& n) { loaded.push_back(n); });
    scenes.LoadScene("B");
    rt.Step();
    // Counted after the first step, so that only ticks later than the switch would make the
    // comparison fail.
    int ticksAtSwitch = ticks;
    rt.Step(3);
    EXPECT_FALSE(refA);
    EXPECT_TRUE(refKeeper);
    EXPECT_EQ(ticks, ticksAtSwitch);
    EXPECT_EQ(loaded, std::vector<std::string>{"B"});
    // With the Marker of A gone, a search by type must find the one on b.
    EXPECT_EQ(rt.FindObject("b")->GetComponent<Marker>(), rt.FindObjectOfType<Marker>());
}

TEST_F(SceneTest, UnknownScene_IsAnErrorAndChangesNothing) {
    scenes.LoadSceneImmediate("A");
    engine::LogCapture capture;
    // An unregistered name gives a null operation straight away, without waiting for a step.
    EXPECT_EQ(scenes.LoadSceneAsync("Nope"), nullptr);
    rt.Step();
    EXPECT_EQ(scenes.ActiveSceneName(), "A");
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Nope"));
}

}  // namespace
}  // namespace scene_manager_test
