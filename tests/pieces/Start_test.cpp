/*
 * Plays whole moves on small boards: a test lays tracks, places pieces, swipes one of them, looks
 * at the board right after the swipe and looks again once the runtime has stepped on. The first
 * look tells whether a move started, since a started move leaves the board in pause and a refused
 * one does not. The second tells where the pieces came to rest. Directions count in eighths of a
 * turn clockwise from north, so 0 is north, 2 east, 4 south and 6 west.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pieces/PieceBoard.h"

namespace start_test {
namespace {

using PieceList = std::vector<engine::Ref<Piece>>;
using Strings = std::vector<std::string>;

bool Heard(const Strings& sounds, const std::string& clip) {
    return std::find(sounds.begin(), sounds.end(), clip) != sounds.end();
}

// The beads share one list object, which the designer's beadChains holds as well, so a change made
// through one bead is seen by the others. The order of the arguments becomes the order of the
// chain.
std::shared_ptr<PieceList> Chain(PieceBoard& b, std::initializer_list<Piece*> beads) {
    auto chain = std::make_shared<PieceList>();
    for (Piece* p : beads) chain->push_back(p);
    for (Piece* p : beads) p->currentChain = chain;
    b.designer->beadChains.push_back(chain);
    return chain;
}

TEST(MoveStart, SwipeDirections_DecideWhereASmallPieceGoes) {
    struct Case {
        const char* name;
        int primary;
        std::optional<int> secondary;
        float endX;
        bool moves;  // the board was paused for a move
    };
    // A horizontal track has no neighbour to the north or south, so a swipe across it can move the
    // piece only through the secondary direction. From x = 2, primary 0 with secondary 2 runs east
    // to the end at 4; without a secondary the piece stays at 2.
    const Case cases[] = {
        {"along the track", 2, std::nullopt, 4, true},
        {"across it, leaning east", 0, 2, 4, true},
        {"across it, leaning west", 4, 6, 0, true},
        {"across it, no lean", 0, std::nullopt, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PieceBoard b{kPlayedMoves};
        b.Track({{0, 0, 0}, {4, 0, 0}});
        Piece& p = b.PlacePiece({2, 0});
        b.Swipe(p, c.primary, c.secondary);
        // Read before the board steps on, because the pause ends with the move.
        EXPECT_EQ(b.gm->currentBoardState == BoardState::pause, c.moves);
        b.StepUntilPlay();
        EXPECT_NEAR(b.PivotAt(p).x, c.endX, 1e-5f);
        // Kept in a local because reading the sounds also empties the list; a second call would
        // miss what the first one returned.
        const Strings sounds = b.Sounds();
        EXPECT_EQ(Heard(sounds, "land"), c.moves);
        EXPECT_EQ(Heard(sounds, "stuck"), !c.moves);
        // The move's own state is cleared either way.
        EXPECT_FLOAT_EQ(p.pieceMover->previousMoveDirection, -1.0f);
        EXPECT_FALSE(p.pieceMover->firstMove);
    }
}

// Two beads chained across two parallel tracks: a swipe along the tracks has nothing behind it
// along the track, so the chain is taken across the swipe and moves sideways as one.
TEST(MoveStart, ChainAcrossTheSwipe_MovesSidewaysWhicheverBeadIsSwiped) {
    struct Case {
        const char* name;
        bool swipeUpper;
        int direction;
        float endX;
    };
    const Case cases[] = {
        {"lower bead east", false, 2, 4},
        {"upper bead east", true, 2, 4},
        {"lower bead west", false, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PieceBoard b{kPlayedMoves};
        b.Track({{0, 0, 0}, {4, 0, 0}});
        b.Track({{0, 1, 0}, {4, 1, 0}});
        Piece& lower = b.PlacePiece({1, 0}, {1, 1}, PieceType::bead);
        Piece& upper = b.PlacePiece({1, 1}, {1, 1}, PieceType::bead);
        Chain(b, {&lower, &upper});
        b.Swipe(c.swipeUpper ? upper : lower, c.direction);
        ASSERT_EQ(b.gm->currentBoardState, BoardState::pause);
        b.StepUntilPlay();
        EXPECT_NEAR(b.PivotAt(lower).x, c.endX, 1e-5f);
        EXPECT_NEAR(b.PivotAt(upper).x, c.endX, 1e-5f);
        EXPECT_NEAR(b.PivotAt(lower).y, 0.0f, 1e-5f);
        EXPECT_NEAR(b.PivotAt(upper).y, 1.0f, 1e-5f);
        // Occupancy has to follow the beads, or a later move would be stopped by a cell that looks
        // taken. The index passed here equals x, as both tracks start at 0 and have a stop at each
        // unit.
        EXPECT_TRUE(b.At(0, static_cast<int>(c.endX))->occupied);
        EXPECT_TRUE(b.At(1, static_cast<int>(c.endX))->occupied);
        EXPECT_FALSE(b.At(0, 1)->occupied);
        // The sideways flags do not outlast the move.
        EXPECT_FALSE(lower.isMovePerpendicular);
        EXPECT_FALSE(upper.isMovePerpendicular);
    }
}

TEST(MoveStart, SwipeTakingOnlyPartOfAChain_Jiggles) {
    PieceBoard b{kPlayedMoves};
    b.Track({{0, 0, 0}, {4, 0, 0}});
    b.Track({{0, 1, 0}, {4, 1, 0}});
    b.Track({{0, 5, 0}, {4, 5, 0}});
    Piece& lower = b.PlacePiece({1, 0}, {1, 1}, PieceType::bead);
    Piece& upper = b.PlacePiece({1, 1}, {1, 1}, PieceType::bead);
    // A third member the search cannot reach from the other two.
    Piece& away = b.PlacePiece({3, 5}, {1, 1}, PieceType::bead);
    // The search gathers two beads while the chain holds three. A chain moves whole or not at all,
    // so the swipe is refused and the bead out of reach jiggles with the others.
    Chain(b, {&lower, &upper, &away});
    b.Swipe(lower, 2);
    EXPECT_EQ(b.gm->currentBoardState, BoardState::play);
    EXPECT_EQ(b.Sounds(), Strings{"stuck"});
    b.rt.Step();
    for (Piece* p : {&lower, &upper, &away}) {
        EXPECT_EQ(p->animator->PlayingClip(), "Jiggle");
        EXPECT_FALSE(p->pieceMover->isMoving);
    }
    // Thirty more steps give a move that was started by mistake time to show itself; both beads
    // must still be at x = 1.
    b.rt.Step(30);
    EXPECT_NEAR(b.PivotAt(lower).x, 1.0f, 1e-5f);
    EXPECT_NEAR(b.PivotAt(upper).x, 1.0f, 1e-5f);
}

TEST(MoveStart, BoltLeavingItsSlot_RelocksBeforeTheMoveOnlyWhenItMoves) {
    struct Case {
        const char* name;
        bool wall;  // a piece right in front of the bolt
        bool leaves;
    };
    for (Case c : {Case{"free track ahead", false, true}, Case{"blocked", true, false}}) {
        SCOPED_TRACE(c.name);
        PieceBoard b{kPlayedMoves};
        b.Track({{0, 0, 0}, {4, 0, 0}});
        Piece& slot = b.PlacePiece({1, 0}, {1, 1}, PieceType::slot, PieceShape::octogon);
        Piece& bolt = b.PlacePiece({1, 0}, {1, 1}, PieceType::normal, PieceShape::octogon);
        // The link is set by hand in both directions, as for a bolt at rest in its slot; the two
        // pieces share the cell (1, 0).
        bolt.octogonSlotPiece = &slot;
        slot.octogonSlotPiece = &bolt;
        if (c.wall) b.PlacePiece({2, 0});
        b.Swipe(bolt, 2);
        // Read before any step, so the list holds what the swipe itself caused.
        const Strings first = b.Sounds();
        if (c.leaves) {
            // The lock sound comes before anything of the move itself.
            ASSERT_FALSE(first.empty());
            EXPECT_EQ(first.front(), "lockRotator");
            EXPECT_EQ(b.gm->currentBoardState, BoardState::pause);
        } else {
            EXPECT_FALSE(Heard(first, "lockRotator"));
            EXPECT_TRUE(Heard(first, "stuck"));
        }
        // Both ends of the link break together or hold together. One end left behind would tie a
        // slot to a bolt that has gone.
        EXPECT_EQ(bolt.octogonSlotPiece.IsNull(), c.leaves);
        EXPECT_EQ(slot.octogonSlotPiece.IsNull(), c.leaves);
        b.StepUntilPlay();
        EXPECT_NEAR(b.PivotAt(bolt).x, c.leaves ? 4.0f : 1.0f, 1e-5f);
    }
}

}  // namespace
}  // namespace start_test
