/*
 * Tests the level editing tools by loading a level into the scene, changing objects there, saving,
 * and reading the record back. The set-up gives the designer a handle on the shared worlds and
 * then begins authoring, after which loads and saves work on a separate copy. Tests reach that
 * copy through Record and EditedWorlds, while worlds still shows the shared originals. The rest
 * covers refused saves, the dropdowns, and the buttons that make tracks, pieces, groups and
 * junction markers.
 */
#include <gtest/gtest.h>

#include <set>

#include <glm/gtc/quaternion.hpp>

#include "engine/log/Log.h"
#include "engine/ui/DropdownField.h"
#include "game/GameSceneFixture.h"
#include "pieces/RotatableSplineGroup.h"
#include "pieces/SlidingSplineGroup.h"
#include "scenes/AuthoringTemplates.h"
#include "track/CurveSpacingLibrary.h"
#include "track/SplineJunction.h"
#include "track/SplineObject.h"

namespace level_authoring_test {
namespace {

// Compares exactly, with no tolerance, so it suits knots that should be stored unchanged. The size
// check comes first because the loop indexes b by a's length.
bool SameKnots(const std::vector<engine::BezierKnot>& a, const std::vector<engine::BezierKnot>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].position != b[i].position || a[i].tangentIn != b[i].tangentIn ||
            a[i].tangentOut != b[i].tangentOut || a[i].rotation != b[i].rotation) {
            return false;
        }
    }
    return true;
}

void ExpectSameTracks(const Level& a, const Level& b) {
    // A failed ASSERT leaves only this helper, not the test that called it; it is here to keep the
    // loop from reading past the end of b.
    ASSERT_EQ(a.splineInfoList.size(), b.splineInfoList.size());
    for (size_t i = 0; i < a.splineInfoList.size(); ++i) {
        const auto& x = a.splineInfoList[i];
        const auto& y = b.splineInfoList[i];
        EXPECT_TRUE(SameKnots(x.knots, y.knots)) << "track " << i;
        EXPECT_EQ(x.index, y.index);
        EXPECT_EQ(x.splineType, y.splineType);
        EXPECT_EQ(x.curveSize, y.curveSize);
        EXPECT_EQ(x.turnDirection, y.turnDirection);
        EXPECT_EQ(x.moveableSplineType, y.moveableSplineType);
        EXPECT_EQ(x.splineFunction, y.splineFunction);
        EXPECT_EQ(x.pivotIndex, y.pivotIndex);
    }
}

class LevelAuthoringTest : public ::testing::Test, public GameSceneFixture {
  protected:
    void SetUp() override {
        // The second world has no levels, which the dropdown test needs for a choice that must be
        // refused.
        SetWorlds({1, 0});
        worlds[0].levels[0] = Authored();
        Build();
        ld->_junction = AuthoringTemplates::Junction();
        ld->_junctionsGroup = &rt.CreateObject("Junctions");
        // Holds each index of the eight-colour palette once, in mixed order, so a colour taken
        // from the wrong position shows up as a different colour.
        gm->levelColorsInts = {3, 5, 1, 7, 0, 2, 4, 6};
        ld->currentWorld = Held(worlds[0]);
        ld->currentLevel = Held(worlds[0].levels[0]);
        // Comes after the current world and level are set. From here on currentLevel points into
        // authoring's own copy, no longer at the handle given above.
        ld->BeginAuthoring();
    }
    // A level with a curve, a drawn-only track, pieces of two kinds and the goal off the ring.
    static Level Authored() {
        Level level = OneTrackLevel("Authored");
        Level::SplineInfo uturn;
        uturn.knots = CurveSpacingLibrary::EastUturn();
        // Shifts the library's curve by 3, the x at which the first straight ends.
        for (auto& k : uturn.knots) k.position += glm::vec3(3, 0, 0);
        uturn.splineType = SplineType::UTurn;
        uturn.turnDirection = 2;
        level.splineInfoList.push_back(uturn);
        level.splineInfoList.push_back(Straight({0, 1, 0}, {3, 1, 0}, SplineFunction::drawable));
        // Both pieces get a depth of -0.08, which the save tests expect back whatever depth the
        // objects have in the scene.
        level.piecesList = {PieceAt({1, 0, -0.08f}, PieceShape::square),
                            PieceAt({2, 1, -0.08f}, PieceShape::circle, {1, 1}, PieceType::bead)};
        // Only one of the two is locked, so a save that wrote the same flag for both would be
        // caught.
        level.piecesList[1].isLocked = true;
        level.ringLoc = {0, 0, 0};
        level.goalLoc = {3, 1, -1};
        return level;
    }
    // The record the tools edit: authoring's own copy, never the worlds the scene was given.
    Level& Record() { return *ld->EditableLevel(0, 0); }
    // Adding a level through this can move the levels in memory, so call Record again afterwards
    // instead of keeping its reference.
    std::vector<World>& EditedWorlds() { return ld->editedWorlds->worlds; }
    // Counts the markers standing in the scene, including those the designer no longer lists.
    size_t Junctions() { return ld->_junctionsGroup->GetTransform().ChildCount(); }
};

TEST_F(LevelAuthoringTest, SaveRightAfterLoad_GivesBackTheSameLevel) {
    // A copy is needed: the save writes into the very record that Record returns, and a reference
    // would compare it with itself.
    const Level before = Record();
    ld->LoadLevelButton();
    ASSERT_TRUE(ld->SaveLevel());
    const Level& after = Record();
    ExpectSameTracks(before, after);
    ASSERT_EQ(after.piecesList.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(after.piecesList[i].loc, before.piecesList[i].loc);
        EXPECT_EQ(after.piecesList[i].size, before.piecesList[i].size);
        EXPECT_EQ(after.piecesList[i].pieceType, before.piecesList[i].pieceType);
        EXPECT_EQ(after.piecesList[i].pieceShape, before.piecesList[i].pieceShape);
        EXPECT_EQ(after.piecesList[i].isLocked, before.piecesList[i].isLocked);
        // Zero is expected even for the second piece, which lies on the third track.
        EXPECT_EQ(after.piecesList[i].splineIndex, 0);
    }
    EXPECT_EQ(after.ringLoc, glm::vec3(0, 0, 0));
    // The goal stands at z -1, and that is what is saved.
    EXPECT_EQ(after.goalLoc, glm::vec3(3, 1, -1));
    EXPECT_EQ(after.levelName, "Authored");
}

TEST_F(LevelAuthoringTest, SaveWithNoTracks_LeavesTheRecordAlone) {
    // Emptied before the load, so that the scene has no tracks either when the save runs.
    Record().splineInfoList.clear();
    const Level before = Record();
    ld->LoadLevelButton();
    // Moves a piece so that a save which wrote anything before refusing would show in the record.
    ld->_currentPieces.front()->GetTransform().SetPosition({4, 4, 0});
    engine::LogCapture log;
    std::string why;
    EXPECT_FALSE(ld->SaveLevel(&why));
    // Regression: the refusal said "see the log" and logged nothing.
    EXPECT_EQ(why, "the level has no tracks");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "the level has no tracks"));
    ASSERT_EQ(Record().piecesList.size(), before.piecesList.size());
    EXPECT_EQ(Record().piecesList[0].loc, before.piecesList[0].loc);
    EXPECT_EQ(Record().goalLoc, before.goalLoc);
}

// Regression: knots were saved in the track's own coordinates while groups and pieces were saved
// where they stand, so a turned or slid group's tracks no longer matched it.
TEST_F(LevelAuthoringTest, SaveCarriesKnotsThroughTheTrackObjectsWorldTransform) {
    ld->LoadLevelButton();
    SplineObject* track = ld->_currentSplineObjects[0].Get();
    engine::Object& group = rt.CreateObject("Turned Group");
    group.GetTransform().SetPosition({1, 1, 0});
    // Parented while the group is still unturned and with the world pose kept, so the track stays
    // put at first. Turning the group before this call would leave the track where it was, and
    // nothing would be tested.
    track->GetTransform().SetParent(&group.GetTransform(), true);
    group.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    ASSERT_TRUE(ld->SaveLevel());
    const auto& knots = Record().splineInfoList[0].knots;
    ASSERT_EQ(knots.size(), 2u);
    // (0,0) and (3,0) turned a quarter about (1,1): (2,0) and (2,3).
    EXPECT_NEAR(knots[0].position.x, 2.0f, 1e-5f);
    EXPECT_NEAR(knots[0].position.y, 0.0f, 1e-5f);
    EXPECT_NEAR(knots[1].position.x, 2.0f, 1e-5f);
    EXPECT_NEAR(knots[1].position.y, 3.0f, 1e-5f);
    // The knot's frame turns with it.
    EXPECT_NEAR(glm::angle(knots[0].rotation), glm::radians(90.0f), 1e-4f);
    // The tracks that did not move are saved exactly as they were.
    EXPECT_TRUE(SameKnots(Record().splineInfoList[1].knots, Authored().splineInfoList[1].knots));
    // Compared with a fresh Authored level, because the record itself has been overwritten by the
    // save.
    EXPECT_TRUE(SameKnots(Record().splineInfoList[2].knots, Authored().splineInfoList[2].knots));
}

TEST_F(LevelAuthoringTest, PiecesMovedAreSavedWhereTheyStand) {
    ld->LoadLevelButton();
    // The piece stands at (1, 0) under its pivot, so raising the pivot by 2 must save it at (1,
    // 2). The piece's own transform isn't touched.
    ld->_currentPieces[0]->pivot->GetTransform().SetPosition({0, 2, 0});
    ASSERT_TRUE(ld->SaveLevel());
    EXPECT_EQ(Record().piecesList[0].loc, glm::vec3(1, 2, -0.08f));
}

// Regression: the slider's set-up drew its decal without keeping it, so a save dropped it.
TEST_F(LevelAuthoringTest, SaveKeepsSlidersDecalAndListsTurningGroupsFirst) {
    ld->LoadLevelButton();
    // Both groups are built by hand and added to the designer's lists, so the test controls each
    // field that the save reads.
    engine::Object& slider = rt.CreateObject("Slider");
    slider.GetTransform().SetPosition({2, 3, 0});
    auto& sliding = slider.AddComponent<SlidingSplineGroup>();
    sliding._decal = "arrows";
    sliding.size = {2, 1};
    sliding.pivotIndex = 0;
    sliding.halfStep = true;
    engine::Object& disc = rt.CreateObject("Disc");
    disc.GetTransform().SetPosition({1, 1, 0});
    auto& turning = disc.AddComponent<RotatableSplineGroup>();
    turning.size = {1.9f, 1.9f};
    // The slider is registered first, yet the record must list the turning group first: the order
    // comes from the save, not from when a group was added.
    ld->_currentSlideablePivots.emplace_back(&sliding);
    ld->_currentRotationPivots.emplace_back(&turning);
    ASSERT_TRUE(ld->SaveLevel());
    const auto& groups = Record().moveablesList;
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].splineGroupType, SplineGroupType::rotatable);
    EXPECT_EQ(groups[0].loc, glm::vec3(1, 1, 0));
    // The turning group was given no decal, so the slider's must not leak into its entry.
    EXPECT_EQ(groups[0].decal, "");
    EXPECT_EQ(groups[1].splineGroupType, SplineGroupType::slideable);
    EXPECT_EQ(groups[1].loc, glm::vec3(2, 3, 0));
    EXPECT_EQ(groups[1].decal, "arrows");
    EXPECT_EQ(groups[1].size, glm::vec2(2, 1));
    EXPECT_TRUE(groups[1].halfStep);
}

TEST_F(LevelAuthoringTest, SaveWithoutRingOrGoal_IsRefusedAndChangesNothing) {
    for (const char* missing : {"ring", "goal"}) {
        // Starts each round from a full scene again, since the round before destroyed the ring or
        // the goal.
        ld->ClearEditor();
        ld->LoadLevelButton();
        // An unsaved move, there to reveal a save that writes pieces before it notices what is
        // missing.
        ld->_currentPieces[0]->pivot->GetTransform().SetPosition({0, 5, 0});
        engine::Object* gone =
            std::string(missing) == "ring" ? ld->_currentRing.Get() : ld->_currentGoal.Get();
        // Destroyed at once, so the object is already gone when the save looks for it; no frame is
        // stepped in between.
        engine::DestroyImmediate(gone);
        engine::LogCapture log;
        EXPECT_FALSE(ld->SaveLevel()) << missing;
        // The logged error has to name the missing part, not just report a failure.
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, missing)) << missing;
        EXPECT_EQ(Record().piecesList[0].loc, glm::vec3(1, 0, -0.08f)) << missing;
    }
}

// Regression: the designer held the scene's shared records and the save wrote through them,
// so an edit reached every scene reading the content before anything was saved to a file.
TEST_F(LevelAuthoringTest, EditsAndSavesChangeAuthoringsOwnCopyNeverTheSharedRecords) {
    // A copy of the shared level taken before any edit, to compare with at the end.
    const Level shared = worlds[0].levels[0];
    EXPECT_EQ(ld->currentLevel.get(), &Record());
    // Compares addresses, not contents: right after BeginAuthoring the two levels could be equal
    // and still be separate records.
    EXPECT_NE(ld->currentLevel.get(), &worlds[0].levels[0]);
    ld->LoadLevelButton();
    ld->_currentPieces[0]->pivot->GetTransform().SetPosition({0, 2, 0});
    // Adds one track in the scene only; the record gains it at the save below.
    ld->CreateSplineButton();
    ASSERT_TRUE(ld->SaveLevel());
    EXPECT_EQ(Record().piecesList[0].loc, glm::vec3(1, 2, -0.08f));
    EXPECT_EQ(Record().splineInfoList.size(), shared.splineInfoList.size() + 1);
    EXPECT_EQ(worlds[0].levels[0].piecesList[0].loc, shared.piecesList[0].loc);
    EXPECT_EQ(worlds[0].levels[0].splineInfoList.size(), shared.splineInfoList.size());
}

// The level start moves every piece towards the camera and a turning group gives its pieces its
// own depth; neither is an edit, and the save writes each piece's depth as its record gave it.
TEST_F(LevelAuthoringTest, SaveWritesThePiecesDepthsAsTheirRecordsGaveThem) {
    ld->LoadLevelButton();
    // Changes depth alone, from -0.08 to -0.12, as the level start would.
    ld->_currentPieces[0]->GetTransform().SetPosition({1, 0, -0.12f});
    // Moves the pivot in both height and depth. The height must be saved, taking the piece from y
    // 1 to y 2, while the depth must not.
    ld->_currentPieces[1]->pivot->GetTransform().SetPosition({0, 1, -0.3f});
    ld->CreatePieceButton();
    // The x and y of this new piece are saved as they stand; the -0.05 is dropped in favour of the
    // depth in its record.
    ld->_currentPieces[2]->GetTransform().SetPosition({4, 2, -0.05f});
    ASSERT_TRUE(ld->SaveLevel());
    ASSERT_EQ(Record().piecesList.size(), 3u);
    EXPECT_EQ(Record().piecesList[0].loc, glm::vec3(1, 0, -0.08f));
    EXPECT_EQ(Record().piecesList[1].loc, glm::vec3(2, 2, -0.08f));
    // A piece made with the button stands at depth 0, as its empty record said.
    EXPECT_EQ(Record().piecesList[2].loc, glm::vec3(4, 2, 0));
}

TEST_F(LevelAuthoringTest, Dropdowns_FollowTheChoiceAndRefuseWhatIsNotThere) {
    engine::DropdownField worldsField, levelsField;
    // Fills the world choices and connects the field, so that setting its index below also runs
    // the designer's handler.
    ld->ReloadDropdowns(worldsField, levelsField);
    ASSERT_EQ(worldsField.choices.size(), 2u);

    // No choice, then a world without levels: each refused, nothing changed.
    for (int pick : {engine::DropdownField::kNone, 1}) {
        engine::LogCapture log;
        // Resets the field quietly, so that choosing world 1 next counts as a change and logs one
        // error of its own.
        worldsField.SetIndexWithoutNotify(engine::DropdownField::kNone);
        worldsField.SetIndex(pick);
        // Setting the index to the none it already has is no change and calls no handler, so the
        // handler is called directly. Exactly one error is expected in either case.
        if (pick == engine::DropdownField::kNone)
            ld->DropDownWorldItemSelected(worldsField, levelsField);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1) << pick;
        EXPECT_TRUE(levelsField.choices.empty());
        EXPECT_EQ(gm->currentWorldInt, 0);
    }
    engine::LogCapture log;
    // The level field has no choices at this point, so selecting from it must be refused as well.
    ld->LevelDropdownSelected(levelsField);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);

    // Added after the fields were filled: the level list is read when a world is chosen. The push
    // may also move the levels, so the pointer checks below take their addresses anew.
    EditedWorlds()[0].levels.push_back(OneTrackLevel("Second"));
    worldsField.SetIndex(0);
    EXPECT_EQ(levelsField.choices, (std::vector<std::string>{"Authored", "Second"}));
    EXPECT_EQ(gm->currentWorldInt, 0);
    EXPECT_EQ(gm->currentWorld.get(), &EditedWorlds()[0]);
    levelsField.SetIndex(1);
    ld->LevelDropdownSelected(levelsField);
    EXPECT_EQ(gm->currentLevelInt, 1);
    // The designer and the controller must both point at the same edited level, not at two copies.
    EXPECT_EQ(ld->currentLevel.get(), &EditedWorlds()[0].levels[1]);
    EXPECT_EQ(gm->currentLevel.get(), &EditedWorlds()[0].levels[1]);
}

TEST_F(LevelAuthoringTest, CurveButtons_LayTheLibrarysShapeForEachDirection) {
    using Builder = std::vector<engine::BezierKnot> (*)();
    // A null builder marks a direction without a library shape, for which the track is expected to
    // have no knots.
    struct Case {
        Direction dir;
        CurveSize size;
        Builder uturn;
        Builder rightAngle;
    };
    // Size matters only to U-turns: the Big rows still name the plain right-angle builder, and the
    // corner is expected to stay Small.
    const Case cases[] = {
        {Direction::North, CurveSize::Small, CurveSpacingLibrary::NorthUturn,
         CurveSpacingLibrary::NorthRightAngle},
        {Direction::East, CurveSize::Big, CurveSpacingLibrary::EastUturnBig,
         CurveSpacingLibrary::EastRightAngle},
        {Direction::South, CurveSize::Small, CurveSpacingLibrary::SouthUturn,
         CurveSpacingLibrary::SouthRightAngle},
        {Direction::West, CurveSize::Big, CurveSpacingLibrary::WestUturnBig,
         CurveSpacingLibrary::WestRightAngle},
        {Direction::NorthEast, CurveSize::Small, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Leaves only this round's two tracks in the list, so index 0 is the U-turn and index 1
        // the corner.
        ld->ClearSplinesButton();
        ld->uTurnDirection = c.dir;
        ld->curveSize = c.size;
        ld->CreateUTurnSplineButton();
        ld->CreateRightAngleSplineButton();
        ASSERT_EQ(ld->_currentSplineObjects.size(), 2u);
        SplineObject* uturn = ld->_currentSplineObjects[0].Get();
        SplineObject* corner = ld->_currentSplineObjects[1].Get();
        std::vector<engine::BezierKnot> none;
        EXPECT_TRUE(
            SameKnots(uturn->splineContainer->GetSpline().Knots(), c.uturn ? c.uturn() : none));
        EXPECT_TRUE(SameKnots(corner->splineContainer->GetSpline().Knots(),
                              c.rightAngle ? c.rightAngle() : none));
        // A direction without a shape is stored as 0 and not as its own number.
        int dir = c.uturn ? static_cast<int>(c.dir) : 0;
        EXPECT_EQ(uturn->splineType, SplineType::UTurn);
        EXPECT_EQ(uturn->curveSize, c.size);
        EXPECT_EQ(uturn->turnDirection, dir);
        EXPECT_EQ(corner->splineType, SplineType::RightAngle);
        EXPECT_EQ(corner->curveSize, CurveSize::Small);
        EXPECT_EQ(corner->turnDirection, dir);
        for (SplineObject* t : {uturn, corner}) {
            EXPECT_EQ(t->splineFunction, SplineFunction::both);
            EXPECT_EQ(t->splineGroupType, SplineGroupType::none);
        }
    }
}

TEST_F(LevelAuthoringTest, StraightAndPieceButtons_MakeThemAtTheOrigin) {
    ld->CreateSplineButton();
    // The button takes no arguments and reads these fields, so they must be set before it is
    // pressed.
    ld->_pieceType = PieceType::slot;
    ld->_shapeType = PieceShape::triangle;
    ld->_pieceDimensions = {1, 1};
    ld->CreatePieceButton();
    SplineObject* straight = ld->_currentSplineObjects.back().Get();
    const auto& knots = straight->splineContainer->GetSpline().Knots();
    ASSERT_EQ(knots.size(), 2u);
    EXPECT_EQ(knots[0].position, glm::vec3(0, 0, 0));
    EXPECT_EQ(knots[1].position, glm::vec3(1, 0, 0));
    EXPECT_EQ(straight->splineType, SplineType::Straight);
    // The cast holds because the fixture's piece template makes nothing but RecordingPiece
    // objects.
    auto& piece = *static_cast<RecordingPiece*>(ld->_currentPieces.back().Get());
    EXPECT_EQ(piece.GetTransform().Position(), glm::vec3(0, 0, 0));
    EXPECT_EQ(piece.pieceType, PieceType::slot);
    EXPECT_EQ(piece.pieceShape, PieceShape::triangle);
    EXPECT_FALSE(piece.isLocked);
    // Palette entry 1 is the third in levelColorsInts, not the first, so a colour picked by plain
    // creation order would fail here.
    EXPECT_EQ(piece.setUpColor, colorSets[0].colorList[1]);
    // Numbering starts at 0 because this test never loads the level with its two pieces.
    EXPECT_EQ(piece.GetObject().name, "Piece 0");
}

TEST_F(LevelAuthoringTest, CrossingStraights_GiveMarkersAtTheCrossingListingBoth) {
    // The third straight runs at y 5, beyond the top of the second at y 3, so it must not appear
    // in any marker.
    Record().splineInfoList = {Straight({0, 0, 0}, {6, 0, 0}), Straight({3, -3, 0}, {3, 3, 0}),
                               Straight({0, 5, 0}, {6, 5, 0})};
    ld->LoadLevelButton();
    ld->CreateJunctionButton();
    // With 1000 samples on a track 6 long, neighbours lie 0.006 apart.
    EXPECT_EQ(ld->junctionIncrement, 1000);
    ASSERT_FALSE(ld->_currentJunctions.empty());
    ASSERT_EQ(Junctions(), ld->_currentJunctions.size());
    for (const auto& junction : ld->_currentJunctions) {
        // Exact equality works because markers are placed at whole units: each sample near the
        // crossing rounds to (3, 0, 0), and several markers may share that spot.
        EXPECT_EQ(junction->GetTransform().Position(), glm::vec3(3, 0, 0));
        EXPECT_EQ(junction->GetObject().name, "Junction");
        EXPECT_TRUE(junction->GetObject().CompareTag("Junction"));
        ASSERT_EQ(junction->splinesList.size(), 2u);
        EXPECT_EQ(junction->splinesList[0].Get(), ld->_currentSplineObjects[0].Get());
        EXPECT_EQ(junction->splinesList[1].Get(), ld->_currentSplineObjects[1].Get());
    }
    // A new search forgets the old markers but leaves them in the scene; the clear removes all.
    size_t first = Junctions();
    // The level is unchanged, so the second search finds as many markers again. The scene then
    // holds both sets, but the list holds only the new one.
    ld->CreateJunctionButton();
    EXPECT_EQ(Junctions(), 2 * first);
    EXPECT_EQ(ld->_currentJunctions.size(), first);
    ld->ClearJunctionsButton();
    EXPECT_EQ(Junctions(), 0u);
    EXPECT_TRUE(ld->_currentJunctions.empty());
}

TEST_F(LevelAuthoringTest, TracksThatNeverMeet_GiveNoMarker) {
    // 0.005 apart at their closest: above the meeting distance.
    Record().splineInfoList = {Straight({0, 0, 0}, {2, 0, 0}),
                               Straight({0, 0.005f, 0}, {2, 0.005f, 0})};
    ld->LoadLevelButton();
    ld->CreateJunctionButton();
    // Both tracks would round to y 0, so finding no marker shows that distance is measured before
    // positions are rounded.
    EXPECT_TRUE(ld->_currentJunctions.empty());
    EXPECT_EQ(Junctions(), 0u);
}

TEST_F(LevelAuthoringTest, MarkersRoundHalvesToEven) {
    // Crossings at x = 2.5 and x = -2.5, each met by exactly one sample (the samples lie 0.005
    // apart), round to 2 and -2.
    Record().splineInfoList = {Straight({0, 0, 0}, {5, 0, 0}), Straight({-5, 0, 0}, {0, 0, 0}),
                               Straight({2.5f, -1, 0}, {2.5f, 1, 0}),
                               Straight({-2.5f, -1, 0}, {-2.5f, 1, 0})};
    ld->LoadLevelButton();
    ld->CreateJunctionButton();
    // A set of x values shows where the markers are, and the list size checked beside it shows
    // that neither place has two.
    std::set<float> xs;
    for (const auto& j : ld->_currentJunctions) xs.insert(j->GetTransform().Position().x);
    // The first two tracks come close at x 0 without adding a third marker: the second one's last
    // sample is at -0.005, which is too far from the first one's start at 0.
    EXPECT_EQ(ld->_currentJunctions.size(), 2u);
    // Rounding halves away from zero would give 3 and -3 instead.
    EXPECT_EQ(xs, (std::set<float>{-2.0f, 2.0f}));
}

TEST_F(LevelAuthoringTest, EmptyOperations_ChangeNothing) {
    ld->LoadLevelButton();
    // Counts components of all kinds, inactive ones included, so an object that was made, removed
    // or merely hidden and replaced would change the total.
    size_t objects = engine::FindObjectsOfType<engine::Component>(true).size();
    const Level before = Record();
    // The level is loaded, but no squares or locators have been made, so these two calls have
    // nothing to remove and must leave tracks and pieces alone.
    ld->ClearEditorSquaresButton();
    ld->DestoryLocators();
    EXPECT_EQ(engine::FindObjectsOfType<engine::Component>(true).size(), objects);
    EXPECT_EQ(ld->_currentPieces.size(), 2u);
    EXPECT_EQ(ld->_currentSplineObjects.size(), 3u);
    ExpectSameTracks(before, Record());
}

TEST_F(LevelAuthoringTest, GroupButtons_MakeAndClearGroupsFromEmptyRecords) {
    ld->OnCreateRotationPivotClick();
    ld->OnCreateSlideablePivotClick();
    // The turning group and the circle that stands under it, unturned, beside it.
    EXPECT_EQ(ld->_rotationPivotsGroup->GetTransform().ChildCount(), 2);
    // The circle is a second child in the scene but not a group, so the list has one entry where
    // the parent has two children.
    EXPECT_EQ(ld->_currentRotationPivots.size(), 1u);
    EXPECT_EQ(ld->_currentSlideablePivots.size(), 1u);
    EXPECT_EQ(ld->_slidingPivotsGroup->GetTransform().ChildCount(), 1);
    EXPECT_EQ(ld->_rotationPivotsGroup->GetTransform().GetChild(0)->GetObject().name,
              "Rotation Pivot 0");
    // Has to remove the circle together with its group, and must leave the sliding group standing.
    ld->OnClearRotationPivotClick();
    EXPECT_EQ(ld->_rotationPivotsGroup->GetTransform().ChildCount(), 0);
    EXPECT_EQ(ld->_slidingPivotsGroup->GetTransform().ChildCount(), 1);
    ld->OnClearSlidingPivotClick();
    EXPECT_EQ(ld->_slidingPivotsGroup->GetTransform().ChildCount(), 0);
}

}  // namespace
}  // namespace level_authoring_test
