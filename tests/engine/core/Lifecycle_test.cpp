/*
 * Checks when the runtime calls a component's lifecycle methods and which objects its searches and
 * updates reach. Recorder components write each call as "id.Method" into a list owned by the
 * fixture, reached through the global gCalls, and the tests compare that list after stepping
 * frames. Creation calls happen at once, while Start, the updates and ordinary destruction wait
 * for a frame. The last test changes one scene step by step, to show that remembered search and
 * update lists are renewed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"

namespace lifecycle_test {
namespace {

using engine::Object;
using engine::Runtime;

// Global because a Recorder may be made deep inside a component's Update, where no list could be
// passed in. It points at the running test's list and is null between tests.
std::vector<std::string>* gCalls = nullptr;

struct Recorder : engine::Component {
    std::string id;
    int updates = 0;
    int lateUpdates = 0;
    explicit Recorder(std::string name = "r") : id(std::move(name)) {}
    void Note(const char* what) {
        // Null once TearDown has run, and the runtime is destroyed after that, so a call made
        // during its destruction is dropped here.
        if (gCalls) gCalls->push_back(id + "." + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        ++updates;
        Note("Update");
    }
    void LateUpdate() override {
        ++lateUpdates;
        Note("LateUpdate");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

class LifecycleTest : public ::testing::Test {
  protected:
    void SetUp() override { gCalls = &calls; }
    void TearDown() override { gCalls = nullptr; }
    // Declared before rt, so it is destroyed after it and outlives every recorder.
    std::vector<std::string> calls;
    Runtime rt;
};

TEST_F(LifecycleTest, AddComponent_RunsCreationAndEnableBeforeReturning_StartDeferred) {
    Object& o = rt.CreateObject("a");
    o.AddComponent<Recorder>("a");
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    // The first frame adds Start, Update and LateUpdate, in that order.
    rt.Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update",
                                               "a.LateUpdate"}));
}

struct Spawner : engine::Component {
    engine::Ref<Recorder> spawned;
    void Update() override {
        // The reference is empty only until the first spawn, so later frames make no second child.
        // CreateObject here is the free function, which works from inside a component without a
        // Runtime at hand.
        if (!spawned) spawned = &engine::CreateObject("child").AddComponent<Recorder>("b");
    }
};

TEST_F(LifecycleTest, ObjectMadeMidFrame_StartsAndUpdatesFromTheNextFrame) {
    auto& spawner = rt.CreateObject("s").AddComponent<Spawner>();
    rt.Step();
    ASSERT_TRUE(spawner.spawned);
    // The child was made while the frame's updates were running, and that frame must not pick it
    // up. Awake and OnEnable have run, but Start waits for the next frame.
    EXPECT_EQ(spawner.spawned->updates, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"b.Awake", "b.OnEnable"}));
    rt.Step();
    EXPECT_EQ(spawner.spawned->updates, 1);
    EXPECT_EQ(calls[2], "b.Start");
}

TEST_F(LifecycleTest, InactiveObject_DefersCreationUntilActivatedAndGetsNoUpdate) {
    Object& o = rt.CreateObject("a");
    o.SetActive(false);
    // Adding a component to an inactive object records nothing, not even Awake.
    auto& r = o.AddComponent<Recorder>("a");
    EXPECT_TRUE(calls.empty());
    rt.Step(2);
    EXPECT_EQ(r.updates, 0);
    o.SetActive(true);
    // Activation makes up for the held-back calls within SetActive itself, before any frame is
    // stepped.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    rt.Step();
    EXPECT_EQ(r.updates, 1);
    o.SetActive(false);
    EXPECT_EQ(calls.back(), "a.OnDisable");
}

TEST_F(LifecycleTest, ParentDeactivation_ReachesChildrenButNotTheirOwnInactiveState) {
    Object& parent = rt.CreateObject("p");
    Object& child = rt.CreateObject("c");
    child.GetTransform().SetParent(&parent.GetTransform());
    auto& r = child.AddComponent<Recorder>("c");
    parent.SetActive(false);
    EXPECT_FALSE(child.ActiveInHierarchy());
    // The child keeps its own flag while the parent is off, so switching the parent on is enough
    // to bring it back.
    EXPECT_TRUE(child.ActiveSelf());
    rt.Step();
    EXPECT_EQ(r.updates, 0);
    parent.SetActive(true);
    rt.Step();
    EXPECT_EQ(r.updates, 1);
}

TEST_F(LifecycleTest, BuildBatch_RunsCreationAfterTheBuilderSetFields) {
    std::string seenAtAwake;
    struct Reader : engine::Component {
        std::string field;
        std::string* seen = nullptr;
        // Dereferences seen without a check, so Awake has to run after the builder has set the
        // pointer. Outside a prefab's builder it would run inside AddComponent, before either
        // field was assigned.
        void Awake() override { *seen = field; }
    };
    engine::Prefab prefab{"thing", [&]() -> Object& {
                              Object& o = engine::CreateObject("thing");
                              auto& reader = o.AddComponent<Reader>();
                              reader.seen = &seenAtAwake;
                              reader.field = "assigned";
                              return o;
                          }};
    // The quaternion takes w first, so (1, 0, 0, 0) means no rotation.
    Object* made = rt.Instantiate(prefab, {2, 3, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(seenAtAwake, "assigned");
    EXPECT_EQ(made->GetTransform().Position(), glm::vec3(2, 3, 0));
}

TEST_F(LifecycleTest, Destroy_IsDeferredToTheEndOfTheFrame_DestroyImmediateIsNot) {
    Object& a = rt.CreateObject("a");
    a.AddComponent<Recorder>("a");
    Object& b = rt.CreateObject("b");
    b.AddComponent<Recorder>("b");
    engine::Ref<Object> refA(a), refB(b);
    rt.Step();
    // Drops the calls from creation and the first frame, so the lists below hold only what
    // destruction causes.
    calls.clear();

    rt.Destroy(&a);
    // Until the end of the frame the object stays fully usable: references hold and searches still
    // find it.
    EXPECT_TRUE(refA);
    EXPECT_EQ(rt.FindObject("a"), &a);
    rt.DestroyImmediate(&b);
    // References empty themselves when their target is gone, so holders can test them and need not
    // be told.
    EXPECT_FALSE(refB);
    EXPECT_EQ(calls, (std::vector<std::string>{"b.OnDisable", "b.OnDestroy"}));

    rt.Step();
    EXPECT_FALSE(refA);
    EXPECT_EQ(rt.FindObject("a"), nullptr);
    // "a" still had its update in the frame it was destroyed.
    EXPECT_EQ(calls, (std::vector<std::string>{"b.OnDisable", "b.OnDestroy", "a.Update",
                                               "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, DestroyAfterSeconds_EndsOnTheFrameItIsDue) {
    Object& a = rt.CreateObject("a");
    engine::Ref<Object> ref(a);
    rt.Destroy(&a, 0.5f);
    // At 60 frames a second 0.5 s is 30 frames: the object survives 29 and goes with the 30th.
    rt.Step(29);
    EXPECT_TRUE(ref);
    rt.Step();
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyingAParent_TakesItsChildrenAndNullsTheirRefs) {
    Object& parent = rt.CreateObject("p");
    Object& child = rt.CreateObject("c");
    child.GetTransform().SetParent(&parent.GetTransform());
    engine::Ref<Recorder> comp(child.AddComponent<Recorder>("c"));
    rt.Destroy(&parent);
    rt.Step();
    EXPECT_FALSE(comp);
    // Only the parent was passed to Destroy; a count of zero shows that the child went with it.
    EXPECT_EQ(rt.ObjectCount(), 0u);
}

TEST_F(LifecycleTest, FindAll_ReturnsCreationOrder_InactiveOnlyWhenAsked) {
    std::vector<Recorder*> made;
    for (int i = 0; i < 4; ++i) {
        made.push_back(&rt.CreateObject("o" + std::to_string(i)).AddComponent<Recorder>());
    }
    made[1]->GetObject().SetActive(false);
    auto active = rt.FindObjectsOfType<Recorder>();
    EXPECT_EQ(active, (std::vector<Recorder*>{made[0], made[2], made[3]}));
    auto all = rt.FindObjectsOfType<Recorder>(true);
    // The inactive object comes back in its own place in creation order and not at the end.
    EXPECT_EQ(all, made);
    EXPECT_EQ(rt.FindObjectOfType<Recorder>(), made[0]);
}

TEST_F(LifecycleTest, DisabledComponent_SkipsUpdatesAndStartUntilEnabled) {
    auto& r = rt.CreateObject("a").AddComponent<Recorder>("a");
    // Awake and OnEnable have already run inside AddComponent, but Start is still pending, and it
    // stays so for as long as the component is disabled.
    r.SetEnabled(false);
    rt.Step(2);
    EXPECT_EQ(r.updates, 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "a.Start"), 0);
    r.SetEnabled(true);
    rt.Step();
    EXPECT_EQ(r.updates, 1);
    // The delayed Start runs exactly once, in the first enabled frame.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "a.Start"), 1);
}

// Searches and update passes remember their answers between changes of the scene: each kind of
// change, made after both have run, must show in the very next search and the next frame.
TEST_F(LifecycleTest, SearchesAndUpdatesFollowEveryChangeOfTheScene) {
    struct Quiet : engine::Component {};  // keeps the empty updates
    Object& parent = rt.CreateObject("parent");
    Recorder& a = parent.AddComponent<Recorder>("a");
    Object& other = rt.CreateObject("other");
    other.AddComponent<Quiet>();
    Recorder* b = nullptr;
    Object* made = nullptr;
    // Steps one frame and returns the ids that were updated, in call order. The dot in ".Update"
    // matters: without it "a.LateUpdate" would match too and each id would appear twice.
    auto updated = [&] {
        calls.clear();
        rt.Step();
        std::vector<std::string> ids;
        for (const std::string& call : calls) {
            if (call.ends_with(".Update")) ids.push_back(call.substr(0, call.find('.')));
        }
        return ids;
    };
    auto found = [&] {
        std::vector<std::string> ids;
        for (Recorder* r : rt.FindObjectsOfType<Recorder>()) ids.push_back(r->id);
        Recorder* first = rt.FindObjectOfType<Recorder>();
        // The single search must agree with the head of the full list, and give null when that is
        // empty.
        EXPECT_EQ(first, ids.empty() ? nullptr : rt.FindObjectsOfType<Recorder>().front());
        return ids;
    };
    using Ids = std::vector<std::string>;
    struct Change {
        const char* what;
        std::function<void()> make;
        Ids found, updated;
    };
    // The rows build on each other, so their order matters: each starts from the scene the last
    // one left. Searches go by active objects and updates also by enabled components, which is why
    // a disabled "a" is still found but no longer updated. Once "c" hangs under "other",
    // activating "other" brings back both "b" and "c".
    const Change changes[] = {
        {"a component added",
         [&] { b = &other.AddComponent<Recorder>("b"); },
         {"a", "b"},
         {"a", "b"}},
        {"an object made",
         [&] {
             made = &rt.CreateObject("c");
             made->AddComponent<Recorder>("c");
         },
         {"a", "b", "c"},
         {"a", "b", "c"}},
        {"an object deactivated", [&] { other.SetActive(false); }, {"a", "c"}, {"a", "c"}},
        {"an object reparented under an inactive one",
         [&] { made->GetTransform().SetParent(&other.GetTransform()); },
         {"a"},
         {"a"}},
        {"an object activated", [&] { other.SetActive(true); }, {"a", "b", "c"}, {"a", "b", "c"}},
        {"a component disabled", [&] { a.SetEnabled(false); }, {"a", "b", "c"}, {"b", "c"}},
        {"a component destroyed", [&] { rt.DestroyImmediate(b); }, {"a", "c"}, {"c"}},
        {"an object destroyed", [&] { rt.DestroyImmediate(made); }, {"a"}, {}},
        {"a component enabled", [&] { a.SetEnabled(true); }, {"a"}, {"a"}},
    };
    // Runs both before the first change, so that there are remembered answers which could go
    // stale.
    ASSERT_EQ(found(), Ids{"a"});
    ASSERT_EQ(updated(), Ids{"a"});
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        EXPECT_EQ(found(), change.found);
        EXPECT_EQ(updated(), change.updated);
    }
}

}  // namespace
}  // namespace lifecycle_test
