/*
 * Checks how a track is drawn on: its end caps grow, its tube extends and a sound is played. The
 * fixture builds a track from knot positions, gives it a cap template and an extruded tube, and
 * steps the runtime's clock to the moments of interest. Its tests follow the growth over time, the
 * places of the caps and the way the extrude value sets the tube's range. The last test uses a
 * runtime of its own and collects the clips that the sound manager plays for each track type.
 */
#include <gtest/gtest.h>

#include <set>

#include "audio/SFXPool.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "scenes/GameSceneTemplates.h"
#include "track/CustomSplineExtrude.h"
#include "track/SplineObject.h"
#include "track/SplineShapeCreator.h"

namespace spline_object_test {
namespace {

class SplineObjectTest : public ::testing::Test {
  protected:
    engine::Runtime rt;

    SplineObject& Track(std::vector<glm::vec3> points,
                        SplineGroupType group = SplineGroupType::none) {
        engine::Object& o = rt.CreateObject("Spline");
        auto& holder = o.AddComponent<engine::SplineContainer>();
        for (const glm::vec3& p : points) {
            engine::BezierKnot k;
            k.position = p;
            holder.GetSpline().Add(k);
        }
        auto& track = o.AddComponent<SplineObject>();
        track.splineContainer = &holder;
        track.splineGroupType = group;
        track._splineAglet = GameSceneTemplates::Aglet();
        track._customSplineExtrude = SplineShapeCreator::ExtrudeSpline(
            &holder, engine::Material::Create("m"), 0.04f, "Splines", 1);
        return track;
    }
    // Steps one frame at a time and never back, so the times asked for must ascend. The 1e-6 keeps
    // rounding in the clock from costing an extra frame.
    void Until(float seconds) {
        while (rt.GetClock().time + 1e-6 < seconds) rt.Step(1);
    }
};

TEST_F(SplineObjectTest, DrawOn_CapsAndTubeFollowTheirTimes) {
    SplineObject& track = Track({{0, 0, 0}, {3, 0, 0}});
    track.DrawOnSpline(0.4f, {1, 0, 0, 1}, nullptr);
    ASSERT_EQ(track.agletsList.size(), 2u);
    engine::Transform& first = track.agletsList[0]->GetTransform();
    engine::Transform& last = track.agletsList[1]->GetTransform();
    auto tube = [&] { return track._customSplineExtrude->Range().y; };
    EXPECT_EQ(tube(), 0.0f);
    // With a delay of 0.4 the first cap starts to grow after 0.4 and has its full 0.175 by 0.6.
    // The tube is under way by 0.5 and complete at 1.15; the last cap is still at 0 then and is
    // full by 1.35.
    struct Mark {
        float at;
        float firstCap, lastCap, tubeEnd;  // -1: strictly between 0 and full
    } marks[] = {{0.4f, 0, 0, 0},           {0.5f, -1, 0, -1},     {0.6f, 0.175f, 0, -1},
                 {1.1f, 0.175f, 0, -1},     {1.15f, 0.175f, 0, 1}, {1.25f, 0.175f, -1, 1},
                 {1.35f, 0.175f, 0.175f, 1}};
    auto check = [](float value, float expected, const char* what, float at) {
        // A negative expectation marks a value in motion: it must be above 0 here, and the loop
        // also holds the tube below 1.
        if (expected < 0) {
            EXPECT_GT(value, 0.0f) << what << " at " << at;
        } else {
            EXPECT_NEAR(value, expected, 1e-4f) << what << " at " << at;
        }
    };
    for (const Mark& m : marks) {
        Until(m.at);
        check(first.LocalScale().x, m.firstCap, "first cap", m.at);
        check(last.LocalScale().x, m.lastCap, "last cap", m.at);
        if (m.tubeEnd < 0) {
            EXPECT_GT(tube(), 0.0f) << m.at;
            EXPECT_LT(tube(), 1.0f) << m.at;
        } else {
            EXPECT_NEAR(tube(), m.tubeEnd, 1e-4f) << "tube at " << m.at;
        }
    }
    EXPECT_EQ(track.agletsList[0]->color, engine::Color(1, 0, 0, 1));
}

TEST_F(SplineObjectTest, DrawOn_CapsStandOnTheEndKnotsInFrontByGroup) {
    // More negative z is further in front, so caps on a rotatable or bolted track lie 0.01 before
    // those on a plain one and use the next layer, 9 instead of 8.
    struct Case {
        SplineGroupType group;
        float z;
        int layer;
    } cases[] = {{SplineGroupType::none, -0.05f, 8},
                 {SplineGroupType::rotatable, -0.06f, 9},
                 {SplineGroupType::bolted, -0.06f, 9}};
    for (const Case& c : cases) {
        SplineObject& track = Track({{1, 2, 0}, {1, 4, 0}}, c.group);
        track.DrawOnSpline(0.0f, {1, 1, 1, 1}, nullptr);
        ASSERT_EQ(track.agletsList.size(), 2u);
        glm::vec3 a = track.agletsList[0]->GetTransform().Position();
        glm::vec3 b = track.agletsList[1]->GetTransform().Position();
        EXPECT_NEAR(a.z, c.z, 1e-6f);
        EXPECT_EQ(glm::vec2(a), glm::vec2(1, 2));
        EXPECT_EQ(glm::vec2(b), glm::vec2(1, 4));
        EXPECT_EQ(track.agletsList[0]->GetObject().layer, c.layer);
        EXPECT_EQ(track.agletsList[0]->GetTransform().Parent(), &track.GetTransform());
    }
    // One knot: both caps on it.
    SplineObject& dot = Track({{2, 2, 0}});
    dot.DrawOnSpline(0.0f, {1, 1, 1, 1}, nullptr);
    EXPECT_EQ(glm::vec2(dot.agletsList[1]->GetTransform().Position()), glm::vec2(2, 2));
}

TEST_F(SplineObjectTest, ExtrudeValue_CoversThatShareOfTheTrack) {
    SplineObject& track = Track({{0, 0, 0}, {2, 0, 0}});
    track.ChangeSplineExtrudeValue(0.0f);
    EXPECT_EQ(track._customSplineExtrude->Range(), glm::vec2(0, 0));
    track.ChangeSplineExtrudeValue(1.0f);
    EXPECT_EQ(track._customSplineExtrude->Range(), glm::vec2(0, 1));
    EXPECT_FALSE(track._customSplineExtrude->m_Mesh->positions.empty());
    // The draw-on tween reaches it by name.
    EXPECT_TRUE(track.InvokeFloatOperation("ChangeSplineExtrudeValue", 0.5f));
    EXPECT_EQ(track._customSplineExtrude->Range(), glm::vec2(0, 0.5f));
}

TEST(DrawOnSplineManager, PlaysOneClipOfTheTypesRange) {
    engine::Runtime rt;
    SFXPool* pool = nullptr;
    DrawOnSplineManager* manager = nullptr;
    {
        // The batch closes at the end of this block, before the pool is linked and the clips are
        // added; the pointers are declared outside so that they outlive it.
        engine::Runtime::BuildBatch batch(rt);
        pool = &rt.CreateObject("pool").AddComponent<SFXPool>();
        manager = &rt.CreateObject("draw").AddComponent<DrawOnSplineManager>();
    }
    manager->sfxPool = pool;
    // The number in a clip's name is its index in drawOnSounds. The loop below cuts it out of the
    // name again to learn which clip was played.
    for (int i = 0; i < 18; ++i) {
        manager->drawOnSounds.push_back(std::make_shared<engine::AudioClip>(
            "drawOnSounds_" + std::to_string(i), 8000, std::vector<float>(80, 0.1f)));
    }
    struct Case {
        SplineType type;
        int first, last;
    } cases[] = {{SplineType::Straight, 0, 5},
                 {SplineType::RightAngle, 6, 9},
                 {SplineType::UTurn, 10, 13},
                 {SplineType::DoubleUTurn, 14, 17}};
    auto& audio = rt.Service<engine::AudioSystem>();
    for (const Case& c : cases) {
        std::set<int> seen;
        // The pick varies, so it is repeated until a whole range has practically certainly turned
        // up: with six equally likely clips, the chance of missing a given one in 200 draws is
        // about 1.5e-16.
        for (int n = 0; n < 200; ++n) {
            manager->PlaySplineSound(c.type, 0.0f);
            rt.Step(1);
            for (const auto& played : audio.TakePlayed()) {
                seen.insert(std::stoi(played.clip.substr(std::string("drawOnSounds_").size())));
            }
        }
        EXPECT_EQ(*seen.begin(), c.first) << EnumName(c.type);
        EXPECT_EQ(*seen.rbegin(), c.last) << EnumName(c.type);
        // With the lowest and highest index fixed, the size shows that no index between them is
        // missing: 5 - 0 + 1 = 6 for a straight.
        EXPECT_EQ(static_cast<int>(seen.size()), c.last - c.first + 1);
    }
    // 7 is none of the four types in the table, and such a type plays nothing. The loop took the
    // played clips after each step, so none of its clips should remain here.
    manager->PlaySplineSound(static_cast<SplineType>(7), 0.0f);
    rt.Step(1);
    EXPECT_TRUE(audio.TakePlayed().empty());
}

}  // namespace
}  // namespace spline_object_test
