/*
 * Places pieces on small hand-built boards and checks which waypoints the mover finds under them
 * and where the piece ends up hanging as a result. Most board tests lay tracks first, then make a
 * piece, then call InitializePiece, which fills the corner and occupied waypoints and from those
 * picks a track for the pivot. The outcome is read back from shared state: the pivot's parent, the
 * piece's current group, the group's list of registered pieces, the layer and the depth. The chain
 * test fills the corner waypoints by hand and calls the parenting step directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pieces/PieceBoard.h"
#include "track/BeadLinkSpline.h"
#include "track/PieceUtils.h"

namespace cells_test {
namespace {

using pieceboard::Line;

// The bound is on the distance, so errors on the three axes add up instead of each having its own
// allowance. A mismatch is reported and the test goes on, which is why size checks that guard an
// index use ASSERT before this is called.
void ExpectNear(const glm::vec3& got, const glm::vec3& want, const std::string& what) {
    EXPECT_LT(glm::distance(got, want), 1e-4f)
        << what << ": got (" << got.x << ", " << got.y << ", " << got.z << ") want (" << want.x
        << ", " << want.y << ", " << want.z << ")";
}

// One placement and its expected result: size is the piece before the turn, angle is in degrees,
// and rotated is the size measured along the board axes after it. The name becomes part of the
// test's name, so it must be unique and hold just letters, digits and underscores.
struct TurnCase {
    const char* name;
    glm::vec2 size;
    float angle;
    glm::vec2 rotated;
    glm::vec3 origin;  // the lowest-left cell, the piece standing at (5, 5)
};

class CellsByTurn : public ::testing::TestWithParam<TurnCase> {};

TEST_P(CellsByTurn, CornersAndCellsStartAtTheLowestLeftCellAndRepivot) {
    const TurnCase& c = GetParam();
    PieceBoard board{kHandPlaced};
    Piece& p =
        board.MakePiece({5, 5, 0.3f}, c.size, PieceType::normal, PieceShape::square, c.angle);
    PieceMover& m = *p.pieceMover;
    EXPECT_EQ(m.GetRotatedSize(), c.rotated);

    // Both values must be read before GetCornerPositions, because that call moves the pivot, which
    // is the piece's parent. Read afterwards, they would hide a piece that was dragged along.
    glm::vec3 worldBefore = p.GetTransform().Position();
    glm::quat turnBefore = p.GetTransform().Rotation();
    std::vector<glm::vec3> corners = m.GetCornerPositions();
    // Cells are one unit apart, so the far corner lies size minus one away. A piece one cell wide
    // has w = 0 and its left and right corners coincide, yet four corners are still returned.
    float w = c.rotated.x - 1, h = c.rotated.y - 1;
    // The origin has z = 0 although the piece was made at z = 0.3: corners, cells and the moved
    // pivot all lie flat on the board plane.
    const glm::vec3 o = c.origin;
    ASSERT_EQ(corners.size(), 4u);
    ExpectNear(corners[0], o, "corner 0");
    ExpectNear(corners[1], o + glm::vec3(w, 0, 0), "corner 1");
    ExpectNear(corners[2], o + glm::vec3(0, h, 0), "corner 2");
    ExpectNear(corners[3], o + glm::vec3(w, h, 0), "corner 3");

    // The pivot moves onto the origin cell, unturned, and the piece keeps its world placement.
    engine::Transform& pivot = p.pivot->GetTransform();
    ExpectNear(pivot.Position(), o, "pivot");
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1.
    EXPECT_NEAR(glm::abs(glm::dot(pivot.LocalRotation(), glm::quat(1, 0, 0, 0))), 1.0f, 1e-5f);
    EXPECT_EQ(p.GetTransform().Parent(), &pivot);
    ExpectNear(p.GetTransform().Position(), worldBefore, "piece");
    EXPECT_NEAR(glm::abs(glm::dot(p.GetTransform().Rotation(), turnBefore)), 1.0f, 1e-5f);

    // Cells come column by column, x outside and y inside. A 2 by 3 result lists offsets (0,0),
    // (0,1), (0,2), then (1,0), (1,1), (1,2).
    std::vector<glm::vec3> cells = m.GetOccupiedPositions();
    ASSERT_EQ(cells.size(), static_cast<size_t>(c.rotated.x * c.rotated.y));
    size_t k = 0;
    for (int i = 0; i < static_cast<int>(c.rotated.x); ++i) {
        for (int j = 0; j < static_cast<int>(c.rotated.y); ++j) {
            ExpectNear(cells[k++], o + glm::vec3(i, j, 0), "cell");
        }
    }
}

// The piece's own cell stays at (5, 5) and the others swing around it counterclockwise. For
// ThreeByTwo_90 the offsets x 0..2, y 0..1 become x -1..0, y 0..2, so the size is 2 by 3 and the
// lowest-left cell is (4, 5).
INSTANTIATE_TEST_SUITE_P(
    QuarterTurns, CellsByTurn,
    ::testing::Values(TurnCase{"OneByOne", {1, 1}, 0, {1, 1}, {5, 5, 0}},
                      TurnCase{"TwoByOne_0", {2, 1}, 0, {2, 1}, {5, 5, 0}},
                      TurnCase{"TwoByOne_90", {2, 1}, 90, {1, 2}, {5, 5, 0}},
                      TurnCase{"TwoByOne_180", {2, 1}, 180, {2, 1}, {4, 5, 0}},
                      TurnCase{"TwoByOne_270", {2, 1}, 270, {1, 2}, {5, 4, 0}},
                      TurnCase{"ThreeByTwo_90", {3, 2}, 90, {2, 3}, {4, 5, 0}},
                      TurnCase{"ThreeByTwo_180", {3, 2}, 180, {3, 2}, {3, 4, 0}},
                      TurnCase{"ThreeByTwo_270", {3, 2}, 270, {2, 3}, {5, 3, 0}},
                      // 359.6 rounds to 360, which is no turn.
                      TurnCase{"AlmostFull", {2, 1}, 359.6f, {2, 1}, {5, 5, 0}},
                      // Halves round to even: 90.5 is 90, 91.5 is 92 and swaps nothing.
                      TurnCase{"HalfPastNinety", {2, 1}, 90.5f, {1, 2}, {5, 5, 0}},
                      TurnCase{"NinetyOneAndAHalf", {2, 1}, 91.5f, {2, 1}, {5, 5, 0}}),
    [](const ::testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

// Corners that fall on the same cell count once: a single cell has one corner waypoint, a strip of
// two has two, and a 2 by 2 block has four.
TEST(Cells, InitializePiece_FindsCornersOnceAndMarksEveryCell) {
    struct Case {
        glm::vec2 size;
        size_t corners;
        std::vector<glm::vec3> cells;
    };
    const Case cases[] = {
        {{1, 1}, 1, {{1, 1, 0}}},
        {{2, 1}, 2, {{1, 1, 0}, {2, 1, 0}}},
        {{1, 2}, 2, {{1, 1, 0}, {1, 2, 0}}},
        {{2, 2}, 4, {{1, 1, 0}, {1, 2, 0}, {2, 1, 0}, {2, 2, 0}}},
    };
    // Each size gets a fresh board, so waypoints marked as occupied by one case cannot leak into
    // the next.
    for (const Case& c : cases) {
        PieceBoard board{kHandPlaced};
        // Two rows of stops a unit apart: every cell of the pieces below has one.
        board.Track(Line({0, 1, 0}, {3, 1, 0}), SplineType::Straight, 0, 0);
        board.Track(Line({0, 2, 0}, {3, 2, 0}), SplineType::Straight, 0, 1);
        board.Link();
        Piece& p = board.MakePiece({1, 1, 0}, c.size);
        PieceMover& m = *p.pieceMover;
        m.InitializePiece();
        ASSERT_EQ(m.cornerWaypoints.size(), c.corners) << c.size.x << "x" << c.size.y;
        ExpectNear(m.cornerWaypoints[0]->position, {1, 1, 0}, "origin corner");
        ASSERT_EQ(m.occupiedWaypoints.size(), c.cells.size());
        for (size_t k = 0; k < c.cells.size(); ++k) {
            ExpectNear(m.occupiedWaypoints[k]->position, c.cells[k], "cell");
            EXPECT_TRUE(m.occupiedWaypoints[k]->occupied);
            // The link runs both ways: the mover lists the waypoint and the waypoint names the
            // piece standing on it.
            EXPECT_EQ(m.occupiedWaypoints[k]->piece.Get(), &p);
        }
    }
}

TEST(Cells, NearestWaypointLookups_IgnoreDepthForOneAndSkipTakenForMany) {
    PieceBoard board{kHandPlaced};
    // The gap of 0.0625 and its half, 0.03125, are exact in binary, so the tie below is a true tie
    // and not a matter of rounding.
    board.Stops({{0, 0, 0}, {0.0625f, 0, 0}, {1, 0, 0.5f}}, SplineType::Straight, 0, 0);
    auto w = board.master.GetWaypointsForSpline(0);

    // A single lookup flattens the query point, never the waypoints, and allows 0.1.
    EXPECT_EQ(PieceUtils::FindNearestWaypoint({0, 0, 7}), w[0]);
    EXPECT_EQ(PieceUtils::FindNearestWaypoint({0.03125f, 0, 0}), w[0]);  // tie: the earlier
    // From 0.15 the second stop is 0.0875 away, within 0.1. From 0.2 it is 0.1375 away, so that
    // lookup gives null.
    EXPECT_EQ(PieceUtils::FindNearestWaypoint({0.15f, 0, 0}), w[1]);
    EXPECT_EQ(PieceUtils::FindNearestWaypoint({0.2f, 0, 0}), nullptr);
    EXPECT_EQ(PieceUtils::FindNearestWaypoint({1, 0, 0}), nullptr);  // 0.5 deep

    // Many: depth counts, the bound is strict, and a taken nearest adds nothing.
    auto many =
        PieceUtils::FindNearestWaypoints({{0, 0, 0}, {0.01f, 0, 0}, {1, 0, 0.5f}, {1, 0, 0}}, 0.1f);
    // The query at 0.01 has w[0] as its nearest, which the first query already took. It does not
    // fall back to w[1], though that is just 0.0525 away. The last query is 0.5 from w[2] in depth
    // and finds nothing.
    EXPECT_EQ(many, (std::vector<WaypointPtr>{w[0], w[2]}));
    // The distance equals the radius exactly, and the strict bound rejects it.
    EXPECT_TRUE(PieceUtils::FindNearestWaypoints({{0, 0, 0.25f}}, 0.25f).empty());
}

// The runtime is alive but holds no board. The lookups must answer with null and an empty list, so
// callers can run before a board exists.
TEST(Cells, NearestWaypointLookups_WithoutRegistryGiveNothing) {
    engine::Runtime rt;
    EXPECT_EQ(PieceUtils::FindNearestWaypoint({0, 0, 0}), nullptr);
    EXPECT_TRUE(PieceUtils::FindNearestWaypoints({{0, 0, 0}}, 1.0f).empty());
}

// A static track along y = 0 and a track of a turning group crossing it at (2, 0).
class CrossingBoard : public ::testing::Test {
  protected:
    CrossingBoard() : group(board.Group(SplineGroupType::rotatable, 1)) {
        // The last number is the spline id the tests refer to: 0 is the static track, 1 the
        // grouped one.
        board.Track(Line({0, 0, 0}, {4, 0, 0}), SplineType::Straight, 0, 0);
        grouped = &board.Track(Line({2, -2, 0}, {2, 2, 0}), SplineType::Straight, 0, 1,
                               &group.GetTransform(), SplineGroupType::rotatable);
        board.Link();
    }
    // The board must stay declared before the group, since members are built in declaration order
    // and the constructor takes the group from the board.
    PieceBoard board{kHandPlaced};
    SplineGroup& group;
    SplineObject* grouped = nullptr;
};

TEST_F(CrossingBoard, PieceAtTheCrossing_RidesTheGroupedTrack) {
    Piece& p = board.MakePiece({2, 0, 0});
    p.pieceMover->InitializePiece();
    // The static track's waypoint is found first, yet the grouped one decides.
    EXPECT_EQ(p.pieceMover->occupiedWaypoints[0]->parentSplineID, 0);
    // The pivot hangs under the track, not directly under the group. The track is itself a child
    // of the group, so a turn of the group still carries the piece.
    EXPECT_EQ(p.pivot->GetTransform().Parent(), &grouped->GetTransform());
    EXPECT_EQ(p.currentSplineGroup.Get(), &group);
    ASSERT_EQ(group.registeredPieces.size(), 1u);
    EXPECT_EQ(group.registeredPieces[0].Get(), &p);
    EXPECT_EQ(p.GetObject().layer, 10);
    // The layer has to reach the piece's children as well as the piece itself.
    EXPECT_EQ(p.GetTransform().GetChild(0)->GetObject().layer, 10);
    EXPECT_FLOAT_EQ(p.GetTransform().Position().z, -0.05f);
}

// The free state that other tests compare against: pivot under piecesGroup, no current group,
// layer 6 and depth -0.08.
TEST_F(CrossingBoard, PieceOnTheStaticTrackOnly_IsFree) {
    Piece& p = board.MakePiece({1, 0, 0});
    p.pieceMover->InitializePiece();
    EXPECT_EQ(p.pivot->GetTransform().Parent(), &board.piecesGroup->GetTransform());
    EXPECT_EQ(p.currentSplineGroup.Get(), nullptr);
    EXPECT_TRUE(group.registeredPieces.empty());
    EXPECT_EQ(p.GetObject().layer, 6);
    EXPECT_FLOAT_EQ(p.GetTransform().Position().z, -0.08f);
}

TEST_F(CrossingBoard, BigPieceAcrossBothTracks_SharesNoTrackAndGoesFree) {
    // Cells (1, 0) on the static track, (2, 0) on both and (2, 1) on the grouped one; (1, 1)
    // has no stop.
    Piece& p = board.MakePiece({1, 0, 0}, {2, 2});
    PieceMover& m = *p.pieceMover;
    m.InitializePiece();
    ASSERT_EQ(m.occupiedWaypoints.size(), 3u);
    // The cells lie on tracks {0}, {0, 1} and {1}. No id is in all three, so the answer is -1, and
    // the piece goes free even though two of its cells touch the grouped track.
    EXPECT_EQ(m.IsPieceFullyOnSpline(), -1);
    EXPECT_EQ(p.pivot->GetTransform().Parent(), &board.piecesGroup->GetTransform());
    EXPECT_TRUE(group.registeredPieces.empty());

    // Two cells on the grouped track alone share it.
    Piece& q = board.MakePiece({2, 1, 0}, {1, 2});
    q.pieceMover->InitializePiece();
    EXPECT_EQ(q.pieceMover->IsPieceFullyOnSpline(), 1);
    EXPECT_EQ(q.pivot->GetTransform().Parent(), &grouped->GetTransform());
    EXPECT_EQ(q.currentSplineGroup.Get(), &group);
}

TEST_F(CrossingBoard, FullyOnSpline_KeepsTheFirstCellsOrderOfTracks) {
    // Both cells stand where the tracks cross and share both ids: the first cell's own track
    // comes first.
    board.Track(Line({1, 0, 0}, {3, 0, 0}), SplineType::Straight, 0, 2, &group.GetTransform(),
                SplineGroupType::rotatable);
    board.Link();
    Piece& p = board.MakePiece({0, 0, 0}, {2, 1});
    PieceMover& m = *p.pieceMover;
    // The waypoints are set by hand, so where the piece stands plays no part. The null entry must
    // be skipped, not treated as a cell without tracks, which would turn the result into -1.
    m.occupiedWaypoints = {board.At(2, {2, 0, 0}), board.At(0, {2, 0, 0}), nullptr,
                           board.At(2, {2, 0, 0})};
    EXPECT_EQ(PieceMover::GetSplineIndicesAt(m.occupiedWaypoints[0]), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(m.IsPieceFullyOnSpline(), 2);
    // Tracks 0 and 2 are shared by both cells. The first cell's waypoint belongs to track 0, so 0
    // wins, although the second cell lists 2 first.
    m.occupiedWaypoints = {board.At(0, {1, 0, 0}), board.At(2, {2, 0, 0})};
    EXPECT_EQ(m.IsPieceFullyOnSpline(), 0);
    m.occupiedWaypoints.clear();
    EXPECT_EQ(m.IsPieceFullyOnSpline(), -1);
}

TEST_F(CrossingBoard, Registration_TwiceLeavesOneEntryAndDeRegistrationKeepsTheGroup) {
    Piece& p = board.MakePiece({2, 0, 0});
    Piece& gone = board.MakePiece({2, 1, 0});
    p.pieceMover->InitializePiece();
    gone.pieceMover->InitializePiece();
    ASSERT_EQ(group.registeredPieces.size(), 2u);
    board.rt.DestroyImmediate(&gone.GetObject());

    p.RegisterPieceOnSplineGroup();
    p.RegisterPieceOnSplineGroup();
    // Two things bring the count from 2 to 1: the destroyed piece no longer has an entry, and
    // registering the same piece again adds none.
    ASSERT_EQ(group.registeredPieces.size(), 1u);
    EXPECT_EQ(group.registeredPieces[0].Get(), &p);

    p.DeRegisterPieceFromSpline();
    EXPECT_TRUE(group.registeredPieces.empty());
    EXPECT_EQ(p.GetObject().layer, 6);
    // Leaving the list resets layer and depth but keeps currentSplineGroup. A set
    // currentSplineGroup is therefore no proof that the piece is registered.
    EXPECT_EQ(p.currentSplineGroup.Get(), &group);
    EXPECT_FLOAT_EQ(p.GetTransform().Position().z, -0.08f);
}

TEST_F(CrossingBoard, Registration_DepthBySortOfPieceAndGroup) {
    struct Case {
        const char* name;
        SplineGroupType type;
        PieceType pieceType;
        PieceShape shape;
        float z;
    };
    const Case cases[] = {
        {"piece on a turning group", SplineGroupType::rotatable, PieceType::normal,
         PieceShape::square, -0.05f},
        {"octagon slot on a turning group", SplineGroupType::rotatable, PieceType::slot,
         PieceShape::octogon, -0.04f},
        // A bolt keeps the depth it had.
        {"bolt on a turning group", SplineGroupType::rotatable, PieceType::normal,
         PieceShape::octogon, 0.3f},
        // The sliding band changes orders only: the free depth stays.
        {"piece on a sliding group", SplineGroupType::slideable, PieceType::normal,
         PieceShape::square, -0.08f},
    };
    for (const Case& c : cases) {
        // Group and track carry their own copy of the type, so both are changed to keep them in
        // agreement.
        group.splineGroupType = c.type;
        grouped->splineGroupType = c.type;
        // The starting depth of 0.3 differs from the depths that registration sets, so a depth
        // left untouched shows up.
        Piece& p = board.MakePiece({2, 1, 0.3f}, {1, 1}, c.pieceType, c.shape);
        p.pieceMover->InitializePiece();
        EXPECT_EQ(p.currentSplineGroup.Get(), &group) << c.name;
        EXPECT_FLOAT_EQ(p.GetTransform().Position().z, c.z) << c.name;
        board.rt.DestroyImmediate(&p.pivot.Get()->GetTransform().GetObject());
    }
}

TEST(Cells, PieceWithoutCells_KeepsItsParentAndRegistration) {
    PieceBoard board{kHandPlaced};
    SplineGroup& group = board.Group(SplineGroupType::slideable);
    board.Track(Line({0, 0, 0}, {2, 0, 0}), SplineType::Straight, 0, 0, &group.GetTransform(),
                SplineGroupType::slideable);
    Piece& p = board.MakePiece({1, 0, 0});
    p.pieceMover->InitializePiece();
    engine::Transform* parent = p.pivot->GetTransform().Parent();
    ASSERT_EQ(p.currentSplineGroup.Get(), &group);
    // The track covers x from 0 to 2 at y = 0, so (9, 9) is far from every stop. Zeroing the local
    // position next puts the piece right on its pivot, away from the track as well.
    p.pivot->GetTransform().SetPosition({9, 9, 0});
    p.GetTransform().SetLocalPosition({0, 0, 0});
    // With no cells found there is nothing to choose a track from, so the earlier parent and group
    // must survive this second call.
    p.pieceMover->InitializePiece();
    EXPECT_TRUE(p.pieceMover->occupiedWaypoints.empty());
    EXPECT_EQ(p.pivot->GetTransform().Parent(), parent);
    EXPECT_EQ(p.currentSplineGroup.Get(), &group);
}

// Two beads of one chain on a grouped track; the second one may stand off it.
TEST(Cells, BeadChain_MovesToOneTrackTogether) {
    struct Case {
        const char* name;
        bool secondOnTrack;
        bool otherTrackAtDecidingCell;
        int expectedTrack;
    };
    // Bead a stands at (1, 0) in each case. In the second, b stands at (2, 5) on track 0, so track
    // 1 does not hold the whole chain and both beads go to track 2, which also passes through (1,
    // 0). In the third there is no track 2, so both end on track 1 although b is off it.
    const Case cases[] = {
        {"all on the chosen track", true, true, 1},
        {"one off: the other track at the deciding cell", false, true, 2},
        {"one off, nothing else there: the chosen track", false, false, 1},
    };
    for (const Case& c : cases) {
        PieceBoard board{kHandPlaced};
        SplineGroup& group = board.Group(SplineGroupType::slideable);
        board.Track(Line({0, 5, 0}, {3, 5, 0}), SplineType::Straight, 0, 0);
        board.Track(Line({0, 0, 0}, {3, 0, 0}), SplineType::Straight, 0, 1, &group.GetTransform(),
                    SplineGroupType::slideable);
        if (c.otherTrackAtDecidingCell) {
            board.Track(Line({1, 0, 0}, {1, -2, 0}), SplineType::Straight, 0, 2);
        }
        board.Link();
        Piece& a = board.MakePiece({1, 0, 0}, {1, 1}, PieceType::bead, PieceShape::circle);
        Piece& b = board.MakePiece(c.secondOnTrack ? glm::vec3(2, 0, 0) : glm::vec3(2, 5, 0),
                                   {1, 1}, PieceType::bead, PieceShape::circle);
        // Both beads point to one shared list, which is how a call on the first can reach the
        // second.
        auto chain = std::make_shared<std::vector<engine::Ref<Piece>>>();
        chain->push_back(&a);
        chain->push_back(&b);
        a.currentChain = b.currentChain = chain;
        // Corner waypoints are filled by hand because InitializePiece would also parent the beads,
        // and the test wants the single call below to decide.
        b.pieceMover->cornerWaypoints = {
            PieceUtils::FindNearestWaypoint(b.pivot->GetTransform().Position())};
        a.pieceMover->cornerWaypoints = {board.At(1, {1, 0, 0})};
        a.pieceMover->CanPieceBeParented(board.At(1, {1, 0, 0}));

        int want = c.expectedTrack;
        SplineObject* track = board.master.GetSplineByID(want);
        // A track outside any group does not become a parent: its pieces hang under piecesGroup.
        engine::Transform* parent = track->splineGroupType == SplineGroupType::none
                                        ? &board.piecesGroup->GetTransform()
                                        : &track->GetTransform();
        EXPECT_EQ(a.pivot->GetTransform().Parent(), parent) << c.name;
        EXPECT_EQ(b.pivot->GetTransform().Parent(), parent) << c.name;
        bool onGroup = want == 1;
        EXPECT_EQ(a.currentSplineGroup.Get() == &group && b.currentSplineGroup.Get() == &group,
                  onGroup)
            << c.name;
    }
}

// Regression: a bead's links kept their layer when the bead joined or left a group.
TEST_F(CrossingBoard, Registration_TakesABeadsLinksToItsLayer) {
    Piece& bead = board.MakePiece({2, 0, 0}, {1, 1}, PieceType::bead, PieceShape::circle);
    engine::Object& linkObject = board.rt.CreateObject("Bead Link");
    engine::Object& tube = board.rt.CreateObject("Tube");
    // The tube is a child of the link object, so the layer must be passed down from the link and
    // not set on it alone.
    tube.GetTransform().SetParent(&linkObject.GetTransform());
    bead.beadLinkSpline.emplace_back(&linkObject.AddComponent<BeadLinkSpline>());

    bead.pieceMover->InitializePiece();
    EXPECT_EQ(linkObject.layer, 10);
    EXPECT_EQ(tube.layer, 10);

    bead.DeRegisterPieceFromSpline();
    // De-registering keeps currentSplineGroup, so the pivot must leave the grouped track before
    // registering again. With the pivot under piecesGroup, the bead registers as free and its
    // links take layer 6.
    bead.pivot->GetTransform().SetParent(&board.piecesGroup->GetTransform());
    bead.RegisterPieceOnSplineGroup();
    EXPECT_EQ(linkObject.layer, 6);
    EXPECT_EQ(tube.layer, 6);
}

}  // namespace
}  // namespace cells_test
