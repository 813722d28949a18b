/*
 * Plays the feedback clips on a piece and checks that they move only its child named offset and
 * leave it where it rested. A trigger is set first and taken up by the next step of the runtime,
 * so the tests place steps, further triggers and stops around that moment to check restarts and
 * cancelled plays.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Runtime.h"
#include "engine/log/Log.h"

namespace engine {
namespace animator_test {
namespace {

class AnimatorTest : public ::testing::Test {
  protected:
    Runtime rt;
    Object& piece = rt.CreateObject("piece");
    Object& offset = rt.CreateObject("offset");
    Animator* animator = nullptr;

    void SetUp() override {
        offset.GetTransform().SetParent(&piece.GetTransform(), false);
        // The rest position is not the origin, so a clip that ended at zero instead of at rest
        // would be caught.
        offset.GetTransform().SetLocalPosition({0, 0, -0.1f});
        animator = &piece.AddComponent<Animator>();
        for (auto& clip : FeedbackClips()) animator->AddClip(clip);
        rt.Step(1);
    }
};

TEST_F(AnimatorTest, EveryFeedbackClipMovesTheOffsetAndReturnsToRest) {
    for (const char* name : {"Jiggle", "JIggle_Rot", "JiggleAndRot", "Punch", "RotBack"}) {
        SCOPED_TRACE(name);
        Transform& t = offset.GetTransform();
        glm::vec3 restPos = t.LocalPosition();
        animator->SetTrigger(name);
        // Keeps the largest departure seen in position, rotation or scale, because a clip may use
        // just one of them.
        float moved = 0.0f;
        for (int i = 0; i < 60; ++i) {
            rt.Step(1);
            moved = std::max({moved, glm::length(t.LocalPosition() - restPos),
                              std::abs(glm::angle(t.LocalRotation())),
                              glm::length(t.LocalScale() - glm::vec3(1.0f))});
        }
        EXPECT_GT(moved, 0.01f) << "the clip must show";
        EXPECT_FALSE(animator->IsPlaying());
        EXPECT_EQ(t.LocalPosition(), restPos);
        EXPECT_EQ(t.LocalScale(), glm::vec3(1.0f));
        EXPECT_NEAR(glm::angle(t.LocalRotation()), 0.0f, 1e-6f);
        // The piece itself never moves.
        EXPECT_EQ(piece.GetTransform().LocalPosition(), glm::vec3(0.0f));
    }
}

TEST_F(AnimatorTest, TriggerSetTwiceInAFramePlaysOnce) {
    animator->SetTrigger("Jiggle");
    animator->SetTrigger("Jiggle");
    rt.Step(1);
    EXPECT_EQ(animator->PlayingClip(), "Jiggle");
    // This makes eighteen frames since the triggers, 0.3 s at 60 a second, with the clip still on
    // its last frame. Two more end it, while a second play would run to about frame 36.
    rt.Step(17);  // the shake lasts 0.3 s; a queued second play would still be running after
    EXPECT_TRUE(animator->IsPlaying());
    rt.Step(2);
    EXPECT_FALSE(animator->IsPlaying());
}

TEST_F(AnimatorTest, StopAtRestEndsAClipMidwayAndDropsAPendingOne) {
    Transform& t = offset.GetTransform();
    const glm::vec3 rest = t.LocalPosition();
    animator->SetTrigger("JiggleAndRot");
    rt.Step(5);
    ASSERT_TRUE(animator->IsPlaying());
    ASSERT_NE(t.LocalPosition(), rest);
    animator->StopAtRest();
    EXPECT_FALSE(animator->IsPlaying());
    EXPECT_EQ(t.LocalPosition(), rest);
    EXPECT_NEAR(glm::angle(t.LocalRotation()), 0.0f, 1e-6f);

    animator->SetTrigger("Jiggle");
    // No step lies between the trigger and the stop, so the clip has not begun and the stop must
    // discard the waiting trigger itself.
    animator->StopAtRest();
    rt.Step(1);
    EXPECT_FALSE(animator->IsPlaying()) << "a trigger set before the stop must not play";
    EXPECT_EQ(t.LocalPosition(), rest);
}

TEST_F(AnimatorTest, RetriggerRestartsFromRestNotFromThePose) {
    animator->SetTrigger("Jiggle");
    rt.Step(4);
    // Four frames in, the offset is away from rest. If the restart took that pose as its rest, the
    // clip would settle there and the final position would be off.
    animator->SetTrigger("Jiggle");
    rt.Step(40);
    EXPECT_EQ(offset.GetTransform().LocalPosition(), glm::vec3(0, 0, -0.1f));
}

TEST_F(AnimatorTest, UnknownTriggerWarnsAndDoesNothing) {
    // The capture is in place before the trigger is set, so the warning is caught whether it comes
    // at the call or in the step.
    LogCapture log;
    animator->SetTrigger("Spin");
    rt.Step(1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Spin"));
    EXPECT_FALSE(animator->IsPlaying());
}

}  // namespace
}  // namespace animator_test
}  // namespace engine
