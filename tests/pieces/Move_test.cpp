#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "TempDir.h"
#include "engine/store/DataFolder.h"
#include "engine/store/SaveStore.h"
#include "pieces/PieceBoard.h"

namespace move_test {
namespace {

using engine::LogLevel;

bool Heard(const std::vector<std::string>& sounds, const std::string& clip) {
    return std::find(sounds.begin(), sounds.end(), clip) != sounds.end();
}

class MoveTest : public ::testing::Test, public PieceBoard {
  public:
    MoveTest() : PieceBoard(kPlayedMoves) {}
};

TEST_F(MoveTest, PieceSlidesToTheEndOfAFreeTrackAndLandsWithOvershoot) {
    Track({{0, 0, 0}, {4, 0, 0}});
    Piece& p = PlacePiece({0, 0});
    Swipe(p, 2);
    EXPECT_EQ(gm->currentBoardState, BoardState::pause);
    EXPECT_EQ(designer->_boardStateText->text, "Pause");
    EXPECT_TRUE(p.pieceMover->isMoving);

    // Step by step until the move ends; the pivot is pushed past the end, then returns.
    int frames = 0;
    while (p.pieceMover->isMoving && frames < 200) {
        rt.Step();
        ++frames;
    }
    ASSERT_FALSE(p.pieceMover->isMoving);
    // Four one-unit steps at 8 units per second, a frame to notice each arrival.
    EXPECT_NEAR(frames, 4 * 9, 4);
    EXPECT_NEAR(PivotAt(p).x, 4.07f, 1e-4f);
    EXPECT_TRUE(Heard(Sounds(), "land"));
    rt.Step(7);
    EXPECT_NEAR(PivotAt(p).x, 4.0f, 1e-5f);
    StepUntilPlay();
    EXPECT_EQ(gm->currentBoardState, BoardState::play);
    EXPECT_EQ(designer->_boardStateText->text, "Play");
    EXPECT_TRUE(At(0, 4)->occupied);
    EXPECT_FALSE(At(0, 0)->occupied);
    EXPECT_EQ(At(0, 4)->piece.Get(), &p);
}

TEST_F(MoveTest, StopAgainstAPieceBumpsItWhileAWallOnlyJiggles) {
    struct Case {
        const char* name;
        bool blocker;
        float landX;  // where the pivot stands right after the move ends
        bool bump;
    };
    for (Case c :
         {Case{"piece ahead", true, 2.15f, true}, Case{"free to the end", false, 4.07f, false}}) {
        SCOPED_TRACE(c.name);
        PieceBoard b{kPlayedMoves};
        b.Track({{0, 0, 0}, {4, 0, 0}});
        Piece& p = b.PlacePiece({0, 0});
        Piece* blocker = c.blocker ? &b.PlacePiece({3, 0}, {2, 2}) : nullptr;
        b.Swipe(p, 2);
        while (p.pieceMover->isMoving) b.rt.Step();
        EXPECT_NEAR(b.PivotAt(p).x, c.landX, 1e-4f);
        std::vector<std::string> sounds = b.Sounds();
        EXPECT_EQ(Heard(sounds, "bumped_med"), c.bump);
        EXPECT_EQ(Heard(sounds, "land"), !c.bump);
        // A block after the first step is not a refusal.
        EXPECT_FALSE(Heard(sounds, "stuck"));
        if (blocker != nullptr) {
            // The bumped piece is nudged on in the direction of the move.
            EXPECT_NEAR(blocker->GetTransform().Position().x, 3.1f, 1e-4f);
        }
        b.StepUntilPlay();
        EXPECT_NEAR(b.PivotAt(p).x, c.bump ? 2.0f : 4.0f, 1e-5f);
    }
}

TEST_F(MoveTest, SwipeIntoANeighbourBumpsAndJigglesWithoutMoving) {
    Track({{0, 0, 0}, {4, 0, 0}});
    Piece& p = PlacePiece({0, 0});
    PlacePiece({1, 0});
    Swipe(p, 2);
    // Refused at once: the board never leaves play.
    EXPECT_EQ(gm->currentBoardState, BoardState::play);
    std::vector<std::string> sounds = Sounds();
    EXPECT_TRUE(Heard(sounds, "bumped_small"));
    EXPECT_TRUE(Heard(sounds, "stuck"));
    EXPECT_FALSE(p.pieceMover->isMoving);
}

TEST_F(MoveTest, SecondCornerBlockedOnTheFirstStepJigglesAndLandsInPlace) {
    // A 2 by 1 piece on two parallel tracks: the upper one ends under its second corner.
    Track({{0, 0, 0}, {4, 0, 0}});
    Track({{-1, 1, 0}, {0, 1, 0}});
    Piece& p = PlacePiece({0, 0}, {1, 2});
    ASSERT_EQ(p.pieceMover->cornerWaypoints.size(), 2u);
    Swipe(p, 2);
    ASSERT_EQ(gm->currentBoardState, BoardState::pause);
    while (p.pieceMover->isMoving) rt.Step();
    std::vector<std::string> sounds = Sounds();
    EXPECT_TRUE(Heard(sounds, "stuck"));
    EXPECT_TRUE(Heard(sounds, "land"));
    EXPECT_NEAR(PivotAt(p).x, 0.07f, 1e-4f);
}

// The leading edge of a wide piece is probed between its corners, one unit ahead of the piece
// as it lies now. Regression: the probe started one unit beyond the origin cell and ignored a
// quarter turn, so wide pieces moving north or east looked past the cell in front of them.
struct ProbeCase {
    const char* name;
    glm::vec2 size;
    float turn;       // degrees of the piece's quarter turn
    glm::vec2 piece;  // where its object stands
    int direction;
    glm::vec2 foreign;  // the 1 by 1 piece in the way
    bool blocks;
};

class InnerCellProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(InnerCellProbeTest, ForeignPieceOnTheLeadingEdgeStopsTheMove) {
    const ProbeCase& c = GetParam();
    PieceBoard b{kPlayedMoves};
    // Rows and columns of tracks over a 6 by 6 patch, so every cell has a waypoint.
    for (int y = 0; y < 6; ++y) b.Track({{0, float(y), 0}, {5, float(y), 0}});
    Piece& foreign = b.PlacePiece(c.foreign);
    Piece& p = b.PlacePiece(c.piece, c.size, PieceType::normal, PieceShape::square, false, c.turn);
    const glm::vec3 before = b.PivotAt(p);
    b.Swipe(p, c.direction);
    b.StepUntilPlay();
    const bool moved = glm::distance(b.PivotAt(p), before) > 0.5f;
    EXPECT_EQ(moved, !c.blocks);
    if (c.blocks) {
        EXPECT_TRUE(Heard(b.Sounds(), "bumped_small"));
        EXPECT_NEAR(foreign.GetTransform().Position().x, c.foreign.x, 1e-4f);
    }
}

// Rows of tracks run east-west, so only east and west moves are possible for wide pieces.
INSTANTIATE_TEST_SUITE_P(
    Probe, InnerCellProbeTest,
    ::testing::Values(
        ProbeCase{"3x3 east, piece beside the middle", {3, 3}, 0, {0, 1}, 2, {3, 2}, true},
        ProbeCase{"3x3 east, piece two cells on", {3, 3}, 0, {0, 1}, 2, {4, 2}, false},
        ProbeCase{"2x3 east, middle row", {2, 3}, 0, {0, 1}, 2, {2, 2}, true},
        ProbeCase{"3x3 west, middle row", {3, 3}, 0, {2, 1}, 6, {1, 2}, true},
        ProbeCase{"3x1 turned upright, east", {3, 1}, 90, {1, 0}, 2, {2, 1}, true},
        ProbeCase{"3x1 turned upright, nothing beside", {3, 1}, 90, {1, 0}, 2, {3, 1}, false}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(MoveTest, ThreeByOneMovingNorthBumpsThePieceAboveItsMiddleCell) {
    for (int x = 0; x < 4; ++x) Track({{float(x), 0, 0}, {float(x), 4, 0}});
    Piece& p = PlacePiece({0, 0}, {3, 1});
    Piece& above = PlacePiece({1, 1});
    Swipe(p, 0);
    StepUntilPlay();
    EXPECT_NEAR(PivotAt(p).y, 0.0f, 1e-5f);
    std::vector<std::string> sounds = Sounds();
    EXPECT_TRUE(Heard(sounds, "bumped_small"));
    EXPECT_TRUE(Heard(sounds, "stuck"));
    EXPECT_NEAR(above.GetTransform().Position().y, 1.0f, 1e-4f);
}

TEST_F(MoveTest, LongFrameTripsTheGuardAndSnapsTheStep) {
    engine::LogCapture log;
    Track({{0, 0, 0}, {3, 0, 0}});
    Piece& p = PlacePiece({0, 0});
    Swipe(p, 2);
    rt.Step(2);
    ASSERT_LT(PivotAt(p).x, 0.9f);
    rt.Step(1, 0.5f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "LoopGuard tripped: iters="));
    // Snapped onto the first target; the move goes on from there.
    EXPECT_GE(PivotAt(p).x, 1.0f);
    StepUntilPlay();
    EXPECT_NEAR(PivotAt(p).x, 3.0f, 1e-5f);
}

TEST_F(MoveTest, PieceAloneOnAClosedLoopStopsAfterOneRound) {
    // A closed ring of track whose length is a whole number of units, so its two ends meet.
    auto circle = [](float r) {
        const float k = 0.5522847f * r;
        std::vector<engine::BezierKnot> knots(4);
        const glm::vec3 pts[4] = {{r, 0, 0}, {0, r, 0}, {-r, 0, 0}, {0, -r, 0}};
        const glm::vec3 tan[4] = {{0, k, 0}, {-k, 0, 0}, {0, -k, 0}, {k, 0, 0}};
        for (int i = 0; i < 4; ++i) {
            knots[i].position = pts[i];
            knots[i].tangentOut = tan[i];
            knots[i].tangentIn = -tan[i];
        }
        return engine::Spline(knots, true);
    };
    const float radius = 12.0f / circle(1.0f).Length();
    engine::Object& o = rt.CreateObject("Loop");
    auto& container = o.AddComponent<engine::SplineContainer>();
    container.GetSpline() = circle(radius);
    auto& track = o.AddComponent<SplineObject>();
    track.splineContainer = &container;
    master.RegisterSpline(&track);
    auto& layer = o.AddComponent<SplineWaypointManager>();
    layer.splineObject = &track;
    layer.waypointSpacing = 1.0f;
    layer.UpdateWaypoints();
    const size_t count = master.GetWaypointsForSpline(0).size();
    track.splineLength = float(count) - 1.0f;
    Link();
    ASSERT_TRUE(At(0, 0)->isJunction) << "the loop's ends must meet";

    engine::LogCapture log;
    Piece& p = PlacePiece({radius, 0});
    Swipe(p, 0);
    const int frames = StepUntilPlay(2000);
    EXPECT_EQ(gm->currentBoardState, BoardState::play);
    EXPECT_LT(frames, 2000);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "without meeting a block"));
    EXPECT_TRUE(Heard(Sounds(), "land"));
}

TEST_F(MoveTest, PieceOnNoWaypointIgnoresTheSwipe) {
    Track({{0, 0, 0}, {3, 0, 0}});
    Piece& p = PlacePiece({0, 5});
    ASSERT_TRUE(p.pieceMover->cornerWaypoints.empty());
    Swipe(p, 2);
    EXPECT_EQ(gm->currentBoardState, BoardState::play);
    EXPECT_FALSE(p.pieceMover->firstMove);
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(MoveTest, SecondSwipeDuringAMoveIsIgnored) {
    Track({{0, 0, 0}, {4, 0, 0}});
    Piece& p = PlacePiece({0, 0});
    Swipe(p, 2);
    rt.Step(3);
    Swipe(p, 6);
    StepUntilPlay();
    EXPECT_NEAR(PivotAt(p).x, 4.0f, 1e-5f);
}

TEST_F(MoveTest, MiniDropsIntoItsSlotWithoutLandingAndTheSlotTakesItsCell) {
    Track({{0, 0, 0}, {4, 0, 0}});
    Piece& mini = PlacePiece({0, 0}, {1, 1}, PieceType::mini, PieceShape::triangle);
    Piece& slot = PlacePiece({2, 0}, {1, 1}, PieceType::slot, PieceShape::triangle);
    Swipe(mini, 2);
    StepUntilPlay();
    std::vector<std::string> sounds = Sounds();
    EXPECT_TRUE(Heard(sounds, "coupled"));
    EXPECT_FALSE(Heard(sounds, "land"));
    EXPECT_FALSE(mini.pivot->ActiveSelf());
    EXPECT_NEAR(PivotAt(mini).x, 2.0f, 1e-5f);
    // Regression: the filled slot's waypoint named the hidden mini, so bumps against the slot
    // sounded and nudged the invisible mini.
    EXPECT_TRUE(At(0, 2)->occupied);
    EXPECT_EQ(At(0, 2)->piece.Get(), &slot);
    Piece& other = PlacePiece({0, 0});
    Swipe(other, 2);
    StepUntilPlay();
    EXPECT_NEAR(PivotAt(other).x, 1.0f, 1e-5f);
    EXPECT_NEAR(slot.GetTransform().Position().x, 2.0f, 1e-5f);
}

class WinTest : public MoveTest {
  protected:
    WinTest() : previousFolder(engine::DataFolder()) { engine::SetDataFolder(folder.Path()); }
    ~WinTest() override { engine::SetDataFolder(previousFolder); }
    TempDir folder{"torvy-win"};
    std::filesystem::path previousFolder;
};

TEST_F(WinTest, RingOnTheGoalWinsEvenWhenTheGoalMarksAnotherTracksWaypoint) {
    // The ring's track meets a crossing track at (2, 0); the goal marked the crossing track's
    // waypoint there. Regression: only the marked waypoint itself counted, so no win.
    Track({{0, 0, 0}, {2, 0, 0}});
    Track({{2, 0, 0}, {2, 2, 0}});
    Link();
    master.SetWayPointGoal(At(1, 0));
    ASSERT_FALSE(At(0, 2)->isGoal);
    Piece& ring = PlacePiece({0, 0}, {1, 1}, PieceType::normal, PieceShape::circle, true);
    Swipe(ring, 2);
    for (int i = 0; i < 120 && !gm->win; ++i) rt.Step();
    EXPECT_TRUE(gm->win);
    EXPECT_EQ(ring.pieceMover->cornerWaypoints.at(0), At(0, 2));
    EXPECT_EQ(gm->currentBoardState, BoardState::pause);
    rt.Step(200);
    // A won level stays paused for the controller.
    EXPECT_EQ(gm->currentBoardState, BoardState::pause);
    EXPECT_EQ(designer->_boardStateText->text, "Pause");
    EXPECT_TRUE(engine::SaveStore::Exists("ReviewAsked"));
}

TEST_F(WinTest, RingStoppingBesideTheGoalDoesNotWin) {
    Track({{0, 0, 0}, {3, 0, 0}});
    master.SetWayPointGoal(At(0, 3));
    PlacePiece({3, 0});
    Piece& ring = PlacePiece({0, 0}, {1, 1}, PieceType::normal, PieceShape::circle, true);
    Swipe(ring, 2);
    StepUntilPlay();
    EXPECT_FALSE(gm->win);
    EXPECT_EQ(gm->currentBoardState, BoardState::play);
}

}  // namespace
}  // namespace move_test
