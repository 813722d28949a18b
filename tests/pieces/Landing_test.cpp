#include <gtest/gtest.h>

#include <algorithm>

#include "pieces/MoveBoard.h"

namespace {

class LandingTest : public ::testing::Test, public MoveBoard {};

TEST_F(LandingTest, OvershootFollowsTheMomentumAndReturnsWithinATenth) {
    struct Case {
        int momentum;
        glm::vec2 offset;
    };
    const Case cases[] = {{0, {0, 1}},   {1, {1, 1}},  {2, {1, 0}},  {3, {1, -1}}, {4, {0, -1}},
                          {5, {-1, -1}}, {6, {-1, 0}}, {7, {-1, 1}}, {8, {0, 0}},  {-1, {0, 0}}};
    Piece& p = MakePiece({0, 0});
    PieceMover& m = *p.pieceMover;
    engine::Object& go = *p.pivot;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.momentum);
        PieceMoverTestAccess::Momentum(m) = c.momentum;
        const glm::vec3 final(5, 5, 0);
        m.Overshoot(final, go, 0.07f);
        const glm::vec3 pushed = go.GetTransform().Position();
        EXPECT_NEAR(pushed.x, 5 + 0.07f * c.offset.x, 1e-5f);
        EXPECT_NEAR(pushed.y, 5 + 0.07f * c.offset.y, 1e-5f);
        rt.Step(6);
        EXPECT_NEAR(glm::distance(go.GetTransform().Position(), final), 0.0f, 1e-5f);
    }
}

TEST_F(LandingTest, BumpSoundFollowsTheSizeOfThePieceHit) {
    struct Case {
        glm::vec2 size;
        PieceType type;
        const char* clip;
    };
    const Case cases[] = {
        {{1, 1}, PieceType::mini, "bumped_mini"},   {{1, 1}, PieceType::normal, "bumped_small"},
        {{2, 3}, PieceType::normal, "bumped_med"},  {{3, 2}, PieceType::normal, "bumped_med"},
        {{3, 3}, PieceType::normal, "bumped_lrg"},  {{1, 3}, PieceType::normal, "bumped_lrg"},
        {{4, 4}, PieceType::normal, "bumped_small"}};
    Track({{0, 0, 0}, {9, 0, 0}});
    Piece& mover = MakePiece({0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        Piece& hit = MakePiece({8, 8}, c.size, c.type);
        PieceMoverTestAccess::Bumped(*mover.pieceMover) = &hit;
        PieceMoverTestAccess::Momentum(*mover.pieceMover) = 2;
        Sounds();
        mover.pieceMover->BumpPiece();
        const std::vector<engine::PlayedSound> played =
            rt.Service<engine::AudioSystem>().TakePlayed();
        ASSERT_EQ(played.size(), 2u);
        // Two layers at once: a detuned one at 0.8, then the plain one.
        EXPECT_EQ(played[0].clip, c.clip);
        EXPECT_FLOAT_EQ(played[0].volume, 0.8f);
        EXPECT_GE(played[0].pitch, 0.95f);
        EXPECT_LE(played[0].pitch, 1.05f);
        EXPECT_EQ(played[1].clip, c.clip);
        EXPECT_FLOAT_EQ(played[1].volume, 1.0f);
        EXPECT_FLOAT_EQ(played[1].pitch, 1.0f);
        EXPECT_NEAR(hit.GetTransform().Position().x, 8.1f, 1e-5f);
    }
}

TEST_F(LandingTest, CoupledMoveBumpsSilentlyButStillNudges) {
    Piece& mover = MakePiece({0, 0});
    Piece& hit = MakePiece({3, 3}, {2, 2});
    PieceMoverTestAccess::Bumped(*mover.pieceMover) = &hit;
    PieceMoverTestAccess::Momentum(*mover.pieceMover) = 0;
    mover.pieceMover->coupled = true;
    mover.pieceMover->BumpPiece();
    EXPECT_TRUE(Sounds().empty());
    EXPECT_NEAR(hit.GetTransform().Position().y, 3.1f, 1e-5f);
}

TEST_F(LandingTest, SlideLoopFadesInAndANewMoveCancelsThePendingStop) {
    engine::Object& o = rt.CreateObject("Slide");
    engine::AudioSource& source = o.AddComponent<engine::AudioSource>();
    source.clip = Clip("slide");
    source.SetLoop(true);
    Piece& p = MakePiece({0, 0});
    PieceMover& m = *p.pieceMover;
    m.audioSource_Sliding = &source;

    m.StartSlideSound();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_FLOAT_EQ(source.Volume(), 0.0f);
    EXPECT_GE(source.Pitch(), 0.96f);
    EXPECT_LE(source.Pitch(), 1.04f);
    rt.Step(4);
    EXPECT_GE(source.Volume(), 0.2f * 0.95f - 1e-6f);
    EXPECT_LE(source.Volume(), 0.2f + 1e-6f);

    m.StopSlideSound();
    rt.Step(6);
    EXPECT_TRUE(source.IsPlaying());
    m.StartSlideSound();
    rt.Step(20);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_GT(source.Volume(), 0.18f);

    m.StopSlideSound();
    rt.Step(14);
    EXPECT_FALSE(source.IsPlaying());
}

}  // namespace
