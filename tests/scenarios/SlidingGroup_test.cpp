// Sliding groups played through pointer events: the limits a press finds, the push against a
// blocker, the release and its glide, the notes of the cells crossed, and two fingers at once.
#include <glm/glm.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Runtime.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "pieces/SlidingSplineGroup.h"
#include "scenarios/GroupScenario.h"
#include "scenarios/UnsettledSwipe.h"

namespace sliding_group_test {
namespace {

using namespace group_scenario;

// Presses land below the middle of the box, on its rim, clear of its pieces.
const glm::vec2 kGrip(0.5f, -0.6f);

// The ring's own track, placed so that the camera keeps the boxes clear of the screen's bars.
const json kRingTrack = Track({-1, 1}, {-1, 2});
const glm::vec2 kRing(-1, 1), kGoal(-1, 2);

// A box of three cells at x = 5 carrying the track (4,0)-(6,0) and a piece at (4, 0), free to
// go 2 cells left and 3 right; `fixed` tracks and `foreign` pieces stand around it.
json BoxLevel(json fixed, json foreign) {
    json tracks = {Track({4, 0}, {6, 0}, "slideable"), kRingTrack};
    for (json& t : fixed) tracks.push_back(t);
    json pieces = {PieceAt({4, 0})};
    for (json& p : foreign) pieces.push_back(p);
    return LevelJson(tracks, pieces, {Slider({5, 0}, {3, 1}, true, 2, 3)}, kRing, kGoal);
}

class SlidingGroup : public GroupScenario {
  protected:
    float X(int group = 0) { return GroupPos(group).x; }
    // Pointer events that put slider `group`, resting at `home`, at `x` (the grip's offset is
    // the press point's).
    void PressAt(glm::vec2 home, int finger = -1) { Pointer("down", home + kGrip, finger); }
    void DragTo(glm::vec2 home, float dx, int finger = -1) {
        Pointer("drag", home + kGrip + glm::vec2(dx, 0), finger);
    }
    SlidingSplineGroup& Box(int i = 0) {
        return *driver.GetRuntime()
                    ->FindObjectOfType<LevelDesigner>()
                    ->_currentSlideablePivots[static_cast<size_t>(i)];
    }
    // The piece's shaken body: its animator moves the body away from rest (the origin, for a
    // piece of one cell).
    float Shake(int piece) {
        Piece& p = *driver.GetRuntime()
                        ->FindObjectOfType<LevelDesigner>()
                        ->_currentPieces[static_cast<size_t>(piece)];
        return glm::length(p.animator->offset->GetTransform().LocalPosition());
    }
};

TEST_F(SlidingGroup, DragsFreelyBetweenItsEndPoints) {
    Open(BoxLevel(json::array(), json::array()));
    const glm::vec2 home(5, 0);
    PressAt(home);
    DragTo(home, 10);
    EXPECT_NEAR(X(), 8, 1e-4f);
    DragTo(home, -10);
    EXPECT_NEAR(X(), 3, 1e-4f);
    EXPECT_EQ(BoardState(), "dragging");
    Pointer("up", home + kGrip + glm::vec2(-10, 0));
    Settle();
    EXPECT_NEAR(X(), 3, 1e-4f);
    EXPECT_NEAR(glm::distance(PiecePos(0), glm::vec2(2, 0)), 0.0f, 1e-3f);
}

TEST_F(SlidingGroup, StopsShortOfAForeignPieceAndShakesItWhenPushed) {
    struct Case {
        const char* what;
        float foreignX;
        float leftLimit;
    };
    const Case cases[] = {{"two cells away", 2, 4}, {"right next to it", 3, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(BoxLevel({Track({0, 0}, {c.foreignX, 0})}, {PieceAt({c.foreignX, 0})}));
        const glm::vec2 home(5, 0);
        PressAt(home);
        Sounds();
        DragTo(home, -0.6f);
        DragTo(home, -10);
        EXPECT_NEAR(X(), c.leftLimit, 1e-4f);
        Step(2);
        EXPECT_GT(Shake(1), 0.0f);
        EXPECT_EQ(Sounds("ac_collide").size(), 1u);
        // The other way is free.
        DragTo(home, 10);
        EXPECT_NEAR(X(), 8, 1e-4f);
        Pointer("up", home + kGrip + glm::vec2(10, 0));
        Settle();
    }
}

// Regression test: the search for the nearest blocker compared a blocker's step with the fewest
// steps found so far, not with the cells before it, so a later cell of a piece meeting a blocker
// one step nearer than an earlier cell did left the limit one cell too far: the box was dragged
// onto the blocker and then glided all the way back.
TEST_F(SlidingGroup, ALaterCellMeetingANearerBlockerSetsTheLimit) {
    // A wide piece on the box; a foreign piece waits three cells beyond its right-hand cell.
    const glm::vec2 home(5, 0);
    Open(LevelJson({Track({4, 0}, {6, 0}, "slideable"), Track({8, 0}, {9, 0}), kRingTrack},
                   {{{"loc", {4, 0, -0.08}}, {"size", {2, 1}}}, PieceAt({8, 0})},
                   {Slider(home, {3, 1}, true, 0, 4)}, kRing, kGoal));
    PressAt(home);
    for (float dx = 0.25f; dx <= 4.0f; dx += 0.25f) {
        DragTo(home, dx);
        EXPECT_LE(X(), 7.0f + 1e-4f) << dx;
    }
    EXPECT_NEAR(X(), 7, 1e-4f);
    Step(2);
    EXPECT_GT(Shake(1), 0.0f);
    Pointer("up", home + kGrip + glm::vec2(4, 0));
    Settle();
    EXPECT_NEAR(X(), 7, 1e-4f);
    EXPECT_NEAR(glm::distance(PiecePos(0), glm::vec2(6, 0)), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(PiecePos(1), glm::vec2(8, 0)), 0.0f, 1e-3f);
}

TEST_F(SlidingGroup, PushingOnSoundsAtMostOnceIn0_7Seconds) {
    Open(BoxLevel({Track({0, 0}, {2, 0})}, {PieceAt({2, 0})}));
    const glm::vec2 home(5, 0);
    PressAt(home);
    DragTo(home, -0.6f);
    Sounds();
    // One second of pushing, a drag event every frame.
    for (int frame = 0; frame < 60; ++frame) DragTo(home, frame % 2 == 0 ? -10.0f : -11.0f);
    EXPECT_EQ(Sounds("ac_collide").size(), 2u);
    EXPECT_NEAR(X(), 4, 1e-4f);
}

TEST_F(SlidingGroup, ReleaseRoundsHalvesToEven) {
    struct Case {
        float at, settles;
    };
    for (Case c : {Case{6.5f, 6}, Case{7.5f, 8}, Case{6.4f, 6}, Case{3.6f, 4}}) {
        SCOPED_TRACE(c.at);
        Open(BoxLevel(json::array(), json::array()));
        const glm::vec2 home(5, 0);
        PressAt(home);
        DragTo(home, c.at - 5);
        // A pointer lands on a half only up to the pixel: the box is put exactly there.
        ASSERT_NEAR(X(), c.at, 1e-3f);
        glm::vec3 at = Box().GetTransform().Position();
        Box().GetTransform().SetPosition({c.at, at.y, at.z});
        Pointer("up", home + kGrip + glm::vec2(c.at - 5, 0));
        Settle();
        EXPECT_FLOAT_EQ(X(), c.settles);
        // The board was rebuilt with the box where it came to rest: the piece swipes on.
        EXPECT_NEAR(PiecePos(0).x, c.settles - 1, 1e-3f);
    }
}

TEST_F(SlidingGroup, GlidesBackWhenTheReleaseCellIsTaken) {
    // A piece a hair off the line is missed by the press's search but not by the release.
    Open(BoxLevel({Track({0, 0.03f}, {2, 0.03f})}, {PieceAt({2, 0.03f})}));
    const glm::vec2 home(5, 0);
    PressAt(home);
    DragTo(home, -2);
    ASSERT_NEAR(X(), 3, 1e-4f);
    Pointer("up", home + kGrip + glm::vec2(-2, 0));
    Settle();
    EXPECT_NEAR(X(), 5, 1e-4f);
    EXPECT_NEAR(glm::distance(PiecePos(0), glm::vec2(4, 0)), 0.0f, 1e-3f);
    EXPECT_EQ(BoardState(), "play");
}

TEST_F(SlidingGroup, EachWholeCellCrossedSoundsItsNoteOneDragEventAtATime) {
    struct Case {
        float home;
        int negative, positive;
        std::vector<float> drags;                     // slider positions, one drag event each
        std::vector<std::vector<std::string>> notes;  // heard after each drag event
    };
    const std::string n = "slider_quarterNotes_";
    const Case cases[] = {
        {2, 0, 5, {2.3f, 4.1f, 4.15f, 4.2f}, {{}, {n + "3"}, {n + "4"}, {}}},
        // Below 0 and above 7 no cell has a drag note.
        {1, 3, 0, {-1.5f, -1.6f}, {{n + "0"}, {}}},
        {7, 0, 2, {8.5f, 8.6f}, {{}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.home);
        const glm::vec2 home(c.home, 0);
        Open(LevelJson({kRingTrack}, json::array(),
                       {Slider(home, {1, 1}, true, c.negative, c.positive)}, kRing, kGoal));
        PressAt(home);
        if (c.home < 8) {
            EXPECT_EQ(Sounds(n), std::vector<std::string>{n + std::to_string(int(c.home))});
        }
        DragTo(home, 0.01f);  // the drag starts
        Sounds();
        for (size_t i = 0; i < c.drags.size(); ++i) {
            DragTo(home, c.drags[i] - c.home);
            EXPECT_EQ(Sounds(n), c.notes[i]) << "drag " << i;
        }
        Pointer("up", home + kGrip + glm::vec2(c.drags.back() - c.home, 0));
        Settle();
    }
}

TEST_F(SlidingGroup, APressWithoutAClipForItsCellSoundsNothing) {
    const glm::vec2 home(9, 0);
    Open(LevelJson({kRingTrack}, json::array(), {Slider(home, {1, 1}, true, 1, 0)}, kRing, kGoal));
    Sounds();
    PressAt(home);
    EXPECT_TRUE(Sounds("slider_quarterNotes_").empty());
    DragTo(home, -1);
    Pointer("up", home + kGrip + glm::vec2(-1, 0));
    Settle();
    EXPECT_NEAR(X(), 8, 1e-4f);
}

TEST_F(SlidingGroup, PiecesThatRodeTheBoxSwipeAlongItsTracksNewPlace) {
    Open(LevelJson(
        {Track({1, 0}, {2, 0}, "slideable"), Track({-2, 0}, {1, 0}), Track({4, 0}, {7, 0})},
        json::array(), {Slider({1, 0}, {2, 1}, true, 0, 2, true)}, {-2, 0}, {7, 0}));
    Do({{"cmd", "swipe"}, {"piece", "ring"}, {"dir", "E"}});
    EXPECT_EQ(Group(0)["pieces"], json::array({"ring"}));
    Do({{"cmd", "slide"}, {"group", 0}, {"units", 2}});
    EXPECT_NEAR(X(), 3, 1e-4f);
    // The one level is the last: a settle would run on through the end card to it again.
    EXPECT_TRUE(unsettled::Swipe(driver, "ring", "E")["win"].get<bool>());
}

// Regression test: a second slider took its drags from the first one's board state, moving on
// the other finger's drag and rebuilding the board in the middle of it.
TEST_F(SlidingGroup, TwoFingersOnTwoSlidersMoveOnlyTheFirst) {
    const glm::vec2 a(2, 0), b(2, 3);
    Open(LevelJson({kRingTrack}, json::array(),
                   {Slider(a, {1, 1}, true, 0, 3), Slider(b, {1, 1}, true, 0, 3)}, kRing, kGoal));
    PressAt(a, 0);
    DragTo(a, 1.5f, 0);
    PressAt(b, 1);
    DragTo(b, 1, 1);
    DragTo(b, 2, 1);
    EXPECT_NEAR(X(1), 2, 1e-4f);
    Pointer("up", b + kGrip + glm::vec2(2, 0), 1);
    Step(30);
    EXPECT_EQ(BoardState(), "dragging");
    EXPECT_NEAR(X(1), 2, 1e-4f);
    DragTo(a, 2, 0);
    EXPECT_NEAR(X(0), 4, 1e-4f);
    Pointer("up", a + kGrip + glm::vec2(2, 0), 0);
    Settle();
    EXPECT_NEAR(X(0), 4, 1e-4f);
    EXPECT_EQ(BoardState(), "play");
    // Once the board is back in play the second slider drags as ever.
    PressAt(b, 1);
    DragTo(b, 1, 1);
    DragTo(b, 2, 1);
    Pointer("up", b + kGrip + glm::vec2(2, 0), 1);
    Settle();
    EXPECT_NEAR(X(1), 4, 1e-4f);
}

TEST_F(SlidingGroup, ASliderDoesNotMoveWhileADiscIsHeld) {
    const glm::vec2 box(2, 3);
    Open(LevelJson({Track({0, 0}, {1, 0}, "rotatable"), kRingTrack}, json::array(),
                   {Disc({0.5f, 0.5f}), Slider(box, {1, 1}, true, 0, 3)}, kRing, kGoal));
    Pointer("down", {0.5f, 1.3f}, 0);
    Pointer("drag", {0.0f, 1.2f}, 0);
    PressAt(box, 1);
    DragTo(box, 2, 1);
    DragTo(box, 2.5f, 1);
    Pointer("up", box + kGrip + glm::vec2(2.5f, 0), 1);
    Step(30);
    EXPECT_NEAR(GroupPos(1).x, 2, 1e-4f);
    EXPECT_EQ(BoardState(), "dragging");
    Pointer("up", {0.0f, 1.2f}, 0);
    Settle();
    EXPECT_EQ(BoardState(), "play");
}

TEST_F(SlidingGroup, ADragWhileAPieceMovesLeavesTheBoxWhereItIs) {
    Open(BoxLevel({Track({-2, 2}, {6, 2})}, {PieceAt({-2, 2})}));
    const glm::vec2 home(5, 0);
    // A finger sends the piece east along its long track; the board pauses while it moves.
    Pointer("down", {-2, 2}, 0);
    for (float dx : {0.4f, 0.8f, 1.2f}) Pointer("drag", {-2 + dx, 2}, 0);
    Pointer("up", {-0.8f, 2}, 0);
    ASSERT_EQ(BoardState(), "pause");
    PressAt(home, 1);
    DragTo(home, 1, 1);
    DragTo(home, 2, 1);
    EXPECT_NEAR(X(), 5, 1e-4f);
    Pointer("up", home + kGrip + glm::vec2(2, 0), 1);
    Settle();
    EXPECT_NEAR(X(), 5, 1e-4f);
    EXPECT_NEAR(PiecePos(1).x, 6, 1e-3f);
}

}  // namespace
}  // namespace sliding_group_test
