/*
 * Checks how a move ends: the push past the rest position, the sounds of a bump or landing, the
 * sliding loop's fade and the nudge given to a neighbour. The fixture tests call one part of that
 * ending directly on a mover, setting its momentum and bumped piece by hand where needed. The two
 * plain tests swipe pieces on a fresh board per case and step frames until things settle. Reading
 * the played sounds also empties the record, so each check sees only what came after the last
 * read.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "pieces/PieceBoard.h"

namespace landing_test {
namespace {

class LandingTest : public ::testing::Test, public PieceBoard {
  public:
    LandingTest() : PieceBoard(kPlayedMoves) {}
};

TEST_F(LandingTest, OvershootFollowsTheMomentumAndReturnsWithinATenth) {
    struct Case {
        int momentum;
        glm::vec2 offset;
    };
    // Momentum counts eighth turns clockwise from north: 0 is +y, 2 is +x, 6 is -x. Diagonals are
    // not normalised, so momentum 1 pushes to (5.07, 5.07). 8 and -1 lie outside the range and
    // must give no push.
    const Case cases[] = {{0, {0, 1}},   {1, {1, 1}},  {2, {1, 0}},  {3, {1, -1}}, {4, {0, -1}},
                          {5, {-1, -1}}, {6, {-1, 0}}, {7, {-1, 1}}, {8, {0, 0}},  {-1, {0, 0}}};
    Piece& p = PlacePiece({0, 0});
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
        // The push is applied within the call itself; the way back needs frames, and six must be
        // enough.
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
    // The type counts before the size: a 1 by 1 mini has a clip of its own. 2 by 3 and 3 by 2
    // sound alike, 1 by 3 counts as large, and 4 by 4 gets the same clip as 1 by 1.
    const Case cases[] = {
        {{1, 1}, PieceType::mini, "bumped_mini"},   {{1, 1}, PieceType::normal, "bumped_small"},
        {{2, 3}, PieceType::normal, "bumped_med"},  {{3, 2}, PieceType::normal, "bumped_med"},
        {{3, 3}, PieceType::normal, "bumped_lrg"},  {{1, 3}, PieceType::normal, "bumped_lrg"},
        {{4, 4}, PieceType::normal, "bumped_small"}};
    Track({{0, 0, 0}, {9, 0, 0}});
    Piece& mover = PlacePiece({0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        // Stands off the track at y = 0, so it takes no waypoint and the pieces of earlier cases
        // can stay on the same spot.
        Piece& hit = PlacePiece({8, 8}, c.size, c.type);
        PieceMoverTestAccess::Bumped(*mover.pieceMover) = &hit;
        PieceMoverTestAccess::Momentum(*mover.pieceMover) = 2;
        // Empties the record, so the two entries counted below come from this bump alone.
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
        // Momentum 2 is east, so the nudge of 0.1 takes 8 to 8.1. It is read before any frame
        // runs, as the nudge does not last.
        EXPECT_NEAR(hit.GetTransform().Position().x, 8.1f, 1e-5f);
    }
}

TEST_F(LandingTest, CoupledMoveBumpsSilentlyButStillNudges) {
    Piece& mover = PlacePiece({0, 0});
    Piece& hit = PlacePiece({3, 3}, {2, 2});
    PieceMoverTestAccess::Bumped(*mover.pieceMover) = &hit;
    PieceMoverTestAccess::Momentum(*mover.pieceMover) = 0;
    // The flag silences both layers but not the nudge: momentum 0 is north, so y goes from 3 to
    // 3.1.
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
    Piece& p = PlacePiece({0, 0});
    PieceMover& m = *p.pieceMover;
    m.audioSource_Sliding = &source;

    m.StartSlideSound();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_FLOAT_EQ(source.Volume(), 0.0f);
    EXPECT_GE(source.Pitch(), 0.96f);
    EXPECT_LE(source.Pitch(), 1.04f);
    rt.Step(4);
    // After four frames the fade may be at most 5% short of its full level: 0.19 to 0.2.
    EXPECT_GE(source.Volume(), 0.2f * 0.95f - 1e-6f);
    EXPECT_LE(source.Volume(), 0.2f + 1e-6f);

    m.StopSlideSound();
    rt.Step(6);
    EXPECT_TRUE(source.IsPlaying());
    m.StartSlideSound();
    // Twenty frames outlast the fourteen that are enough for a stop at the end of this test, so a
    // stop still pending from the first call would show here.
    rt.Step(20);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_GT(source.Volume(), 0.18f);

    m.StopSlideSound();
    rt.Step(14);
    EXPECT_FALSE(source.IsPlaying());
}

// How a move that runs two steps ends: what stops it decides the sounds through the pool and
// how far the piece is pushed past its rest.
TEST(LandingSounds, EachEndingPlaysItsOwnSoundsAndOvershoot) {
    struct Case {
        const char* name;
        PieceType mover;
        PieceShape moverShape;
        PieceType ahead;  // the piece at x = 3; normal with size 0 for none
        PieceShape aheadShape;
        glm::vec2 aheadSize;
        std::vector<std::string> sounds;
        float push;  // how far past x = 2 (or past the end at 4) the pivot stands at the end
    };
    using T = PieceType;
    using S = PieceShape;
    // The mover starts at x = 1 and heads east. With a free track it runs to 4 and stands at 4.07;
    // behind a piece at 3 it stops at 2 and stands at 2.15; if it fits the slot it enters 3 and is
    // not pushed. A slot of another shape acts like a plain 1 by 1 piece. The bead pair plays its
    // link sound before a single bump layer.
    const std::vector<Case> cases = {
        {"free to the end", T::normal, S::square, T::normal, S::square, {0, 0}, {"land"}, 0.07f},
        {"a small piece",
         T::normal,
         S::square,
         T::normal,
         S::square,
         {1, 1},
         {"bumped_small", "bumped_small"},
         0.15f},
        {"a mini",
         T::normal,
         S::square,
         T::mini,
         S::triangle,
         {1, 1},
         {"bumped_mini", "bumped_mini"},
         0.15f},
        {"a 2 by 2 piece",
         T::normal,
         S::square,
         T::normal,
         S::square,
         {2, 2},
         {"bumped_med", "bumped_med"},
         0.15f},
        {"a 3 by 3 piece",
         T::normal,
         S::square,
         T::normal,
         S::square,
         {3, 3},
         {"bumped_lrg", "bumped_lrg"},
         0.15f},
        {"a mini into its slot",
         T::mini,
         S::triangle,
         T::slot,
         S::triangle,
         {1, 1},
         {"coupled"},
         0.0f},
        {"a mini at another shape's slot",
         T::mini,
         S::triangle,
         T::slot,
         S::pentagon,
         {1, 1},
         {"bumped_small", "bumped_small"},
         0.15f},
        {"a bolt into an empty octagon slot",
         T::normal,
         S::octogon,
         T::slot,
         S::octogon,
         {1, 1},
         {"unlockRotator"},
         0.0f},
        {"a bead into a lone bead",
         T::bead,
         S::circle,
         T::bead,
         S::circle,
         {1, 1},
         {"beadsLink", "bumped_small"},
         0.15f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PieceBoard b{kPlayedMoves};
        b.Track({{0, 0, 0}, {4, 0, 0}});
        const bool blocker = c.aheadSize.x > 0;
        Piece* ahead =
            blocker ? &b.PlacePiece({3, 0}, c.aheadSize, c.ahead, c.aheadShape) : nullptr;
        Piece& p = b.PlacePiece({1, 0}, {1, 1}, c.mover, c.moverShape);
        b.Swipe(p, 2);
        // Pause shows that the swipe was accepted; otherwise the loop below could end at once and
        // the checks would read a piece that never moved.
        ASSERT_EQ(b.gm->currentBoardState, BoardState::pause);
        while (p.pieceMover->isMoving) b.rt.Step();
        // Taken directly because Sounds() keeps only the clip names, and the landing's volume and
        // pitch are checked too.
        const std::vector<engine::PlayedSound> played =
            b.rt.Service<engine::AudioSystem>().TakePlayed();
        std::vector<std::string> names;
        for (const engine::PlayedSound& s : played) names.push_back(s.clip);
        EXPECT_EQ(names, c.sounds);
        if (!played.empty() && played[0].clip == "land") {
            EXPECT_FLOAT_EQ(played[0].volume, 1.0f);
            EXPECT_GE(played[0].pitch, 0.92f);
            EXPECT_LE(played[0].pitch, 1.07f);
        }
        // The exact comparison holds because push is copied from a literal. Zero marks the cases
        // where the piece enters the cell ahead.
        const bool coupled = c.push == 0.0f;
        const float rest = !blocker ? 4.0f : coupled ? 3.0f : 2.0f;
        EXPECT_NEAR(b.PivotAt(p).x, rest + c.push, 1e-4f);
        b.StepUntilPlay();
        EXPECT_NEAR(b.PivotAt(p).x, rest, 1e-5f);
        if (ahead != nullptr && !coupled) {
            // The piece hit is nudged on and comes back.
            EXPECT_NEAR(ahead->GetTransform().Position().x, 3.0f, 1e-5f);
        }
    }
}

// A swipe of a blocked piece bumps its neighbour and leaves the board in play, so the nudged
// piece can be swiped, or bumped again, before its nudge has returned. Either way it must come
// to rest on a waypoint and keep holding it.
TEST(LandingNudge, ANudgedPieceSwipedOrBumpedAgainRestsOnItsWaypoint) {
    struct Case {
        const char* name;
        int framesAfterBump;  // before the second swipe
        bool bumpAgain;       // the blocked piece is swiped again instead of the nudged one
    };
    const Case cases[] = {
        {"swiped at once", 0, false},   {"swiped a frame later", 1, false},
        {"swiped mid-nudge", 3, false}, {"swiped after the nudge", 8, false},
        {"bumped at once", 0, true},    {"bumped mid-nudge", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PieceBoard b{kPlayedMoves};
        b.Track({{0, 0, 0}, {4, 0, 0}});
        Piece& blocked = b.PlacePiece({0, 0});
        Piece& nudged = b.PlacePiece({1, 0});
        b.Swipe(blocked, 2);
        ASSERT_EQ(b.gm->currentBoardState, BoardState::play);
        ASSERT_GT(nudged.GetTransform().Position().x, 1.05f) << "no nudge";
        b.rt.Step(c.framesAfterBump);
        b.Swipe(c.bumpAgain ? blocked : nudged, 2);
        b.rt.Step(1);
        b.StepUntilPlay();
        // A refused swipe leaves the board in play, so StepUntilPlay returns at once when the
        // piece is bumped again; these frames let the nudge finish there too.
        b.rt.Step(30);

        const glm::vec2 rest(c.bumpAgain ? 1.0f : 4.0f, 0.0f);
        // Piece and pivot are compared separately: an offset left on the piece alone would not
        // show in its pivot's position.
        EXPECT_LT(glm::distance(glm::vec2(nudged.GetTransform().Position()), rest), 1e-4f);
        EXPECT_LT(glm::distance(glm::vec2(b.PivotAt(nudged)), rest), 1e-4f);
        const std::vector<WaypointPtr>& corners = nudged.pieceMover->cornerWaypoints;
        // The hold must agree from both sides, mover and waypoint. Waypoints lie one unit apart
        // from x = 0, so x serves as the index.
        EXPECT_TRUE(corners.size() == 1u && corners[0] == b.At(0, static_cast<int>(rest.x)));
        EXPECT_EQ(b.At(0, static_cast<int>(rest.x))->piece.Get(), &nudged);
    }
}

}  // namespace
}  // namespace landing_test
