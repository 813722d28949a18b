/*
 * Drives swipes from raw pointer input: the fixture's Down, Move and Up feed the input system and
 * step the runtime, and the camera turns screen pixels into world units. A press on a piece in
 * play gives one tap and at most one swipe, which starts when the pointer is more than half a unit
 * from where it went down. Results are read mainly from the sounds, and reading them empties the
 * list, so a check sees what was played since the last reading. Many pieces are locked because a
 * locked piece answers a swipe at once with a sound of its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/PointerEvents.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "pieces/PieceBoard.h"

namespace swipe_test {
namespace {

using pieceboard::Line;
using Strings = std::vector<std::string>;

TEST(Swipe, DragDirection_ReadsPrimaryAndLeaningSecondary) {
    struct Case {
        glm::vec2 drag;
        int primary;
        int secondary;  // -1: none
    };
    // The larger part of the drag gives the primary direction, and a tie goes to north or south:
    // (0.5, 0.5) gives 0 with 2 as secondary. The smaller part becomes the secondary when it is
    // large enough beside the larger one: 0.6 to 1 is too little, 0.61 to 1 is enough. No drag at
    // all reads as 4 without a secondary.
    const Case cases[] = {
        {{1, 0.5f}, 2, -1}, {{1, 0.7f}, 2, 0},   {{-0.5f, -0.5f}, 4, 6}, {{0.5f, 0.5f}, 0, 2},
        {{0, 0}, 4, -1},    {{0, -1}, 4, -1},    {{-1, 0.61f}, 6, 0},    {{-1, -0.6f}, 6, -1},
        {{0.6f, 1}, 0, -1}, {{-0.61f, 1}, 0, 6}, {{0.3f, -1}, 4, -1},    {{1, -0.9f}, 2, 4},
    };
    for (const Case& c : cases) {
        // Normalizing a zero vector would divide by zero, so it is passed on as it is.
        glm::vec2 v = glm::length(c.drag) > 0 ? glm::normalize(c.drag) : c.drag;
        PieceMover::SwipeDirections d = PieceMover::GetDragDirection({v, 0.4f});
        EXPECT_EQ(d.primary, c.primary) << c.drag.x << ", " << c.drag.y;
        EXPECT_EQ(d.secondary.value_or(-1), c.secondary) << c.drag.x << ", " << c.drag.y;
    }
}

// A piece under the pointer at screen (100, 100); a hundred pixels make a world unit.
class SwipeBoard : public ::testing::Test {
  protected:
    // A half height of 4 shows 8 units on 800 pixels, which makes 100 pixels to the unit, and the
    // centre at (4, 4) puts pixel (0, 0) on world (0, 0). Screen (100, 100) is therefore world (1,
    // 1), where Touchable puts its pieces.
    SwipeBoard() {
        events = &board.rt.Service<engine::PointerEvents>();
        input = &board.rt.Service<engine::InputSystem>();
        events->dragThreshold = 1.0f;
        // An 800-pixel square screen over the board's first 8 units, looking at the plane from
        // 10 units in front of it.
        engine::Screen::ReportSize(800, 800);
        engine::Object& camObject = board.rt.CreateObject("Main Camera");
        camObject.tag = "MainCamera";
        camObject.GetTransform().SetPosition({4, 4, -10});
        auto& cam = camObject.AddComponent<engine::Camera>();
        cam.orthographicSize = 4;
        // The depth of 10 is the camera's distance from the board, as it stands at z = -10, so the
        // point found lies in the plane of the pieces.
        events->screenToWorld = [&cam](glm::vec2 s) {
            return glm::vec2(cam.ScreenToWorldPoint({s, 10}));
        };
        board.Track(Line({0, 1, 0}, {4, 1, 0}), SplineType::Straight, 0, 0);
        board.Link();
    }

    // The collider is what the pointer can hit; pieces made without it take no press. The place is
    // (1, 1) whatever the size, so a test that makes several pieces this way has to remove each
    // before the next.
    template <typename P = Piece>
    P& Touchable(glm::vec2 size = {1, 1}, PieceType type = PieceType::normal) {
        P& p = board.MakePiece<P>({1, 1, 0}, size, type, PieceShape::square);
        p.GetObject().template AddComponent<engine::BoxCollider2D>().size = {0.9f, 0.9f};
        p.pieceMover->InitializePiece();
        return p;
    }

    // Each event gets a step of its own, so the board has reacted to it before the next one is
    // fed.
    void Down(glm::vec2 s, int64_t id = engine::kMousePointerId) {
        input->FeedPointerDown(s, id);
        board.rt.Step();
    }
    void Move(glm::vec2 s, int64_t id = engine::kMousePointerId) {
        input->FeedPointerMove(s, id);
        board.rt.Step();
    }
    void Up(glm::vec2 s, int64_t id = engine::kMousePointerId) {
        input->FeedPointerUp(s, id);
        board.rt.Step();
    }

    // The screen size is static and outlives the fixture; without the reset, tests that run later
    // would start with 800 by 800.
    ~SwipeBoard() override {
        engine::Screen::ReportSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
    }

    // Declared before the two pointers, which are taken from its runtime and are valid only as
    // long as it lives.
    PieceBoard board{kHandPlaced};
    engine::PointerEvents* events = nullptr;
    engine::InputSystem* input = nullptr;
};

TEST_F(SwipeBoard, OnePressStartsOneSwipeOnlyBeyondHalfAUnit) {
    Piece& p = Touchable();
    p.isLocked = true;  // a locked piece answers every swipe with its sound
    Down({100, 100});
    EXPECT_EQ(board.Sounds(), Strings{"tap"});
    // 30 pixels are 0.3 units and 50 are 0.5. The swipe needs more than 0.5, so it starts at 151,
    // which is 0.51 units from the press.
    Move({130, 100});
    Move({150, 100});  // exactly half a unit: not yet
    EXPECT_TRUE(board.Sounds().empty());
    EXPECT_FALSE(p.pieceMover->isDragging);
    Move({151, 100});
    EXPECT_EQ(board.Sounds(), Strings{"locked"});
    EXPECT_EQ(p.animator->PlayingClip(), "Jiggle");
    // The press has used up its swipe: 1.5 units east and then 2 units north of the press point
    // start nothing more.
    Move({250, 100});
    Move({100, 300});
    EXPECT_TRUE(board.Sounds().empty());
    Up({100, 300});
    EXPECT_FALSE(p.pieceMover->isDragging);
    Down({100, 100});
    Move({100, 40});
    EXPECT_EQ(board.Sounds(), (Strings{"tap", "locked"}));
}

TEST_F(SwipeBoard, OutsidePlay_NoTapAndNoSwipeUntilPlayResumes) {
    Piece& p = Touchable();
    p.isLocked = true;
    board.gm->currentBoardState = BoardState::pause;
    Down({100, 100});
    Move({200, 100});
    board.gm->currentBoardState = BoardState::dragging;
    Move({220, 100});
    EXPECT_TRUE(board.Sounds().empty());
    EXPECT_FALSE(p.pieceMover->isDragging);
    // Back in play during the same press, the swipe is measured from the press point.
    board.gm->currentBoardState = BoardState::play;
    // At 120 the pointer is 0.2 units from the press at 100 but a whole unit from its last place
    // at 220, so the silence shows that the press point is what counts.
    Move({120, 100});
    EXPECT_TRUE(board.Sounds().empty());
    Move({160, 100});
    EXPECT_EQ(board.Sounds(), Strings{"locked"});
}

TEST_F(SwipeBoard, RefusedSwipes_JiggleWithTheirSound) {
    struct Case {
        const char* name;
        glm::vec2 size;
        PieceType type;
        bool slotEmpty;
        bool locked;
        size_t keepCorners;
        Strings sounds;
    };
    // The number of corners decides how far a long piece gets: 2 by 1 with one corner is refused
    // at once, with two it goes on to the move start. A single cell with no corners ends without
    // sound or jiggle.
    const Case cases[] = {
        {"empty slot", {1, 1}, PieceType::slot, true, false, 1, {"locked"}},
        {"locked piece", {1, 1}, PieceType::normal, true, true, 1, {"locked"}},
        {"long piece half off the track", {2, 1}, PieceType::normal, true, false, 1, {"stuck"}},
        // These reach the move start, which finds no track to the north and refuses.
        {"long piece on the track", {2, 1}, PieceType::normal, true, false, 2, {"stuck"}},
        {"filled slot", {1, 1}, PieceType::slot, false, false, 1, {"stuck"}},
        // One cell never counts its corners.
        {"small piece without corners", {1, 1}, PieceType::normal, true, false, 0, {}},
    };
    for (const Case& c : cases) {
        Piece& p = Touchable(c.size, c.type);
        p.slotEmpty = c.slotEmpty;
        p.isLocked = c.locked;
        p.pieceMover->cornerWaypoints.resize(c.keepCorners);
        Down({100, 100});
        // Drops the tap, so that the next reading holds the answer to the swipe alone.
        board.Sounds();
        Move({100, 180});
        EXPECT_EQ(board.Sounds(), c.sounds) << c.name;
        // A refused swipe uses up the press too, even the one that makes no sound.
        EXPECT_TRUE(p.pieceMover->isDragging) << c.name;
        EXPECT_EQ(p.animator->PlayingClip(), c.sounds.empty() ? "" : "Jiggle") << c.name;
        Up({100, 180});
        board.rt.DestroyImmediate(&p.pivot->GetTransform().GetObject());
    }
}

TEST_F(SwipeBoard, LockedBeadOfAChain_JigglesEveryMember) {
    Piece& head = Touchable({1, 1}, PieceType::bead);
    Piece& mid = board.MakePiece({2, 1, 0}, {1, 1}, PieceType::bead, PieceShape::circle);
    Piece& tail = board.MakePiece({3, 1, 0}, {1, 1}, PieceType::bead, PieceShape::circle);
    auto chain = std::make_shared<std::vector<engine::Ref<Piece>>>();
    for (Piece* b : {&head, &mid, &tail}) chain->push_back(b);
    for (Piece* b : {&head, &mid, &tail}) b->currentChain = chain;
    // Only the head is locked and can be touched; the other two jiggle because they share its
    // chain. The sound comes once for the chain, not once for each bead.
    head.isLocked = true;
    Down({100, 100});
    Move({100, 20});
    for (Piece* b : {&head, &mid, &tail}) EXPECT_EQ(b->animator->PlayingClip(), "Jiggle");
    EXPECT_EQ(board.Sounds(), (Strings{"tap", "locked"}));
}

TEST_F(SwipeBoard, RingDrag_RemovesTheTutorialDotOnlyInPlay) {
    RingPiece& ring = Touchable<RingPiece>();
    ring.pieceMover->isRing = true;
    engine::Object& dot = board.rt.CreateObject("Tutorial Dot");
    ring.tutorialDot = &dot;
    // The Ref turns false when the object is destroyed, which a plain pointer could not show.
    engine::Ref<engine::Object> alive(&dot);

    board.gm->currentBoardState = BoardState::pause;
    Down({100, 100});
    Move({110, 100});
    EXPECT_TRUE(alive);
    board.gm->currentBoardState = BoardState::play;
    // Far too short for a swipe, yet the dot goes.
    Move({112, 100});
    EXPECT_FALSE(alive);
    EXPECT_FALSE(ring.pieceMover->isDragging);
}

// Regression: a second finger's swipe was measured against the first finger, so it never
// travelled far enough to start.
TEST_F(SwipeBoard, SecondFinger_SwipesByItsOwnPosition) {
    Piece& p = Touchable();
    p.isLocked = true;
    // This finger is at world (5, 5), away from the piece, so the single tap belongs to finger 2,
    // which then moves one unit north.
    Down({500, 500}, 1);  // resting on the empty board
    Down({100, 100}, 2);
    EXPECT_EQ(board.Sounds(), Strings{"tap"});
    Move({100, 200}, 2);
    EXPECT_EQ(board.Sounds(), Strings{"locked"});
}

}  // namespace
}  // namespace swipe_test
