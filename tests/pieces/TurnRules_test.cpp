/*
 * Checks how a piece finds its next waypoint, mostly by calling the mover directly with its state
 * set by hand and without playing a move. IsValidWaypoint judges one candidate by the curve behind
 * the piece, the candidate's track and the directions. FindNextWaypoint chooses among the
 * neighbours of a waypoint and also minds occupants, piece size and bead chains.
 * WaypointMovementCheck goes on to other tracks at a junction, and
 * WayPointMovementTwoDirectionsTest tries a primary direction and then a secondary one. The mover
 * remembers state between calls, so a test seeds the part its case depends on.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "pieces/PieceBoard.h"

namespace turn_rules_test {
namespace {

using pieceboard::Line;
using pieceboard::Moved;

// One candidate waypoint on a track of every shape and turn the rules look at.
class TurnTest : public ::testing::Test {
  protected:
    // The reference is bound to a piece made by the board, so the board has to be declared, and
    // thereby built, before the mover.
    TurnTest() : mover(*board.MakePiece({0, 0, 0}).pieceMover) {}

    // Each call lays a new track of two stops with its own id, ten units above the last, so
    // candidates do not share a point and cannot turn into junctions. The first stop is the
    // candidate: the third call gives (0, 20) on track 2.
    WaypointPtr Candidate(SplineType type, int turn) {
        int id = next++;
        board.Stops({{0, 10.0f * id, 0}, {1, 10.0f * id, 0}}, type, turn, id);
        return board.master.GetWaypointsForSpline(id).front();
    }

    PieceBoard board{kHandPlaced};
    PieceMover& mover;
    int next = 0;
};

// The inputs of one decision. p, pst, firstMove and previousMove are written into the mover, with
// -1 for no curve or no move before; t and td describe the candidate's track; testDir is the
// direction to the candidate that is being judged, and cur the one the piece is going in. The row
// label serves only the failure message.
struct RowCase {
    const char* row;
    float p;
    SplineType pst;
    bool firstMove;
    float previousMove;
    SplineType t;
    int td;
    int testDir;
    int cur;
    bool valid;
};

TEST_F(TurnTest, IsValidWaypoint_FirstMatchingRowDecides) {
    using S = SplineType;
    // In the 2b rows a right angle refuses the two cardinal directions that lie 2 and 4 steps past
    // its turn: turn 0 refuses 2 and 4, turn 6 refuses 0 and 2. The plain rule seen in 2c allows
    // one step of 45 degrees either way and wraps round, so testDir 7 passes for cur 0 while 6
    // does not.
    const RowCase cases[] = {
        // No curve before: a U-turn is entered only in the way it turns.
        {"2a", -1, S::Straight, false, 2, S::UTurn, 2, 2, 2, true},
        {"2a", -1, S::Straight, false, 2, S::UTurn, 2, 5, 0, true},
        {"2a", -1, S::Straight, false, -1, S::UTurn, 2, 2, 2, false},
        {"2b", -1, S::Straight, false, -1, S::RightAngle, 0, 2, 2, false},
        {"2b", -1, S::Straight, false, -1, S::RightAngle, 0, 4, 4, false},
        {"2b", -1, S::Straight, false, -1, S::RightAngle, 2, 4, 4, false},
        {"2b", -1, S::Straight, false, -1, S::RightAngle, 2, 6, 6, false},
        {"2b", -1, S::Straight, false, -1, S::RightAngle, 4, 0, 0, false},
        {"2b", -1, S::Straight, false, -1, S::RightAngle, 4, 6, 6, false},
        {"2b", -1, S::Straight, false, -1, S::RightAngle, 6, 0, 0, false},
        {"2b", -1, S::Straight, false, -1, S::RightAngle, 6, 2, 2, false},
        {"2c", -1, S::Straight, false, -1, S::RightAngle, 0, 1, 0, true},
        {"2c", -1, S::Straight, false, -1, S::RightAngle, 0, 6, 6, true},
        {"2c", -1, S::Straight, false, -1, S::Straight, 0, 1, 2, true},
        {"2c", -1, S::Straight, false, -1, S::Straight, 0, 3, 2, true},
        {"2c", -1, S::Straight, false, -1, S::Straight, 0, 4, 2, false},
        {"2c", -1, S::Straight, false, -1, S::Straight, 0, 7, 0, true},
        {"2c", -1, S::Straight, false, -1, S::Straight, 0, 6, 0, false},
        // Out of a U-turn onto a straight or right angle: only against its bulge.
        {"3a", 0, S::UTurn, false, -1, S::Straight, 0, 4, 0, true},
        {"3a", 0, S::UTurn, false, -1, S::Straight, 0, 0, 0, false},
        {"3a", 2, S::UTurn, false, -1, S::RightAngle, 4, 6, 2, true},
        {"3a", 2, S::UTurn, false, -1, S::RightAngle, 4, 2, 2, false},
        {"3a", 4, S::UTurn, false, -1, S::Straight, 0, 0, 4, true},
        {"3a", 6, S::UTurn, false, -1, S::Straight, 0, 2, 6, true},
        {"3a", 6, S::UTurn, false, -1, S::Straight, 0, 6, 6, false},
        {"3a", 1, S::UTurn, false, -1, S::Straight, 0, 1, 1, true},
        {"3b", 0, S::UTurn, false, -1, S::UTurn, 4, 4, 2, true},
        {"3b", 0, S::UTurn, false, -1, S::UTurn, 4, 3, 2, true},
        {"3b", 0, S::UTurn, false, -1, S::UTurn, 4, 6, 2, false},
        {"3b", 0, S::UTurn, false, -1, S::UTurn, 2, 4, 2, false},
        {"3c", 0, S::UTurn, false, -1, S::DoubleUTurn, 0, 0, 0, true},
        {"3c", 0, S::UTurn, false, -1, S::DoubleUTurn, 0, 4, 0, false},
        // On the first step a U-turn behind counts as no special case.
        {"4d", 0, S::UTurn, true, -1, S::Straight, 0, 0, 0, true},
        {"4a", 0, S::RightAngle, false, -1, S::UTurn, 4, 6, 0, true},
        {"4a", 6, S::RightAngle, false, -1, S::UTurn, 2, 0, 6, true},
        {"4a", 6, S::RightAngle, false, -1, S::UTurn, 0, 0, 6, false},
        {"4a", 0, S::UTurn, true, -1, S::UTurn, 0, 5, 4, true},
        {"4b", 0, S::RightAngle, false, -1, S::Straight, 0, 2, 2, true},
        {"4b", 0, S::RightAngle, false, -1, S::Straight, 0, 1, 2, true},
        {"4c", 0, S::RightAngle, false, -1, S::RightAngle, 0, 1, 1, true},
        {"4c", 0, S::RightAngle, false, -1, S::RightAngle, 0, 0, 1, true},
        {"4d", 2, S::Straight, false, -1, S::RightAngle, 0, 3, 2, true},
        {"4d", 2, S::Straight, false, -1, S::RightAngle, 0, 5, 2, false},
    };
    // The four values the mover remembers are written again for every row, so no row depends on
    // the one before it.
    for (const RowCase& c : cases) {
        mover.previousPointTurnDirection = c.p;
        PieceMoverTestAccess::PreviousSplineType(mover) = c.pst;
        mover.firstMove = c.firstMove;
        mover.previousMoveDirection = c.previousMove;
        WaypointPtr w = Candidate(c.t, c.td);
        EXPECT_EQ(mover.IsValidWaypoint(w, c.testDir, c.cur, nullptr, false), c.valid)
            << "row " << c.row << ": p " << c.p << ", T " << static_cast<int>(c.t) << ", TD "
            << c.td << ", testDir " << c.testDir << ", cur " << c.cur;
    }
    // A null candidate is refused, whatever state the last row left in the mover.
    EXPECT_FALSE(mover.IsValidWaypoint(nullptr, 2, 2, nullptr, false));
}

TEST_F(TurnTest, RightAngleOntoStraight_LeavesByTheExitOfEachPair) {
    struct Exit {
        float p;
        int cur;
        int dir;
    };
    // After a right angle the pair of its turn and a diagonal current direction fixes one exit.
    // With p 0 and cur 1 only direction 2 passes, although the 45-degree rule alone would let 0, 1
    // and 2 through.
    const Exit exits[] = {{0, 5, 4}, {0, 1, 2}, {2, 3, 4}, {2, 7, 6},
                          {4, 5, 6}, {4, 1, 0}, {6, 3, 2}, {6, 7, 0}};
    WaypointPtr straight = Candidate(SplineType::Straight, 0);
    PieceMoverTestAccess::PreviousSplineType(mover) = SplineType::RightAngle;
    for (const Exit& e : exits) {
        mover.previousPointTurnDirection = e.p;
        for (int d = 0; d < 8; ++d) {
            EXPECT_EQ(mover.IsValidWaypoint(straight, d, e.cur, nullptr, false), d == e.dir)
                << "p " << e.p << ", cur " << e.cur << ", testDir " << d;
        }
    }
}

TEST_F(TurnTest, RightAngleIntoRightAngle_EveryTableEntryFixesTheExit) {
    struct Entry {
        float p;
        int cur;
        int turn;
        int dir;
    };
    // Here the turn of the angle ahead decides as well. With p 0 and cur 1, turn 4 keeps direction
    // 1, while turn 2 needs direction 3, a quarter turn that the 45-degree rule would refuse. Each
    // entry's exit is either cur itself or two steps from it.
    const Entry entries[] = {
        {0, 1, 2, 3}, {0, 1, 4, 1}, {0, 5, 4, 5}, {0, 5, 6, 3}, {2, 3, 4, 5}, {2, 3, 6, 3},
        {2, 7, 0, 5}, {2, 7, 6, 7}, {4, 1, 0, 1}, {4, 1, 2, 7}, {4, 5, 0, 5}, {4, 5, 6, 7},
        {6, 3, 2, 3}, {6, 3, 4, 1}, {6, 7, 0, 1}, {6, 7, 2, 7},
    };
    // Equal sizes mean that the mover's table holds no entry left out of this list; one added
    // there has to be added here too.
    EXPECT_EQ(PieceMover::TurnRules().size(), std::size(entries));
    PieceMoverTestAccess::PreviousSplineType(mover) = SplineType::RightAngle;
    // Holds the candidates for turns 0, 2, 4 and 6 at indices 0 to 3, which is why the lookup
    // below halves the turn. They are laid once and reused for all entries.
    std::vector<WaypointPtr> byTurn;
    for (int turn = 0; turn < 8; turn += 2) {
        byTurn.push_back(Candidate(SplineType::RightAngle, turn));
    }
    for (const Entry& e : entries) {
        mover.previousPointTurnDirection = e.p;
        WaypointPtr into = byTurn[static_cast<size_t>(e.turn / 2)];
        for (int d = 0; d < 8; ++d) {
            EXPECT_EQ(mover.IsValidWaypoint(into, d, e.cur, nullptr, false), d == e.dir)
                << "p " << e.p << ", cur " << e.cur << ", turn " << e.turn << ", testDir " << d;
        }
    }
    // A triple the table lacks falls back to the 45-degree rule.
    mover.previousPointTurnDirection = 0;
    // Turn 0 after p 0 with cur 2 is not in the table. Direction 3 is one step from 2 and passes;
    // 4 is two steps away and fails.
    EXPECT_TRUE(mover.IsValidWaypoint(byTurn[0], 3, 2, nullptr, false));
    EXPECT_FALSE(mover.IsValidWaypoint(byTurn[0], 4, 2, nullptr, false));
}

// A horizontal straight from (0, 0) to (4, 0).
class StraightBoard : public ::testing::Test {
  protected:
    // The track is linked before a piece is placed on it; a test that lays another track
    // afterwards has to link again.
    StraightBoard() {
        board.Track(Line({0, 0, 0}, {4, 0, 0}), SplineType::Straight, 0, 0);
        board.Link();
    }
    // InitializePiece comes after the piece is made and ties it to the track: the tests take
    // cornerWaypoints[0] from it and rely on its cell being marked occupied.
    Piece& PieceAt(glm::vec3 at, glm::vec2 size = {1, 1}, PieceType type = PieceType::normal,
                   PieceShape shape = PieceShape::square) {
        Piece& p = board.MakePiece(at, size, type, shape);
        p.pieceMover->InitializePiece();
        return p;
    }
    PieceBoard board{kHandPlaced};
};

TEST_F(StraightBoard, TwoDirections_PrimaryThenSecondaryWhichBecomesTheMoveDirection) {
    struct Case {
        const char* name;
        int primary;
        std::optional<int> secondary;
        bool foundBeadHead;
        float wantX;  // -1: none
        int moveDirection;
        float previousMove;
    };
    // The secondary is tried only when the primary finds nothing, and only then are the two
    // direction fields written: north then east ends with 2 in both, while plain east leaves them
    // at 0 and -1. Once a bead head has been found the secondary is not tried at all, so the last
    // case finds nothing although east is free.
    const Case cases[] = {
        {"east", 2, std::nullopt, false, 3, 0, -1},
        {"west", 6, 0, false, 1, 0, -1},
        {"north alone", 0, std::nullopt, false, -1, 0, -1},
        {"north, then east", 0, 2, false, 3, 2, 2},
        {"north, then west", 0, 6, false, 1, 6, 6},
        {"south, then east, after a bead head", 4, 2, true, -1, 0, -1},
    };
    for (const Case& c : cases) {
        Piece& p = PieceAt({2, 0, 0});
        PieceMover& m = *p.pieceMover;
        PieceMover::SwipeDirections sd{c.primary, c.secondary};
        WaypointPtr t =
            m.WayPointMovementTwoDirectionsTest(m.cornerWaypoints[0], sd, false, c.foundBeadHead);
        if (c.wantX < 0) {
            EXPECT_EQ(t, nullptr) << c.name;
        } else {
            ASSERT_NE(t, nullptr) << c.name;
            EXPECT_FLOAT_EQ(t->position.x, c.wantX) << c.name;
        }
        EXPECT_EQ(m.currentMoveDirection, c.moveDirection) << c.name;
        EXPECT_FLOAT_EQ(m.previousMoveDirection, c.previousMove) << c.name;
        board.rt.DestroyImmediate(&p.pivot->GetTransform().GetObject());
        // The cases share one board, so the cell the destroyed piece stood on is freed by hand
        // before the next piece takes it.
        board.master.SetWaypointOccupied(board.At(0, {2, 0, 0}), false, nullptr);
    }
}

TEST_F(StraightBoard, Diagonals_PassWithin45DegreesUnlessCardinalsOnly) {
    Piece& p = PieceAt({2, 0, 0});
    PieceMover& m = *p.pieceMover;
    WaypointPtr here = m.cornerWaypoints[0];
    // The neighbour to the east lies in direction 2, one step from the 1 that was asked for, so it
    // passes. The momentum then holds the direction of the step really taken, 2 and not 1.
    EXPECT_EQ(m.FindNextWaypoint(here, 1, false, false), board.At(0, {3, 0, 0}));
    EXPECT_EQ(PieceMoverTestAccess::Momentum(m), 2);
    EXPECT_EQ(m.FindNextWaypoint(here, 5, false, false), board.At(0, {1, 0, 0}));
    EXPECT_EQ(PieceMoverTestAccess::Momentum(m), 6);
    // With cardinals only, the same diagonal request finds nothing, while a straight request still
    // works.
    EXPECT_EQ(m.FindNextWaypoint(here, 1, true, false), nullptr);
    EXPECT_EQ(m.FindNextWaypoint(here, 2, true, false), board.At(0, {3, 0, 0}));
    EXPECT_EQ(m.FindNextWaypoint(nullptr, 2, false, false), nullptr);
}

TEST(TurnRules, OccupiedTarget_CouplesBlocksOrBumps) {
    struct Case {
        const char* name;
        PieceType mover;
        PieceShape moverShape;
        PieceType occupant;
        PieceShape occupantShape;
        bool slotEmpty;
        bool boltInSlot;
        bool reaches;
        bool coupled;
        const char* bumped;  // "occupant", "bolt" or "none"
    };
    using T = PieceType;
    using Sh = PieceShape;
    // The target is reached only where the mover couples: a mini into an empty slot of its own
    // shape, or an octagon bolt into an empty octagon slot. In the other cases the step fails and
    // the bumped piece tells what was hit. For an octagon slot that holds a bolt this is the bolt,
    // not the slot, and for an empty octagon slot it is nothing.
    const Case cases[] = {
        {"mini into its empty slot", T::mini, Sh::triangle, T::slot, Sh::triangle, true, false,
         true, true, "none"},
        {"mini at a slot of another shape", T::mini, Sh::triangle, T::slot, Sh::pentagon, true,
         false, false, false, "occupant"},
        {"mini at its filled slot", T::mini, Sh::triangle, T::slot, Sh::triangle, false, false,
         false, false, "occupant"},
        {"normal piece at a slot", T::normal, Sh::triangle, T::slot, Sh::triangle, true, false,
         false, false, "occupant"},
        {"piece at a piece", T::normal, Sh::square, T::normal, Sh::square, true, false, false,
         false, "occupant"},
        {"bolt into an empty octagon slot", T::normal, Sh::octogon, T::slot, Sh::octogon, true,
         false, true, true, "none"},
        // Regression: a bolt used to couple into a slot that already held a bolt.
        {"bolt at an octagon slot holding a bolt", T::normal, Sh::octogon, T::slot, Sh::octogon,
         false, true, false, false, "bolt"},
        {"piece at an octagon slot holding a bolt", T::normal, Sh::square, T::slot, Sh::octogon,
         false, true, false, false, "bolt"},
        {"piece at an empty octagon slot", T::normal, Sh::square, T::slot, Sh::octogon, true, false,
         false, false, "none"},
    };
    for (const Case& c : cases) {
        PieceBoard b{kHandPlaced};
        b.Track(Line({0, 0, 0}, {4, 0, 0}), SplineType::Straight, 0, 0);
        b.Link();
        Piece& slot = b.MakePiece({3, 0, 0}, {1, 1}, c.occupant, c.occupantShape);
        slot.slotEmpty = c.slotEmpty;
        // Initializing the occupant marks its cell as taken. Without that the mover would find a
        // free cell and the rules for occupants would not be reached.
        slot.pieceMover->InitializePiece();
        Piece* sitting = nullptr;
        if (c.boltInSlot) {
            sitting = &b.MakePiece({3, 0, 0}, {1, 1}, T::normal, Sh::octogon);
            // The bolt is tied to the slot by hand in both directions and is not initialized, so
            // the cell stays registered to the slot.
            sitting->octogonSlotPiece = &slot;
            slot.octogonSlotPiece = sitting;
        }
        Piece& p = b.MakePiece({2, 0, 0}, {1, 1}, c.mover, c.moverShape);
        p.pieceMover->InitializePiece();
        PieceMover& m = *p.pieceMover;
        WaypointPtr target = b.At(0, {3, 0, 0});
        // Guards the setup: on a free cell the cases that expect a refusal would test something
        // else.
        ASSERT_TRUE(target->occupied) << c.name;
        EXPECT_EQ(m.FindNextWaypoint(m.cornerWaypoints[0], 2, false, false),
                  c.reaches ? target : nullptr)
            << c.name;
        EXPECT_EQ(m.coupled, c.coupled) << c.name;
        Piece* bumped = PieceMoverTestAccess::Bumped(m).Get();
        // A std::string makes the comparisons below compare text; two const char pointers would
        // compare addresses.
        std::string want = c.bumped;
        EXPECT_EQ(bumped, want == "occupant" ? &slot
                          : want == "bolt"   ? sitting
                                             : nullptr)
            << c.name;
    }
}

TEST_F(StraightBoard, Ownership_OwnCellsTheirPartnersAndChainBeads) {
    board.Track(Line({3, -1, 0}, {3, 1, 0}), SplineType::Straight, 0, 1);
    // The fixture linked the board when it had one track. Linking again lets the point (3, 0) on
    // the new track be known as the same place as (3, 0) on the first.
    board.Link();
    Piece& p = PieceAt({3, 0, 0}, {1, 1}, PieceType::bead, PieceShape::circle);
    Piece& inChain = PieceAt({1, 0, 0}, {1, 1}, PieceType::bead, PieceShape::circle);
    Piece& loose = PieceAt({0, 0, 0}, {1, 1}, PieceType::bead, PieceShape::circle);
    Piece& normal = PieceAt({4, 0, 0});
    auto chain = std::make_shared<std::vector<engine::Ref<Piece>>>();
    chain->push_back(&p);
    chain->push_back(&inChain);
    // Both beads point to one list, which is what makes the cell of one count as owned by the
    // other. The bead at (0, 0) gets no chain and so stays foreign during play.
    p.currentChain = inChain.currentChain = chain;
    PieceMover& m = *p.pieceMover;

    struct Case {
        const char* name;
        WaypointPtr w;
        BoardState state;
        bool owned;
    };
    // The board's state matters as much as the cell: the loose bead at (0, 0) is foreign in play
    // but counts as owned while the board is being set up. That wider rule covers beads alone, so
    // a normal piece and a free cell are still not owned then.
    const Case cases[] = {
        {"own cell", board.At(0, {3, 0, 0}), BoardState::play, true},
        {"the same point on the crossing track", board.At(1, {3, 0, 0}), BoardState::play, true},
        {"a bead of its chain", board.At(0, {1, 0, 0}), BoardState::play, true},
        {"a bead of no chain", board.At(0, {0, 0, 0}), BoardState::play, false},
        {"any bead while the board is set up", board.At(0, {0, 0, 0}), BoardState::initialize,
         true},
        {"a normal piece while the board is set up", board.At(0, {4, 0, 0}), BoardState::initialize,
         false},
        {"a free cell", board.At(0, {2, 0, 0}), BoardState::initialize, false},
        {"a normal piece", board.At(0, {4, 0, 0}), BoardState::play, false},
    };
    for (const Case& c : cases) {
        board.gm->currentBoardState = c.state;
        EXPECT_EQ(m.IsWaypointOwnedByPiece(c.w), c.owned) << c.name;
    }
    (void)loose;
    (void)normal;
}

TEST(TurnRules, BothNeighboursPass_TheNextOneIsTaken) {
    // The neighbours lie north-west and north-east of the middle stop, each one step from north,
    // so both pass. Mirroring the track shows that the order of the stops decides and not the
    // side: with side 1 the next stop is (1, 1), with side -1 it is (-1, 1).
    for (float side : {1.0f, -1.0f}) {
        PieceBoard board{kHandPlaced};
        board.Stops({{-side, 1, 0}, {0, 0, 0}, {side, 1, 0}}, SplineType::Straight, 0, 0);
        Piece& p = board.MakePiece({0, 0, 0});
        WaypointPtr t = p.pieceMover->FindNextWaypoint(board.At(0, {0, 0, 0}), 0, false, false);
        EXPECT_EQ(t, board.At(0, {side, 1, 0})) << side;
    }
}

TEST(TurnRules, BigPieces_NeverLeaveAWaypointWithADiagonalNeighbour) {
    struct Case {
        glm::vec2 size;
        int dir;
        bool moves;
    };
    // Stops (0, 0), (1, 0), (2, 1): the middle one leads into a curve.
    const Case cases[] = {
        {{1, 1}, 6, true},  {{1, 1}, 1, true},  {{2, 1}, 6, false},
        {{2, 2}, 6, false}, {{1, 2}, 1, false},
    };
    for (const Case& c : cases) {
        PieceBoard board{kHandPlaced};
        board.Stops({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}, SplineType::Straight, 0, 0);
        Piece& p = board.MakePiece({1, 0, 0}, c.size);
        PieceMover& m = *p.pieceMover;
        m.InitializePiece();
        m.currentMoveDirection = c.dir;
        WaypointPtr t = m.FindNextWaypoint(board.At(0, {1, 0, 0}), c.dir, false, false);
        EXPECT_EQ(t != nullptr, c.moves) << c.size.x << "x" << c.size.y << " dir " << c.dir;
    }
}

TEST(TurnRules, BigPiece_KeepsItsMoveDirectionAsMomentum) {
    PieceBoard board{kHandPlaced};
    board.Track(Line({0, 0, 0}, {4, 0, 0}), SplineType::Straight, 0, 0);
    Piece& p = board.MakePiece({1, 0, 0}, {2, 1});
    PieceMover& m = *p.pieceMover;
    m.InitializePiece();
    // The value 7 cannot come from a step to the east, which would give 2. Finding it in the
    // momentum shows that a piece larger than one cell keeps its own move direction there, unlike
    // the single cell on the diagonal step.
    m.currentMoveDirection = 7;
    ASSERT_NE(m.FindNextWaypoint(board.At(0, {2, 0, 0}), 2, false, false), nullptr);
    EXPECT_EQ(PieceMoverTestAccess::Momentum(m), 7);
}

TEST(TurnRules, UTurnEnd_OnTheFirstStepTakesOnlyItsOwnAxis) {
    struct Case {
        int dir;
        bool firstMove;
        bool found;
        float p;
    };
    // The track's turn is 0, so its axis runs north and south. On the first step a request across
    // it fails and leaves the curve memory at -1. Along it the step succeeds and the U-turn is
    // remembered with turn 0. On a later step east is accepted and the memory stays as it was.
    const Case cases[] = {
        {2, true, false, -1},  // across the U-turn's axis: refused at once
        {6, true, false, -1},
        {0, true, true, 0},    // along it: the U-turn counts as the curve behind
        {2, false, true, -1},  // later steps: the end is no special place
    };
    for (const Case& c : cases) {
        PieceBoard board{kHandPlaced};
        board.Track(CurveSpacingLibrary::NorthUturn(), SplineType::UTurn, 0, 0);
        Piece& p = board.MakePiece({0, 0, 0});
        PieceMover& m = *p.pieceMover;
        m.InitializePiece();
        m.firstMove = c.firstMove;
        // With no curve behind, a U-turn is entered only if the previous move direction equals its
        // turn. Both are 0 here, so that rule cannot be what refuses the first two cases.
        m.previousMoveDirection = 0;  // the way into the U-turn
        WaypointPtr t = m.FindNextWaypoint(m.cornerWaypoints[0], c.dir, false, false);
        EXPECT_EQ(t != nullptr, c.found) << "dir " << c.dir;
        EXPECT_FLOAT_EQ(m.previousPointTurnDirection, c.p) << "dir " << c.dir;
        if (c.p == 0) {
            EXPECT_EQ(PieceMoverTestAccess::PreviousSplineType(m), SplineType::UTurn);
        }
    }
}

// A straight (0, 0)-(2, 0), a track that ends at (1, 0) from below and one that leaves it
// upward: north from the middle of the straight goes up the third track.
class JunctionBoard : public ::testing::Test {
  protected:
    // All three tracks have a stop at (1, 0), and linking makes it a junction. Track 1 ends there
    // and has nothing further north, so a search to the north has to pass it by and go on to track
    // 2.
    JunctionBoard() {
        board.Track(Line({0, 0, 0}, {2, 0, 0}), SplineType::Straight, 0, 0);
        board.Track(Line({1, -1, 0}, {1, 0, 0}), SplineType::Straight, 0, 1);
        board.Track(Line({1, 0, 0}, {1, 1, 0}), SplineType::Straight, 0, 2);
        board.Link();
    }
    PieceBoard board{kHandPlaced};
};

TEST_F(JunctionBoard, HandOver_TakesTheFirstOtherTrackWithANeighbourAndMovesTheCorner) {
    struct Case {
        const char* name;
        bool beadCheck;
        bool isMoving;
        bool head;
        bool cornerMoves;
        int moveDirection;
    };
    // The target is the same in all four cases; what differs is what the mover keeps. The corner
    // moves to the new track's stop except in a chain search from a bead that is not the head. The
    // move direction is overwritten only while a move is in progress.
    const Case cases[] = {
        {"a move in progress", false, true, false, true, 0},
        {"the first search", false, false, false, true, 5},
        {"a chain search from a follower", true, false, false, false, 5},
        {"a chain search from the head", true, false, true, true, 5},
    };
    for (const Case& c : cases) {
        Piece& p = board.MakePiece({1, 0, 0});
        PieceMover& m = *p.pieceMover;
        m.InitializePiece();
        m.isMoving = c.isMoving;
        m.isHeadOfChain = c.head;
        // Seeded with a value other than the 0 passed below, so that an overwritten direction can
        // be told from an untouched one.
        m.currentMoveDirection = 5;
        WaypointPtr start = board.At(0, {1, 0, 0});
        // The piece stands where three tracks meet, so the corner is set to track 0's own stop,
        // whichever of the three the initialization chose.
        m.cornerWaypoints = {start};
        ASSERT_TRUE(start->isJunction);
        WaypointPtr t = m.WaypointMovementCheck(start, 0, 0, false, c.beadCheck);
        EXPECT_EQ(t, board.At(2, {1, 1, 0})) << c.name;
        EXPECT_EQ(m.cornerWaypoints[0], c.cornerMoves ? board.At(2, {1, 0, 0}) : start) << c.name;
        EXPECT_EQ(m.currentMoveDirection, c.moveDirection) << c.name;
        board.rt.DestroyImmediate(&p.pivot->GetTransform().GetObject());
    }
}

TEST_F(JunctionBoard, HandOver_NoOtherTrackGoesOnGivesNone) {
    Piece& p = board.MakePiece({1, 0, 0});
    PieceMover& m = *p.pieceMover;
    m.InitializePiece();
    WaypointPtr start = board.At(0, {1, 0, 0});
    // The way north is only one step from direction 1 and would pass the 45-degree rule, but a
    // diagonal request with cardinals only finds nothing.
    EXPECT_EQ(m.CheckJunction(start, 1, 0, true, false), nullptr);  // cardinals only
    EXPECT_EQ(m.CheckJunction(nullptr, 0, 0, false, false), nullptr);
    // Straight on along its own track is found without the junction.
    EXPECT_EQ(m.WaypointMovementCheck(start, 0, 2, false, false), board.At(0, {2, 0, 0}));
}

// Two other tracks leave the middle of a straight, one north and one north-east. The first of
// them in the registry that has a way on is taken, except that a swipe tries cardinal
// neighbours everywhere first.
TEST(TurnRules, Junction_FirstOtherTrackInTheRegistryWinsAfterTheCardinalPass) {
    struct Case {
        const char* name;
        bool diagonalFirst;
        bool swipe;  // the swipe's first-target search rather than a plain step check
        glm::vec3 want;
    };
    // Both tracks pass for a request to the north, the diagonal one because it is a single step
    // away. The plain check therefore takes whichever has the lower id. The swipe search first
    // looks for cardinal neighbours on all tracks and ends at (1, 1) in either order.
    const Case cases[] = {
        {"north track first", false, false, {1, 1, 0}},
        {"diagonal track first", true, false, {2, 1, 0}},
        {"diagonal track first, swipe", true, true, {1, 1, 0}},
        {"north track first, swipe", false, true, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        PieceBoard board{kHandPlaced};
        board.Track(Line({0, 0, 0}, {2, 0, 0}), SplineType::Straight, 0, 0);
        const glm::vec3 ends[2] = {{1, 1, 0}, {2, 1, 0}};
        for (int k = 0; k < 2; ++k) {
            // Swaps the two ends when the diagonal track comes first: for k = 0, index 1 - 0 gives
            // the end (2, 1), which becomes track 1, and (1, 1) becomes track 2.
            const glm::vec3 end = ends[c.diagonalFirst ? 1 - k : k];
            board.Stops({{1, 0, 0}, end}, SplineType::Straight, 0, k + 1);
        }
        board.Link();
        Piece& p = board.MakePiece({1, 0, 0});
        PieceMover& m = *p.pieceMover;
        m.InitializePiece();
        WaypointPtr start = board.At(0, {1, 0, 0});
        m.cornerWaypoints = {start};
        WaypointPtr t =
            c.swipe ? m.WayPointMovementTwoDirectionsTest(start, {0, std::nullopt}, false, false)
                    : m.WaypointMovementCheck(start, 0, 0, false, false);
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(t->position, c.want) << c.name;
        // The corner moves onto the track it leaves by.
        EXPECT_EQ(m.cornerWaypoints[0]->parentSplineID, t->parentSplineID) << c.name;
    }
}

TEST(TurnRules, BigPieceBesideACurve_IsRefusedInEveryDirection) {
    // Stops (0, 0), (1, 0), (2, 1): the middle one has a diagonal neighbour.
    for (glm::vec2 size : {glm::vec2{2, 1}, glm::vec2{1, 2}, glm::vec2{2, 2}, glm::vec2{3, 1}}) {
        for (int dir = 0; dir < 8; ++dir) {
            // A new board for each direction, so no state from one attempt reaches the next.
            PieceBoard board{kHandPlaced};
            board.Stops({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}, SplineType::Straight, 0, 0);
            Piece& p = board.MakePiece({1, 0, 0}, size);
            PieceMover& m = *p.pieceMover;
            m.InitializePiece();
            m.currentMoveDirection = dir;
            EXPECT_EQ(m.FindNextWaypoint(board.At(0, {1, 0, 0}), dir, false, false), nullptr)
                << size.x << "x" << size.y << " dir " << dir;
        }
    }
}

TEST(TurnRules, BeadFollower_StepsOnlyIntoItsPredecessorsCell) {
    struct Case {
        glm::vec3 headCorner;
        bool perpendicular;
        bool found;
    };
    // The step east from x = 1 leads to x = 2. It is allowed when the predecessor's corner is at
    // 2, or at 2.04, which is close enough to count as the same place. A corner at 3 would mean
    // skipping a cell and is refused.
    const Case cases[] = {
        {{2, 0, 0}, false, true},
        {{2.04f, 0, 0}, false, true},
        {{3, 0, 0}, false, false},
        {{2, 0, 0}, true, true},
    };
    for (const Case& c : cases) {
        PieceBoard board{kHandPlaced};
        board.Track(Line({0, 0, 0}, {4, 0, 0}), SplineType::Straight, 0, 0);
        // A second track gives the predecessor's corner a stop of its own at any position, even
        // one that is not on the first track, such as x = 2.04.
        board.Stops({c.headCorner, c.headCorner + glm::vec3(0, 5, 0)}, SplineType::Straight, 0, 1);
        Piece& head = board.MakePiece({3, 0, 0}, {1, 1}, PieceType::bead, PieceShape::circle);
        Piece& follower = board.MakePiece({1, 0, 0}, {1, 1}, PieceType::bead, PieceShape::circle);
        auto chain = std::make_shared<std::vector<engine::Ref<Piece>>>();
        chain->push_back(&head);
        // The head goes in before the follower, since the bead ahead in the list is the one whose
        // cell the follower may enter.
        chain->push_back(&follower);
        head.currentChain = follower.currentChain = chain;
        head.pieceMover->cornerWaypoints = {board.At(1, c.headCorner)};
        PieceMover& m = *follower.pieceMover;
        m.beadChain = chain;
        // The rule is checked in the middle of a move, so the chain and the moving flag are set by
        // hand here; no swipe has started one.
        m.isMoving = true;
        follower.isMovePerpendicular = c.perpendicular;
        WaypointPtr t = m.FindNextWaypoint(board.At(0, {1, 0, 0}), 2, false, false);
        EXPECT_EQ(t != nullptr, c.found) << c.headCorner.x << (c.perpendicular ? " sideways" : "");
    }
}

TEST(TurnRules, SetUTurnWaypointsAtStart_SeedsOnlySmallPiecesOnCurves) {
    struct Case {
        const char* name;
        SplineType type;
        glm::vec2 size;
        bool junction;
        bool seeds;
    };
    // Seeding makes a piece that begins on a curve act as if that curve were already behind it. It
    // needs a single cell, a right angle or a U-turn, and a stop that is no junction. The stops
    // carry turn 6, so a seeded piece remembers 6 and the track's type, and the others keep -1 and
    // Straight.
    const Case cases[] = {
        {"right angle", SplineType::RightAngle, {1, 1}, false, true},
        {"U-turn", SplineType::UTurn, {1, 1}, false, true},
        {"straight", SplineType::Straight, {1, 1}, false, false},
        {"double U-turn", SplineType::DoubleUTurn, {1, 1}, false, false},
        {"big piece", SplineType::RightAngle, {2, 1}, false, false},
        {"at a junction", SplineType::RightAngle, {1, 1}, true, false},
    };
    for (const Case& c : cases) {
        PieceBoard board{kHandPlaced};
        board.Stops({{0, 0, 0}, {1, 1, 0}}, c.type, 6, 0);
        WaypointPtr w = board.At(0, {0, 0, 0});
        // One track alone cannot form a junction, so the flag is set directly.
        w->isJunction = c.junction;
        Piece& p = board.MakePiece({0, 0, 0}, c.size);
        PieceMover::SetUTurnWaypointsAtStart(p, w);
        PieceMover& m = *p.pieceMover;
        EXPECT_FLOAT_EQ(m.previousPointTurnDirection, c.seeds ? 6.0f : -1.0f) << c.name;
        EXPECT_EQ(PieceMoverTestAccess::PreviousSplineType(m),
                  c.seeds ? c.type : SplineType::Straight)
            << c.name;
    }
}

TEST(TurnRules, TValueAndTrackIds) {
    PieceBoard board{kHandPlaced};
    board.Track(Line({0, 0, 0}, {4, 0, 0}), SplineType::Straight, 0, 0);
    board.Track(Line({2, -1, 0}, {2, 1, 0}), SplineType::Straight, 0, 1);
    // Regression: a track of one stop divided by its zero steps.
    board.Track(Line({7, 7, 0}, {7, 7, 0}), SplineType::Straight, 0, 2);
    board.Link();
    // Confirms that a line with equal ends really gives one stop, the case in which the number of
    // steps is zero.
    ASSERT_EQ(board.master.GetWaypointsForSpline(2).size(), 1u);
    EXPECT_FLOAT_EQ(PieceMover::FindTValue(board.At(0, {0, 0, 0})), 0.0f);
    // The value is the share of the track already passed: x = 3 on a track from 0 to 4 gives 3 / 4
    // = 0.75. Both ends give exactly 0 and 1, and a track of a single stop gives 0.
    EXPECT_FLOAT_EQ(PieceMover::FindTValue(board.At(0, {3, 0, 0})), 0.75f);
    EXPECT_FLOAT_EQ(PieceMover::FindTValue(board.At(1, {2, 1, 0})), 1.0f);
    EXPECT_FLOAT_EQ(PieceMover::FindTValue(board.At(2, {7, 7, 0})), 0.0f);

    // The waypoint's own track comes first, followed by the others through the same point, so the
    // two waypoints at (2, 0) give the same ids in opposite order. Away from the crossing the list
    // holds one id.
    EXPECT_EQ(PieceMover::GetSplineIndicesAt(board.At(0, {2, 0, 0})), (std::vector<int>{0, 1}));
    EXPECT_EQ(PieceMover::GetSplineIndicesAt(board.At(1, {2, 0, 0})), (std::vector<int>{1, 0}));
    EXPECT_EQ(PieceMover::GetSplineIndicesAt(board.At(0, {1, 0, 0})), (std::vector<int>{0}));
}

}  // namespace
}  // namespace turn_rules_test
