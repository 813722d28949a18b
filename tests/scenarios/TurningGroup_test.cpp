// Turning groups played through pointer events: where a released disc settles, what blocks
// it, the notes it plays, its minis, its bolt, and the board it leaves behind.
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Runtime.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "scenarios/BoardInvariants.h"
#include "scenarios/GroupScenario.h"
#include "scenarios/UnsettledSwipe.h"
#include "track/WaypointMaster.h"

namespace turning_group_test {
namespace {

using namespace group_scenario;

const glm::vec2 kCentre(0.5f, 0.5f);
constexpr float kRadius = 0.8f;
// Presses land at the top of the disc, clear of the pieces at its corners.
constexpr float kPressAngle = 90.0f;

glm::vec2 OnDisc(float degreesFromPress) {
    float a = glm::radians(kPressAngle + degreesFromPress);
    return kCentre + kRadius * glm::vec2(std::cos(a), std::sin(a));
}

// A disc carrying the track (0,0)-(1,0) between a feeder from the west and an exit to the
// east one row up; `extra` pieces join the disc's piece at (1, 0).
json DiscLevel(json pieces, const char* discTrack = "rotatable", bool bolted = false) {
    return LevelJson({Track({0, 0}, {1, 0}, discTrack), Track({-3, 0}, {0, 0}),
                      Track({1, 1}, {4, 1}), Track({-3, 3}, {-1, 3})},
                     std::move(pieces), {Disc(kCentre, bolted)}, {-3, 3}, {-1, 3});
}

class TurningGroup : public GroupScenario {
  protected:
    // Presses, drags by `degrees` in steps of at most 10, releases and lets it settle.
    void TurnBy(float degrees) {
        Pointer("down", OnDisc(0));
        int steps = std::max(1, static_cast<int>(std::ceil(std::abs(degrees) / 10.0f)));
        for (int i = 1; i <= steps; ++i) Pointer("drag", OnDisc(degrees * i / steps));
        Pointer("up", OnDisc(degrees));
        Settle();
    }
    engine::Runtime& Rt() { return *driver.GetRuntime(); }
    Piece& PieceObject(int i) {
        return *Rt().FindObjectOfType<LevelDesigner>()->_currentPieces[static_cast<size_t>(i)];
    }
    // The waypoint under a point: its track and whether the named piece stands on it.
    json WaypointAt(glm::vec2 at) {
        const json answer = Do({{"cmd", "waypoints"}});
        for (const json& w : answer["waypoints"]) {
            glm::vec2 p(w["pos"][0].get<float>(), w["pos"][1].get<float>());
            if (glm::distance(p, at) < 0.01f && w["track"] == 0) return w;
        }
        return nullptr;
    }
};

TEST_F(TurningGroup, SettlesOnTheQuarterNearestTheReleaseAndCarriesItsPiece) {
    struct Case {
        float dragged;
        float angle;
        glm::vec2 piece;  // where the disc's piece at (1, 0) ends
    };
    const Case cases[] = {
        {44, 0, {1, 0}},
        {46, 90, {1, 1}},
        {135, 90, {1, 1}},
        {-44, 0, {1, 0}},
        {200, 180, {0, 1}},
        {-100, 270, {0, 0}},
        {-46, 270, {0, 0}},
        // Wound past a full turn: only the final angle counts.
        {460, 90, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dragged);
        Open(DiscLevel({PieceAt({1, 0})}));
        TurnBy(c.dragged);
        EXPECT_NEAR(Angle(0), c.angle, 1e-3f);
        EXPECT_EQ(BoardState(), "play");
        glm::vec2 at = PiecePos(0);
        EXPECT_NEAR(glm::distance(at, c.piece), 0.0f, 1e-3f);
        // The board was rebuilt: the piece stands on the disc track's waypoint where it is now.
        json w = WaypointAt(c.piece);
        ASSERT_FALSE(w.is_null());
        EXPECT_TRUE(w["occupied"].get<bool>());
        EXPECT_EQ(w["piece"], "Piece 0");
        EXPECT_EQ(Group(0)["pieces"], json::array({0}));
    }
}

TEST_F(TurningGroup, FromAQuarterTheHalfTurnIsTriedFirst) {
    Open(DiscLevel({PieceAt({1, 0})}));
    TurnBy(90);
    ASSERT_NEAR(Angle(0), 90, 1e-3f);
    TurnBy(180);
    EXPECT_NEAR(Angle(0), 270, 1e-3f);
    EXPECT_NEAR(glm::distance(PiecePos(0), glm::vec2(0, 0)), 0.0f, 1e-3f);
}

TEST_F(TurningGroup, ABlockedTurnLogsTheCollisionAndSettlesOnTheNextCandidate) {
    // A foreign piece waits at (1, 1), where a quarter turn would put the disc's piece.
    Open(DiscLevel({PieceAt({1, 0}), PieceAt({2, 1})}));
    Do({{"cmd", "swipe"}, {"piece", 1}, {"dir", "W"}});
    ASSERT_NEAR(glm::distance(PiecePos(1), glm::vec2(1, 1)), 0.0f, 1e-3f);
    Warnings();
    TurnBy(60);
    std::vector<std::string> warnings = Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], " Collision: Piece 0 would overlap Piece 1 at (1.00, 1.00, 0.00)");
    EXPECT_NEAR(Angle(0), 0, 1e-3f);
    EXPECT_EQ(BoardState(), "play");
    // A half turn is clear of it: the next candidate after the blocked quarter is taken.
    TurnBy(170);
    EXPECT_NEAR(Angle(0), 180, 1e-3f);
    EXPECT_NEAR(glm::distance(PiecePos(0), glm::vec2(0, 1)), 0.0f, 1e-3f);
}

// Regression test: the end of a curve falls a hair (0.0106) off its grid point, and the turn's
// clearance test looked for foreign pieces only 0.01 around the cells it would fill, so a turn
// put the disc's piece into the cell of a piece resting on such an end.
TEST_F(TurningGroup, ATurnOntoAPieceAtACurvesEndIsBlocked) {
    const json uTurn = {
        {"splineType", "UTurn"},
        {"turnDirection", 2},
        {"knots",
         {{{"position", {2, 3, 0}}, {"tangentIn", {-0.5, 0, 0}}, {"tangentOut", {0.5, 0, 0}}},
          {{"position", {3, 3.5, 0}},
           {"rotation", {0, 0, 1, 0}},
           {"tangentIn", {0, 0.5, 0}},
           {"tangentOut", {0, -0.5, 0}}},
          {{"position", {2, 4, 0}}, {"tangentIn", {0.5, 0, 0}}, {"tangentOut", {-0.5, 0, 0}}}}}};
    // The curve's end waypoint, where its piece rests.
    const glm::vec2 curveEnd(2.010645f, 4.0f);
    Open(LevelJson({Track({1, 5}, {2, 5}, "rotatable"), uTurn, Track({-1, 6}, {-1, 7})},
                   {PieceAt({2, 5}), PieceAt(curveEnd)}, {Disc({1.5f, 4.5f})}, {-1, 6}, {-1, 7}));
    ASSERT_EQ(Group(0)["pieces"], json::array({0}));
    Warnings();
    // A quarter turn clockwise would carry the disc's piece onto (2, 4).
    Do({{"cmd", "turn"}, {"group", 0}, {"degrees", -90}});
    const std::vector<std::string> warnings = Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind(" Collision: Piece 0 would overlap Piece 1 at", 0), 0u);
    EXPECT_EQ(board_invariants::SettledFault(driver), "");
    EXPECT_NEAR(Angle(0), 0, 1e-3f);
    EXPECT_NEAR(glm::distance(PiecePos(0), glm::vec2(2, 5)), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(PiecePos(1), curveEnd), 0.0f, 1e-3f);
}

// Regression test: with every candidate blocked, the board stayed dragging for good. No level
// can put a foreign piece on a spot the disc's piece holds, so the board is made so by hand.
TEST_F(TurningGroup, WithNoCandidateClearItSettlesAtTheStartAndHandsTheBoardBack) {
    Open(LevelJson({Track({0, 0}, {1, 0}, "rotatable"), Track({1, -1}, {1, 2}),
                    Track({0, -1}, {0, 2}), Track({-3, 3}, {-1, 3})},
                   {PieceAt({1, 0})}, {Disc(kCentre)}, {-3, 3}, {-1, 3}));
    LevelDesigner* ld = Rt().FindObjectOfType<LevelDesigner>();
    Piece* ring = ld->_currentRing->GetTransform().GetChild(0)->GetObject().GetComponent<Piece>();
    for (const WaypointPtr& w : WaypointMaster::Instance()->GetAllWaypoints()) {
        glm::vec2 off = glm::abs(glm::vec2(w->position) - kCentre) - glm::vec2(0.5f);
        bool corner = glm::length(off) < 1e-3f;
        if (w->parentSplineID != 0 && corner) {
            w->occupied = true;
            w->piece = ring;
        }
    }
    Warnings();
    TurnBy(60);
    EXPECT_EQ(Warnings().size(), 4u);
    EXPECT_NEAR(Angle(0), 0, 1e-3f);
    EXPECT_EQ(BoardState(), "play");
    // The board was rebuilt: the hand-made occupants are gone and the disc turns again.
    TurnBy(60);
    EXPECT_NEAR(Angle(0), 90, 1e-3f);
}

TEST_F(TurningGroup, ADiscWithoutPiecesSettlesWhereReleased) {
    Open(DiscLevel(json::array()));
    for (float d : {100.0f, 100.0f, -130.0f}) TurnBy(d);
    EXPECT_NEAR(Angle(0), 90, 1e-3f);
    EXPECT_TRUE(Group(0)["pieces"].empty());
}

TEST_F(TurningGroup, PiecesThatRodeTheDiscSwipeAlongItsTracksNewPlace) {
    Open(DiscLevel(json::array()));
    // The ring's level: feeder, disc, exit; the ring starts on the feeder.
    json level = LevelJson(
        {Track({0, 0}, {1, 0}, "rotatable"), Track({-3, 0}, {0, 0}), Track({1, 1}, {4, 1})},
        json::array(), {Disc(kCentre)}, {-3, 0}, {4, 1});
    Open(level);
    Do({{"cmd", "swipe"}, {"piece", "ring"}, {"dir", "E"}});
    EXPECT_EQ(Group(0)["pieces"], json::array({"ring"}));
    TurnBy(90);
    // The one level is the last: a settle would run on through the end card to it again.
    EXPECT_TRUE(unsettled::Swipe(driver, "ring", "E")["win"].get<bool>());
}

TEST_F(TurningGroup, APressOnASettlingDiscIsIgnored) {
    Open(DiscLevel({PieceAt({1, 0})}));
    Pointer("down", OnDisc(0));
    Pointer("drag", OnDisc(30));
    Pointer("drag", OnDisc(60));
    Pointer("up", OnDisc(60));
    EXPECT_EQ(BoardState(), "dragging");
    // A second finger while it glides takes nothing: the disc goes on to its quarter.
    Pointer("down", OnDisc(0), 1);
    Pointer("drag", OnDisc(-80), 1);
    Pointer("up", OnDisc(-80), 1);
    // Nor does the mouse pointer pressing again.
    Pointer("down", OnDisc(0));
    Pointer("drag", OnDisc(-80));
    Pointer("up", OnDisc(-80));
    Settle();
    EXPECT_NEAR(Angle(0), 90, 1e-3f);
}

// --- Notes

TEST_F(TurningGroup, EachQuarterPassedSoundsItsNoteOneFrameAtATime) {
    struct Case {
        float jump;  // turned within one frame
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {95, {"rotator_quarterNotes_1"}},
        {-95, {"rotator_quarterNotes_3"}},
        {180, {"rotator_quarterNotes_1", "rotator_quarterNotes_2"}},
        // More than half a turn is counted the short way: 200 up is 160 down.
        {200, {"rotator_quarterNotes_3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jump);
        Open(DiscLevel({PieceAt({1, 0})}));
        Pointer("down", OnDisc(0));
        EXPECT_EQ(Sounds("rotator_quarterNotes"),
                  std::vector<std::string>{"rotator_quarterNotes_0"});
        Pointer("drag", OnDisc(c.jump));
        std::vector<std::string> heard;
        for (size_t frame = 0; frame < c.notes.size(); ++frame) {
            if (frame > 0) Step(1);
            std::vector<std::string> now = Sounds("rotator_quarterNotes");
            // At most one note a frame, each with its tick.
            ASSERT_EQ(now.size(), 1u) << "frame " << frame;
            heard.push_back(now[0]);
        }
        EXPECT_EQ(heard, c.notes);
        Step(3);
        EXPECT_TRUE(Sounds("rotator_quarterNotes").empty());
        Pointer("up", OnDisc(c.jump));
        Settle();
    }
}

TEST_F(TurningGroup, TicksComeWithEveryNote) {
    Open(DiscLevel({PieceAt({1, 0})}));
    Sounds();
    Pointer("down", OnDisc(0));
    Pointer("drag", OnDisc(95));
    Step(2);
    EXPECT_EQ(Sounds("rotator_tick").size(), 2u);  // the press note's and the quarter's
}

TEST_F(TurningGroup, EightyDegreesAndBackQueuesNothing) {
    Open(DiscLevel({PieceAt({1, 0})}));
    Pointer("down", OnDisc(0));
    Sounds();
    Pointer("drag", OnDisc(80));
    Pointer("drag", OnDisc(0));
    Pointer("up", OnDisc(0));
    Settle();
    Step(30);
    EXPECT_TRUE(Sounds("rotator_quarterNotes").empty());
}

// The quarter a turn settles on sounds once: by its tick when the count reaches it, else by
// the landing note, which a release within 1.5 s of the press never plays.
TEST_F(TurningGroup, TheQuarterSettledOnSoundsExactlyOnce) {
    struct Case {
        const char* what;
        float dragged;
        int heldFrames;  // between the last drag and the release
    };
    const Case cases[] = {
        {"passed the quarter, released after 1 s", 100, 60},
        {"short of the quarter, released at once", 80, 0},
        {"short of the quarter, released after 2 s", 80, 120},
        {"past the quarter, released after 2 s", 100, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(DiscLevel({PieceAt({1, 0})}));
        Pointer("down", OnDisc(0));
        Sounds();
        Pointer("drag", OnDisc(c.dragged / 2));
        Pointer("drag", OnDisc(c.dragged));
        Step(c.heldFrames);
        Pointer("up", OnDisc(c.dragged));
        Settle();
        Step(10);
        EXPECT_NEAR(Angle(0), 90, 1e-3f);
        EXPECT_EQ(Sounds("rotator_quarterNotes"),
                  std::vector<std::string>{"rotator_quarterNotes_1"});
    }
}

// Regression test: the running total of turning often ended a hair under 90 degrees, so a
// settled quarter turn sounded no note and the count stayed a quarter behind for good (after
// +90, -90 and -90 a half turn ticked once). Played through the driver's turns: each turn sounds
// its press note, then every quarter it crosses exactly once, so that the last note heard is the
// quarter the disc settled on; a turn that settles back sounds only its press note.
TEST_F(TurningGroup, EveryQuarterCrossedSoundsOnceAndTheLastNoteIsTheDiscsOwn) {
    struct Turn {
        float degrees;
        std::vector<int> notes;
    };
    struct Case {
        const char* what;
        std::vector<Turn> turns;
    };
    const Case cases[] = {
        {"quarter turns there and back, then a half turn",
         {{90, {0, 1}}, {-90, {1, 0}}, {-90, {0, 3}}, {180, {3, 0, 1}}}},
        {"nudges that settle back, between turns",
         {{10, {0}}, {90, {0, 1}}, {-10, {1}}, {10, {1}}, {-90, {1, 0}}, {-10, {0}}}},
        // Released short of the quarter or past it, the settle reaches the quarter either way.
        {"released short of a quarter or past it",
         {{60, {0, 1}}, {120, {1, 2}}, {-60, {2, 1}}, {-100, {1, 0}}, {200, {0, 1, 2}}}},
        {"three quarters at once, and round again", {{270, {0, 1, 2, 3}}, {-270, {3, 2, 1, 0}}}},
    };
    const std::string note = "rotator_quarterNotes_";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(DiscLevel({PieceAt({1, 0})}));
        Sounds();
        for (const Turn& t : c.turns) {
            SCOPED_TRACE(t.degrees);
            Do({{"cmd", "turn"}, {"group", 0}, {"degrees", t.degrees}});
            Step(30);
            std::vector<std::string> expected;
            for (int q : t.notes) expected.push_back(note + std::to_string(q));
            EXPECT_EQ(Sounds(note), expected);
            EXPECT_NEAR(Angle(0), 90.0f * static_cast<float>(t.notes.back()), 1e-3f);
        }
    }
}

// --- The disc's pieces

TEST_F(TurningGroup, AMiniOnTheDiscStaysUprightWhileItsPlaceTurns) {
    Open(DiscLevel({PieceAt({1, 0}, "triangle", "mini")}));
    Piece& mini = PieceObject(0);
    Pointer("down", OnDisc(0));
    for (float d = 10; d <= 130; d += 10) {
        Pointer("drag", OnDisc(d));
        glm::vec3 euler = glm::degrees(glm::eulerAngles(mini.GetTransform().Rotation()));
        EXPECT_NEAR(glm::length(euler), 0.0f, 1e-3f) << d;
    }
    glm::vec2 turned(mini.GetTransform().Position());
    EXPECT_GT(turned.y, 0.5f);  // the mini went round with the disc
    Pointer("up", OnDisc(130));
    Settle();
    TurnBy(-85);
    EXPECT_NEAR(glm::length(glm::degrees(glm::eulerAngles(mini.GetTransform().Rotation()))), 0.0f,
                1e-2f);
    EXPECT_NEAR(Angle(0), 0, 1e-3f);
}

// Shadows fall down and to the right on the screen, as the pieces' shadows do: the tracks' own,
// on the disc at every quarter and beside it, and the disc's.
TEST_F(TurningGroup, ShadowsKeepFallingDownAndRightWhileTheDiscTurns) {
    Open(DiscLevel({PieceAt({1, 0})}));
    auto expectShadowsDownAndRight = [&](const char* when) {
        int tracks = 0;
        int discs = 0;
        for (engine::Object* o : Rt().Objects()) {
            glm::vec3 expected;
            if (o->name == "Track Shadow") {
                expected = {0.09f, -0.09f, 0.0f};
                ++tracks;
            } else if (o->name == "Disc Shadow") {
                expected = {0.12f, -0.12f, 0.3f};
                ++discs;
            } else {
                continue;
            }
            engine::Transform* caster = o->GetTransform().Parent();
            ASSERT_NE(caster, nullptr);
            glm::vec3 offset = o->GetTransform().Position() - caster->Position();
            EXPECT_NEAR(glm::distance(offset, expected), 0.0f, 1e-4f)
                << when << ": shadow of " << caster->GetObject().name;
        }
        EXPECT_EQ(tracks, 4) << when;
        EXPECT_EQ(discs, 1) << when;
    };
    expectShadowsDownAndRight("unturned");
    for (float quarter : {90.0f, 90.0f, 180.0f}) {
        Do({{"cmd", "turn"}, {"group", 0}, {"degrees", quarter}});
        expectShadowsDownAndRight("turned");
    }
    // Halfway through a drag, too, not only once the disc has settled.
    Pointer("down", OnDisc(0));
    Pointer("drag", OnDisc(30));
    Step(1);
    EXPECT_GT(std::abs(Angle(0)), 1.0f);
    expectShadowsDownAndRight("mid-drag");
    Pointer("up", OnDisc(30));
    Settle();
}

TEST_F(TurningGroup, ABoltOpensAndClosesItsGroup) {
    // The bolt waits on the feeder; the slot sits on the bolted disc at (1, 0).
    Open(DiscLevel({PieceAt({1, 0}, "octogon", "slot"), PieceAt({-2, 0}, "octogon")}, "bolted",
                   true));
    ASSERT_TRUE(Group(0)["bolted"].get<bool>());
    Sounds();
    Do({{"cmd", "turn"}, {"group", 0}, {"degrees", 90}});
    EXPECT_NEAR(Angle(0), 0, 1e-3f);
    EXPECT_EQ(BoardState(), "play");
    EXPECT_EQ(Sounds("rotator_locked").size(), 1u);

    // Off its tracks a locked disc takes no press at all: its touch area is off.
    Pointer("down", OnDisc(0));
    Pointer("up", OnDisc(0));
    EXPECT_TRUE(Sounds("rotator_locked").empty());

    Do({{"cmd", "swipe"}, {"piece", 1}, {"dir", "E"}});
    ASSERT_TRUE(Group(0)["unlocked"].get<bool>());
    // Open, the whole disc takes the finger.
    Pointer("down", OnDisc(0));
    EXPECT_EQ(BoardState(), "dragging");
    Pointer("up", OnDisc(0));
    Settle();
    Do({{"cmd", "swipe"}, {"piece", 1}, {"dir", "W"}});
    ASSERT_FALSE(Group(0)["unlocked"].get<bool>());
    Pointer("down", OnDisc(0));
    EXPECT_EQ(BoardState(), "play");
    Pointer("up", OnDisc(0));
    Do({{"cmd", "turn"}, {"group", 0}, {"degrees", 90}});
    EXPECT_NEAR(Angle(0), 0, 1e-3f);

    Do({{"cmd", "swipe"}, {"piece", 1}, {"dir", "E"}});
    Do({{"cmd", "turn"}, {"group", 0}, {"degrees", 90}});
    EXPECT_NEAR(Angle(0), 90, 1e-3f);
    // Slot and bolt rode the disc together.
    EXPECT_NEAR(glm::distance(PiecePos(0), glm::vec2(1, 1)), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(PiecePos(1), glm::vec2(1, 1)), 0.0f, 1e-3f);
}

TEST_F(TurningGroup, TheDriverNamesABadGroupOrAngle) {
    Open(DiscLevel(json::array()));
    struct Case {
        json command;
        std::string error;
    };
    const Case cases[] = {
        {{{"cmd", "turn"}, {"group", 1}, {"degrees", 90}},
         "\"group\" 1 is not a turning group of the level (1 turning groups)"},
        {{{"cmd", "turn"}, {"group", 0}}, "\"degrees\" wants a number"},
        {{{"cmd", "slide"}, {"group", 0}, {"units", 1}},
         "\"group\" 0 is not a sliding group of the level (0 sliding groups)"},
        {{{"cmd", "pointer"}, {"phase", "down"}, {"x", 0}, {"y", 0}, {"finger", -2}},
         "\"finger\" wants a whole number from 0"},
    };
    for (const Case& c : cases) {
        json answer = driver.Execute(c.command);
        EXPECT_FALSE(answer["ok"].get<bool>()) << c.command.dump();
        EXPECT_EQ(answer.value("error", ""), c.error);
    }
}

}  // namespace
}  // namespace turning_group_test
