// Groups taken while something else still runs on the board, and pieces that straddle a group:
// a turn or a slide at every moment of a bump's wobble or of a move, a move during a locked
// disc's shake, a slider pressed while a piece moves, pieces larger than one cell carried on two
// of a group's tracks, and pieces a group cannot move without. Whatever the moment, every piece
// ends on its waypoint, no two share a cell, and each group carries exactly its own pieces.
#include <algorithm>
#include <string>
#include <vector>

#include "scenarios/BoardInvariants.h"
#include "scenarios/GroupScenario.h"

namespace groups_amid_moves_test {
namespace {

using namespace group_scenario;

// The frames after a swipe's release at which a group is taken: at once, while the bumped piece
// is still nudged, as the board comes back to play after a move, and well after.
constexpr int kLags[] = {0, 1, 3, 5, 10, 20, 40};

class GroupsAmidMoves : public GroupScenario {
  protected:
    // A finger's swipe of the piece standing at `at`, released; the move starts at the second
    // drag.
    void SwipeFrom(glm::vec2 at, glm::vec2 dir) {
        Pointer("down", at);
        for (float d : {0.4f, 0.8f, 1.2f}) Pointer("drag", at + d * dir);
        Pointer("up", at + 1.2f * dir);
    }
    std::string Fault() { return board_invariants::SettledFault(driver); }
    float Near(glm::vec2 a, glm::vec2 b) { return glm::distance(a, b); }
};

// Regression test: a turn begun while a bumped piece on the disc was still nudged left it off
// the grid for good; the driver's `turn` right after a blocked swipe found it at (0.8, -0.14).
TEST_F(GroupsAmidMoves, ADiscTurnedAtAnyMomentOfABumpCarriesItsPieceToItsCell) {
    struct Case {
        const char* what;
        glm::vec2 from;  // the swiped piece, east of which the disc's piece waits at (0, 0)
    };
    const Case cases[] = {{"a blocked swipe bumps it", {-1, 0}}, {"a move ends on it", {-3, 0}}};
    for (const Case& c : cases) {
        for (int lag : kLags) {
            SCOPED_TRACE(std::string(c.what) + ", turned " + std::to_string(lag) +
                         " frames after the release");
            Open(LevelJson({Track({0, 0}, {1, 0}, "rotatable"), Track({-3, 0}, {0, 0}),
                            Track({1, 1}, {4, 1}), Track({-3, 3}, {-1, 3})},
                           {PieceAt({0, 0}), PieceAt(c.from)}, {Disc({0.5f, 0.5f})}, {-3, 3},
                           {-1, 3}));
            SwipeFrom(c.from, {1, 0});
            Step(lag);
            // The disc takes a press only in play: during a move the turn is refused.
            const bool takes = BoardState() == "play";
            Do({{"cmd", "turn"}, {"group", 0}, {"degrees", 90}});
            ASSERT_EQ(Fault(), "");
            EXPECT_NEAR(Angle(0), takes ? 90.0f : 0.0f, 1e-3f);
            EXPECT_LT(Near(PiecePos(0), takes ? glm::vec2(1, 0) : glm::vec2(0, 0)), 1e-3f);
            EXPECT_LT(Near(PiecePos(1), {-1, 0}), 1e-3f);
            EXPECT_EQ(Group(0)["pieces"], json::array({0}));
        }
    }
}

TEST_F(GroupsAmidMoves, ASliderSlidAtAnyMomentOfABumpCarriesItsPieceToItsCell) {
    struct Case {
        const char* what;
        glm::vec2 from;  // the swiped piece, west of the slider's piece at (4, 0)
    };
    const Case cases[] = {{"a blocked swipe bumps it", {3, 0}}, {"a move ends on it", {1, 0}}};
    for (const Case& c : cases) {
        for (int lag : kLags) {
            SCOPED_TRACE(std::string(c.what) + ", slid " + std::to_string(lag) +
                         " frames after the release");
            Open(LevelJson({Track({4, 0}, {6, 0}, "slideable"), Track({1, 0}, {4, 0}),
                            Track({-1, 1}, {-1, 2})},
                           {PieceAt({4, 0}), PieceAt(c.from)}, {Slider({5, 0}, {3, 1}, true, 0, 3)},
                           {-1, 1}, {-1, 2}));
            SwipeFrom(c.from, {1, 0});
            Step(lag);
            Do({{"cmd", "slide"}, {"group", 0}, {"units", 2}});
            ASSERT_EQ(Fault(), "");
            // Wherever the slider came to rest, its piece stands on the cell it carried it to.
            const float x = GroupPos(0).x;
            EXPECT_LT(Near(PiecePos(0), {x - 1, 0}), 1e-3f);
            EXPECT_LT(Near(PiecePos(1), {3, 0}), 1e-3f);
        }
    }
}

// Regression test: a slider pressed while a piece was still on its way took its limits from the
// cells the piece had not yet reached; its drag, begun once the board was back in play, carried
// its piece past the one that had just arrived beside it.
TEST_F(GroupsAmidMoves, ASliderPressedDuringAMoveKeepsToTheBoardAsItStandsWhenItsDragStarts) {
    for (int lag : {0, 2, 4, 8}) {
        SCOPED_TRACE(lag);
        Open(LevelJson(
            {Track({4, 0}, {6, 0}, "slideable"), Track({1, 0}, {4, 0}), Track({-1, 1}, {-1, 2})},
            {PieceAt({4, 0}), PieceAt({1, 0})}, {Slider({5, 0}, {3, 1}, true, 3, 0)}, {-1, 1},
            {-1, 2}));
        SwipeFrom({1, 0}, {1, 0});
        Step(lag);
        const glm::vec2 grip(5.5f, -0.6f);
        Pointer("down", grip, 1);
        ASSERT_EQ(BoardState(), "pause") << "pressed during the move";
        Settle();
        // The moved piece now stands right beside the slider's piece: the box cannot go left.
        for (float dx = -0.25f; dx >= -3.0f; dx -= 0.25f) {
            Pointer("drag", grip + glm::vec2(dx, 0), 1);
            EXPECT_NEAR(GroupPos(0).x, 5.0f, 1e-4f) << dx;
        }
        Pointer("up", grip + glm::vec2(-3, 0), 1);
        ASSERT_EQ(Fault(), "");
        EXPECT_LT(Near(PiecePos(0), {4, 0}), 1e-3f);
        EXPECT_LT(Near(PiecePos(1), {3, 0}), 1e-3f);
    }
}

// A locked disc refuses a press by shaking its tracks and the pieces on them for 0.3 s, while
// the board stays in play. Regression test: a piece that landed on the disc while it shook, and
// a board rebuilt while it shook (by a slider's slide), kept the shaken places after
// the shake had ended.
TEST_F(GroupsAmidMoves, ALockedDiscsShakeEndsAtRestWhenAMoveOrARebuildMeetsIt) {
    // Where a press reaches the locked disc: on its track. Its bolt is nowhere, so it stays
    // locked; the piece moves onto it, up to its slot when it has one, else across it.
    const glm::vec2 onTrack(0.5f, -0.2f);
    const glm::vec2 grip(4.5f, 2.4f);
    struct Event {
        int frame;
        const char* phase;
        glm::vec2 at;
        int finger;
    };
    struct Case {
        const char* what;
        bool slot;
        std::vector<Event> events;
    };
    // The swipe's move starts at its second drag, frame 2.
    auto swipe = [](int from) {
        return std::vector<Event>{{from, "down", {-1, 0}, 1},
                                  {from + 1, "drag", {-0.6f, 0}, 1},
                                  {from + 2, "drag", {-0.2f, 0}, 1},
                                  {from + 3, "drag", {0.2f, 0}, 1},
                                  {from + 4, "up", {0.2f, 0}, 1}};
    };
    auto shake = [&](int at) {
        return std::vector<Event>{{at, "down", onTrack, 2}, {at + 1, "up", onTrack, 2}};
    };
    // Let go on a whole cell, the slider rebuilds the board at once.
    auto slideOne = [&](int at) {
        return std::vector<Event>{{at, "down", grip, 3},
                                  {at + 1, "drag", grip + glm::vec2(0.5f, 0), 3},
                                  {at + 2, "drag", grip + glm::vec2(1, 0), 3},
                                  {at + 3, "up", grip + glm::vec2(1, 0), 3}};
    };
    auto merged = [](std::vector<Event> a, const std::vector<Event>& b) {
        a.insert(a.end(), b.begin(), b.end());
        std::stable_sort(a.begin(), a.end(),
                         [](const Event& x, const Event& y) { return x.frame < y.frame; });
        return a;
    };
    std::vector<Case> cases;
    for (int at : {0, 1}) {
        cases.push_back({"shaken as the move starts", true, merged(swipe(0), shake(at))});
    }
    for (int at : {1, 4, 8}) {
        cases.push_back({"rebuilt while it shakes, then moved onto", false,
                         merged(merged(shake(0), slideOne(at)), swipe(30))});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what + std::string(", to frame ") + std::to_string(c.events.back().frame));
        Open(LevelJson(
            {Track({0, 0}, {1, 0}, "bolted"), Track({-3, 0}, {0, 0}), Track({1, 1}, {4, 1}),
             Track({4, 3}, {4, 4}, "slideable"), Track({-3, 3}, {-1, 3})},
            c.slot ? json::array({PieceAt({-1, 0}), PieceAt({1, 0}, "octogon", "slot")})
                   : json::array({PieceAt({-1, 0})}),
            {Disc({0.5f, 0.5f}, true), Slider({4, 3.5f}, {1, 2}, true, 0, 1)}, {-3, 3}, {-1, 3}));
        Sounds();
        int frame = 0;
        for (const Event& e : c.events) {
            if (e.frame > frame) Step(e.frame - frame);
            frame = std::max(frame, e.frame);
            Pointer(e.phase, e.at, e.finger);
            ++frame;
        }
        EXPECT_EQ(Sounds("rotator_locked").size(), 1u) << "the disc refused and shook";
        ASSERT_EQ(Fault(), "");
        EXPECT_LT(Near(PiecePos(0), c.slot ? glm::vec2(0, 0) : glm::vec2(1, 0)), 1e-4f);
        if (c.slot) {
            EXPECT_LT(Near(PiecePos(1), {1, 0}), 1e-4f);
        }
    }
}

// Regression test: a tall piece on a slider of two rows was never registered on it, so the
// slider slid out from under it.
TEST_F(GroupsAmidMoves, APieceWhoseCellsAllLieOnAGroupsTracksRidesIt) {
    struct Case {
        const char* what;
        json level;
        json move;
        glm::vec2 carried;  // where the piece's own first cell ends
    };
    const Case cases[] = {
        {"a tall piece on a slider of two rows",
         LevelJson({Track({4, 0}, {6, 0}, "slideable"), Track({4, 1}, {6, 1}, "slideable"),
                    Track({8, 0}, {9, 0}), Track({8, 1}, {9, 1}), Track({-1, 1}, {-1, 2})},
                   {{{"loc", {4, 0, -0.08}}, {"size", {1, 2}}}},
                   {Slider({5, 0.5f}, {3, 2}, true, 0, 2)}, {-1, 1}, {-1, 2}),
         {{"cmd", "slide"}, {"group", 0}, {"units", 2}},
         {6, 0}},
        {"a tall piece on a disc's two parallel tracks",
         LevelJson({Track({0, 0}, {1, 0}, "rotatable"), Track({0, 1}, {1, 1}, "rotatable"),
                    Track({-3, 3}, {-1, 3})},
                   {{{"loc", {0, 0, -0.08}}, {"size", {1, 2}}}}, {Disc({0.5f, 0.5f})}, {-3, 3},
                   {-1, 3}),
         {{"cmd", "turn"}, {"group", 0}, {"degrees", -90}},
         {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.level);
        EXPECT_EQ(Group(0)["pieces"], json::array({0}));
        Do(c.move);
        ASSERT_EQ(Fault(), "");
        EXPECT_LT(Near(PiecePos(0), c.carried), 1e-3f);
        EXPECT_EQ(Group(0)["pieces"], json::array({0}));
    }
    // Carried to its new place, the tall piece swipes on along the tracks it meets there.
    Open(cases[0].level);
    Do(cases[0].move);
    Do({{"cmd", "swipe"}, {"piece", 0}, {"dir", "E"}});
    ASSERT_EQ(Fault(), "");
    EXPECT_LT(Near(PiecePos(0), {9, 0}), 1e-3f);
}

// A group cannot move without leaving a piece it does not carry on no track, carrying one of its
// own off its tracks or tearing a chain apart: it stays where it is, the disc saying why in the
// log, and the board stays sound.
TEST_F(GroupsAmidMoves, AGroupThatWouldStrandCarryOffOrSplitAPieceStaysWhereItIs) {
    const json ringTrack = Track({-1, 4}, {-1, 5});
    struct Case {
        const char* what;
        json tracks, pieces, groups, move;
    };
    const Case cases[] = {
        {"a tall piece with one cell on the slider's track alone",
         {Track({4, 0}, {6, 0}, "slideable"), Track({2, 1}, {6, 1}), ringTrack},
         {{{"loc", {4, 0, -0.08}}, {"size", {1, 2}}}},
         {Slider({5, 0}, {3, 1}, true, 0, 2)},
         {{"cmd", "slide"}, {"group", 0}, {"units", 2}}},
        {"a tall piece with one cell on the disc's track alone",
         {Track({0, 0}, {1, 0}, "rotatable"), Track({1, 1}, {4, 1}), ringTrack},
         {{{"loc", {1, 0, -0.08}}, {"size", {1, 2}}}},
         {Disc({0.5f, 0.5f})},
         {{"cmd", "turn"}, {"group", 0}, {"degrees", 90}}},
        {"a chain of beads that hangs together round a static curve",
         {Track({1, 2}, {2, 2}, "slideable"),
          Track({1, 3}, {2, 3}, "slideable"),
          {{"splineType", "RightAngle"},
           {"knots",
            {{{"position", {1, 2, 0}},
              {"rotation", {0, 0, 0.70710677, 0.70710677}},
              {"tangentIn", {-0.5, 0, 0}},
              {"tangentOut", {0.5, 0, 0}}},
             {{"position", {2, 3, 0}},
              {"rotation", {0, 0, 0.70710677, 0.70710677}},
              {"tangentIn", {0, 0.5, 0}},
              {"tangentOut", {0, -0.5, 0}}}}}},
          ringTrack},
         {PieceAt({2, 3}, "circle", "bead"), PieceAt({1, 2}, "circle", "bead")},
         {Slider({1, 2.5f}, {2, 2}, true, 1, 2, true)},
         {{"cmd", "slide"}, {"group", 0}, {"units", -1}}},
        {"a chain of beads that reaches beyond the slider",
         {Track({4, 0}, {6, 0}, "slideable"), Track({1, 0}, {4, 0}), ringTrack},
         {PieceAt({3, 0}, "circle", "bead"), PieceAt({4, 0}, "circle", "bead"),
          PieceAt({5, 0}, "circle", "bead")},
         {Slider({5, 0}, {3, 1}, true, 0, 2)},
         {{"cmd", "slide"}, {"group", 0}, {"units", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(LevelJson(c.tracks, c.pieces, c.groups, {-1, 4}, {-1, 5}));
        const json before = State();
        Warnings();
        Do(c.move);
        if (c.groups[0]["splineGroupType"] == "rotatable") {
            EXPECT_EQ(Warnings(), std::vector<std::string>{
                                      " Collision: Rotation Pivot 0 cannot turn without Piece 0"});
        }
        ASSERT_EQ(Fault(), "");
        const json after = State();
        EXPECT_EQ(after["groups"][0]["pos"], before["groups"][0]["pos"]);
        EXPECT_EQ(after["groups"][0]["angle"], before["groups"][0]["angle"]);
        auto flat = [](const json& piece) {
            return glm::vec2(piece["pos"][0].get<float>(), piece["pos"][1].get<float>());
        };
        for (size_t i = 0; i < before["pieces"].size(); ++i) {
            EXPECT_LT(Near(flat(after["pieces"][i]), flat(before["pieces"][i])), 1e-4f)
                << "piece " << i;
        }
    }
}

}  // namespace
}  // namespace groups_amid_moves_test
