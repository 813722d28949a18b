/*
 * Drives a tube component inside a small runtime and checks its settings, the mesh it builds and
 * the moments at which it rebuilds. The fixture sets up one object with a curve holder, a straight
 * curve of 3 units, and a tube that reads it. Rebuilds are observed through the mesh: its version
 * goes up by one with each rebuild, and its bounds show how far the tube reaches. Frames pass only
 * when a test calls rt.Step, each 1/60 s long, so timing can be checked to the exact frame.
 */
#include "track/CustomSplineExtrude.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Runtime.h"
#include "engine/curve/CurveFixtures.h"
#include "engine/log/Log.h"
#include "engine/render/Mesh.h"

namespace custom_spline_extrude_test {
namespace {

using namespace curve_fixtures;

// The default member initialisers build the scene in declaration order: runtime, object, holder,
// tube. The constructor body runs after them, when the curve can be filled and the holder
// connected.
class CustomSplineExtrudeTest : public ::testing::Test {
  protected:
    CustomSplineExtrudeTest() {
        holder.GetSpline() = Straight(3.0f);
        tube.m_Container = &holder;
    }

    // Looks the mesh up anew on each call, because a test may give the filter another one.
    engine::Mesh& FilterMesh() { return *object.GetComponent<engine::MeshFilter>()->mesh; }

    // Has to come first, as the references below are initialised from it.
    engine::Runtime rt;
    engine::Object& object = rt.CreateObject("track");
    engine::SplineContainer& holder = object.AddComponent<engine::SplineContainer>();
    CustomSplineExtrude& tube = object.AddComponent<CustomSplineExtrude>();
};

TEST_F(CustomSplineExtrudeTest, SettersClampToUsableValues) {
    // std::function lets one table hold both float and int settings; the int ones convert the
    // value on its way in and out.
    struct Case {
        const char* name;
        std::function<void(float)> set;
        std::function<float()> get;
        float value;
        float stored;
    } cases[] = {
        {"radius 0", [&](float v) { tube.SetRadius(v); }, [&] { return tube.Radius(); }, 0.0f,
         0.00001f},
        {"negative radius", [&](float v) { tube.SetRadius(v); }, [&] { return tube.Radius(); },
         -1.0f, 0.00001f},
        {"radius kept", [&](float v) { tube.SetRadius(v); }, [&] { return tube.Radius(); }, 0.04f,
         0.04f},
        {"sides 2", [&](float v) { tube.SetSides(int(v)); }, [&] { return float(tube.Sides()); },
         2.0f, 3.0f},
        {"sides kept", [&](float v) { tube.SetSides(int(v)); }, [&] { return float(tube.Sides()); },
         5.0f, 5.0f},
        {"segments 0", [&](float v) { tube.SetSegmentsPerUnit(v); },
         [&] { return tube.SegmentsPerUnit(); }, 0.0f, 0.0001f},
        {"segments kept", [&](float v) { tube.SetSegmentsPerUnit(v); },
         [&] { return tube.SegmentsPerUnit(); }, 50.0f, 50.0f},
        {"frequency 0", [&](float v) { tube.SetRebuildFrequency(int(v)); },
         [&] { return float(tube.RebuildFrequency()); }, 0.0f, 1.0f},
        {"frequency kept", [&](float v) { tube.SetRebuildFrequency(int(v)); },
         [&] { return float(tube.RebuildFrequency()); }, 12.0f, 12.0f},
    };
    for (const Case& c : cases) {
        c.set(c.value);
        // An exact match works because the stored limits are the same float values as those in the
        // table.
        EXPECT_EQ(c.get(), c.stored) << c.name;
    }

    // A reversed range is put in order rather than refused: {0.8, 0.2} is stored as {0.2, 0.8}. A
    // range already in order is kept.
    tube.SetRange({0.8f, 0.2f});
    EXPECT_EQ(tube.Range(), glm::vec2(0.2f, 0.8f));
    tube.SetRange({0.1f, 0.9f});
    EXPECT_EQ(tube.Range(), glm::vec2(0.1f, 0.9f));
}

TEST_F(CustomSplineExtrudeTest, StartsWithTheDefaultsAndAMeshFilter) {
    // Has no mesh filter of its own, so the one found below was added by the tube component.
    engine::Object& bare = rt.CreateObject("bare");
    auto& fresh = bare.AddComponent<CustomSplineExtrude>();
    EXPECT_NE(bare.GetComponent<engine::MeshFilter>(), nullptr);
    EXPECT_EQ(fresh.m_Container, nullptr);
    EXPECT_FALSE(fresh.m_RebuildOnSplineChange);
    EXPECT_EQ(fresh.m_RebuildFrequency, 30);
    EXPECT_TRUE(fresh.m_UpdateColliders);
    EXPECT_EQ(fresh.m_Sides, 8);
    EXPECT_EQ(fresh.m_SegmentsPerUnit, 4.0f);
    EXPECT_TRUE(fresh.m_Capped);
    EXPECT_EQ(fresh.m_Radius, 0.25f);
    EXPECT_EQ(fresh.m_Range, glm::vec2(0.0f, 1.0f));
    EXPECT_EQ(fresh.m_Mesh, nullptr);
    // Without a container both properties give null, so callers have to check before they use
    // them.
    EXPECT_EQ(fresh.Spline(), nullptr);
    EXPECT_EQ(fresh.Splines(), nullptr);
    // It makes no mesh until asked.
    rt.Step(3);
    // The filter already holds a mesh object, but one without vertices, even after three frames.
    EXPECT_TRUE(bare.GetComponent<engine::MeshFilter>()->mesh->positions.empty());

    // An object that has a filter keeps that one.
    engine::Object& filtered = rt.CreateObject("filtered");
    auto& own = filtered.AddComponent<engine::MeshFilter>();
    filtered.AddComponent<CustomSplineExtrude>();
    // Checks the count as well as the identity, so a second filter added beside the first would be
    // noticed.
    EXPECT_EQ(filtered.GetComponents<engine::MeshFilter>().size(), 1u);
    EXPECT_EQ(filtered.GetComponent<engine::MeshFilter>(), &own);
}

TEST_F(CustomSplineExtrudeTest, SplinePropertiesReadTheHolder) {
    EXPECT_EQ(tube.Spline(), &holder.splines.front());
    EXPECT_EQ(tube.Splines(), &holder.splines);
    // With no curves left there is no first one to return, so Spline() is null, while Splines()
    // still points at the holder's list, now empty.
    holder.splines.clear();
    EXPECT_EQ(tube.Spline(), nullptr);
    EXPECT_EQ(tube.Splines(), &holder.splines);
}

TEST_F(CustomSplineExtrudeTest, RebuildFillsTheFiltersMeshOverTheRange) {
    // The 3-unit straight has a section of 8 corners at each end of the range, two caps of 9 and
    // the edge fringe's two vertices a section; it reaches as far along as the range does.
    constexpr size_t kStraight = 2 * 8 + 18 + 2 * 2;
    // kStraight comes to 16 + 18 + 4 = 38 vertices. Half the range gives as many as the whole,
    // because a straight piece needs sections only at its ends; just the reach differs, 0.5 * 3 =
    // 1.5 units against 3.
    struct Case {
        glm::vec2 range;
        size_t vertices;
        float reach;
    } cases[] = {{{0, 0}, 0, 0.0f}, {{0, 0.5f}, kStraight, 1.5f}, {{0, 1}, kStraight, 3.0f}};
    // All rows use the same tube, so each rebuild has to replace the earlier vertices; adding to
    // them would break the counts.
    for (const Case& c : cases) {
        tube.SetRange(c.range);
        tube.Rebuild();
        EXPECT_EQ(FilterMesh().positions.size(), c.vertices) << c.range.y;
        EXPECT_NEAR(FilterMesh().bounds.max.x, c.reach, 1e-5f) << c.range.y;
    }
    EXPECT_EQ(tube.m_Mesh, object.GetComponent<engine::MeshFilter>()->mesh);

    // The mesh is taken from the filter at every rebuild.
    auto replacement = std::make_shared<engine::Mesh>();
    // Swaps the mesh behind the tube's back; a tube that held on to its earlier m_Mesh would go on
    // filling the old one.
    object.GetComponent<engine::MeshFilter>()->mesh = replacement;
    tube.Rebuild();
    EXPECT_EQ(tube.m_Mesh, replacement);
    EXPECT_EQ(replacement->positions.size(), kStraight);
}

TEST(CustomSplineExtrude, RebuildWithoutCurveOrMeshLogsAndKeepsTheOldMesh) {
    using Break = std::function<void(engine::Runtime&, engine::Object&, engine::SplineContainer&,
                                     CustomSplineExtrude&)>;
    // Each row names one thing to break and part of the error expected. In the destroyed holder's
    // row nothing here resets m_Container, so the tube has to notice by itself that its holder is
    // gone.
    struct Case {
        const char* name;
        Break breakIt;
        const char* message;
    } cases[] = {
        {"no holder", [](auto&, auto&, auto&, auto& t) { t.m_Container = nullptr; },
         "no valid spline container"},
        {"holder destroyed", [](auto& rt, auto&, auto& h, auto&) { rt.DestroyImmediate(&h); },
         "no valid spline container"},
        {"holder without curves", [](auto&, auto&, auto& h, auto&) { h.splines.clear(); },
         "no valid spline container"},
        {"filter without mesh",
         [](auto&, auto& o, auto&, auto&) {
             // The parameter o is declared auto, so the compiler needs the template keyword to
             // read GetComponent as a template here.
             o.template GetComponent<engine::MeshFilter>()->mesh = nullptr;
         },
         "no writable mesh"},
    };
    for (const Case& c : cases) {
        // A new runtime for each row, because every break damages the scene for good.
        engine::Runtime rt;
        engine::Object& o = rt.CreateObject("broken track");
        auto& h = o.AddComponent<engine::SplineContainer>();
        h.GetSpline() = Straight(1.0f);
        auto& t = o.AddComponent<CustomSplineExtrude>();
        t.m_Container = &h;
        // One good rebuild first, so that there is a filled mesh and a schedule for the failed
        // rebuild to leave alone.
        t.Rebuild();
        // Holding the pointer keeps the mesh alive and readable after a row takes it away from the
        // filter.
        std::shared_ptr<engine::Mesh> built = o.GetComponent<engine::MeshFilter>()->mesh;
        uint64_t version = built->version;
        float scheduled = t.m_NextScheduledRebuild;

        c.breakIt(rt, o, h, t);
        // Starts after the break, so only messages from the failing rebuild are counted.
        engine::LogCapture log;
        t.Rebuild();
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1) << c.name;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.message)) << c.name;
        EXPECT_TRUE(log.Contains("broken track")) << c.name;
        // An unchanged version shows that the old mesh was not touched, and the next check that it
        // was not emptied.
        EXPECT_EQ(built->version, version) << c.name;
        EXPECT_FALSE(built->positions.empty()) << c.name;
        // A failed rebuild must not push back the time of the next one.
        EXPECT_EQ(t.m_NextScheduledRebuild, scheduled) << c.name;
    }
}

TEST_F(CustomSplineExtrudeTest, RebuildSchedulesTheNextOne) {
    tube.SetRebuildFrequency(20);
    rt.Step(30);
    tube.Rebuild();
    // Thirty frames of 1/60 s make 0.5 s, and a frequency of 20 per second adds 1/20 = 0.05 s, so
    // the next rebuild is due at 0.55 s.
    EXPECT_NEAR(tube.m_NextScheduledRebuild, 0.5f + 0.05f, 1e-5f);
}

TEST_F(CustomSplineExtrudeTest, ChangeOfItsOwnCurveRequestsARebuild) {
    engine::Object& elsewhere = rt.CreateObject("other track");
    auto& otherHolder = elsewhere.AddComponent<engine::SplineContainer>();
    struct Case {
        const char* name;
        bool listening;
        bool enabled;
        engine::SplineContainer* changed;
        bool requested;
    } cases[] = {
        {"own curve", true, true, &holder, true},
        {"another holder's curve", true, true, &otherHolder, false},
        {"not listening", false, true, &holder, false},
        {"disabled", true, false, &holder, false},
    };
    for (const Case& c : cases) {
        // The rows share one tube, so a request left by the row before has to be cleared first.
        tube.m_RebuildRequested = false;
        tube.m_RebuildOnSplineChange = c.listening;
        tube.SetEnabled(c.enabled);
        // No frame is stepped before the check, so the flag shows the direct effect of the
        // notification, before any rebuild could serve it.
        c.changed->NotifyChanged();
        EXPECT_EQ(tube.m_RebuildRequested, c.requested) << c.name;
    }
}

// Regression: nothing cleared the request, so one reported change rebuilt the tube at the full
// rebuild rate for as long as it lived.
TEST_F(CustomSplineExtrudeTest, OneChangeRebuildsOnce) {
    tube.m_RebuildOnSplineChange = true;
    // The curve set up by the fixture is itself a change, served on the first frame.
    rt.Step(1);
    EXPECT_NEAR(FilterMesh().bounds.max.x, 3.0f, 1e-5f);
    // Ten quiet frames let the wait between rebuilds run out, so the edit below can be served in
    // its own frame.
    rt.Step(10);
    uint64_t before = FilterMesh().version;

    // An edit nobody reports is noticed by the holder and served in the same frame.
    holder.GetSpline().Add(Knot({3, 2}, {0, 0}, {0, 0}));
    rt.Step(1);
    // Exactly one more: the edit was noticed, and it was not served twice.
    EXPECT_EQ(FilterMesh().version, before + 1);
    EXPECT_FALSE(tube.m_RebuildRequested);
    EXPECT_NEAR(FilterMesh().bounds.max.y, 2.0f, 1e-5f) << "the tube reaches the new knot";

    // These 120 frames last 2 seconds. At the default frequency of 30, a request that was never
    // cleared would cause dozens of rebuilds in that time.
    rt.Step(120);
    EXPECT_EQ(FilterMesh().version, before + 1) << "rebuilt again without a change";
}

TEST_F(CustomSplineExtrudeTest, RequestsWaitForTheRebuildRate) {
    tube.m_RebuildOnSplineChange = true;
    // Ten rebuilds a second means at least 0.1 s, or 6 frames, between two of them.
    tube.SetRebuildFrequency(10);
    rt.Step(1);
    tube.Rebuild();  // at 1/60 s: the next may come at 7/60 s
    uint64_t before = FilterMesh().version;
    holder.NotifyChanged();
    // This brings the time to 6/60 s, one frame short of the allowed 7/60 s.
    rt.Step(5);
    EXPECT_EQ(FilterMesh().version, before) << "too early";
    // A request that comes too early is kept for later, not dropped.
    EXPECT_TRUE(tube.m_RebuildRequested);
    rt.Step(1);
    EXPECT_EQ(FilterMesh().version, before + 1);
    // Half a second is enough for several more rebuilds, so an unchanged version shows that the
    // served request was cleared.
    rt.Step(30);
    EXPECT_EQ(FilterMesh().version, before + 1);
}

TEST_F(CustomSplineExtrudeTest, CreatesAnEmptyMeshNamedLikeItsObject) {
    std::shared_ptr<engine::Mesh> mesh = tube.CreateMeshAsset();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->name, "track");
    EXPECT_TRUE(mesh->positions.empty());
    // Each call makes a new mesh, so two tubes given one each do not share vertices.
    EXPECT_NE(mesh, tube.CreateMeshAsset());
}

// Regression: a tween that grew a link set its range and nothing rebuilt the tube, so links
// stayed invisible until some piece moved.
TEST_F(CustomSplineExtrudeTest, RangeChangeRebuildsOnceOnTheNextFrame) {
    // Starts from an empty tube, as a link does before it grows. Listening for curve changes is
    // off by default, so the rebuilds below come from the range alone.
    tube.SetRange({0.0f, 0.0f});
    tube.Rebuild();
    rt.Step(1);
    ASSERT_TRUE(FilterMesh().positions.empty()) << "a range of (0, 0) shows nothing";
    // Read after the step, so a rebuild left over from the setup is not counted as the result of
    // the next range change.
    const uint64_t before = FilterMesh().version;

    tube.SetRange({0.0f, 0.5f});
    // The setter only asks for a rebuild and leaves the mesh alone until the next frame.
    EXPECT_EQ(FilterMesh().version, before) << "rebuilt at once";
    rt.Step(1);
    EXPECT_EQ(FilterMesh().version, before + 1);
    EXPECT_NEAR(FilterMesh().bounds.max.x, 1.5f, 1e-5f);

    // Setting the range it has is no change; a whole range shows more of the curve.
    tube.SetRange({0.0f, 0.5f});
    // Five frames give a wrongly requested rebuild time to show up.
    rt.Step(5);
    EXPECT_EQ(FilterMesh().version, before + 1);
    tube.SetRange({0.0f, 1.0f});
    rt.Step(1);
    EXPECT_EQ(FilterMesh().version, before + 2);
    // The whole range reaches the end of the 3-unit curve, where the half range before it stopped
    // at 1.5.
    EXPECT_NEAR(FilterMesh().bounds.max.x, 3.0f, 1e-5f);
}

}  // namespace
}  // namespace custom_spline_extrude_test
