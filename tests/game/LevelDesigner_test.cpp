/*
 * Loads small levels through the designer and checks what it leaves behind: colours, ids,
 * materials, colliders, scales, names and the timed draw-on. Several tests fill in a Level, pass
 * it on with Load and then read the designer's registries, while others call CreateSpline or the
 * collider fitting directly to look at one step alone. Tests that load repeatedly call ClearEditor
 * before each load so that rounds do not mix. The draw-on tests start the routine themselves, and
 * the timing test then moves the clock forward in measured steps.
 */
#include <gtest/gtest.h>

#include "engine/physics2d/Collider2D.h"
#include "engine/render/Renderer.h"
#include "engine/store/Preferences.h"
#include "game/GameSceneFixture.h"
#include "track/CustomSplineExtrude.h"
#include "track/SplineObject.h"
#include "track/SplineShapeCreator.h"
#include "track/SplineWaypointManager.h"

namespace level_designer_test {
namespace {

class LevelDesignerTest : public ::testing::Test, public GameSceneFixture {
  protected:
    void SetUp() override {
        SetWorlds({1});
        Build();
        // The start-up would shuffle; a known order shows which colour each kind takes.
        gm->levelColorsInts = {3, 5, 1, 7, 0, 2, 4, 6};
    }
    // The designer gets its own const copy, so changing the test's level afterwards has no effect
    // on what was loaded. Nothing is cleared here; a test that loads again does that itself.
    void Load(const Level& level) {
        ld->currentLevel = std::make_shared<const Level>(level);
        ld->LoadLevel();
    }
    // The cast is unchecked and relies on the fixture's pieces being RecordingPiece objects, which
    // keep the colour they were set up with. A bad index throws through at().
    RecordingPiece& PieceNo(size_t i) {
        return *static_cast<RecordingPiece*>(ld->_currentPieces.at(i).Get());
    }
    // Takes a position in the first colour set, that is, a value found in levelColorsInts and not
    // a kind number.
    engine::Color Palette(int i) { return colorSets[0].colorList[static_cast<size_t>(i)]; }
};

// Size is part of the kind: the 2 by 1 square is a third kind beside the 1 by 1 squares. Kind 1
// reads entry 1 of the colour order, which is 5, so both small squares get Palette(5).
TEST_F(LevelDesignerTest, PieceKinds_ShareAColourPerShapeAndSizeInListOrder) {
    Level level = OneTrackLevel();
    level.piecesList = {
        PieceAt({0, 0, 0}, PieceShape::square), PieceAt({1, 0, 0}, PieceShape::circle),
        PieceAt({2, 0, 0}, PieceShape::square), PieceAt({3, 0, 0}, PieceShape::square, {2, 1})};
    Load(level);
    ASSERT_EQ(ld->_currentPieces.size(), 4u);
    // Kinds 1, 2, 1, 3: entries 1, 2 and 3 of the colour order.
    EXPECT_EQ(PieceNo(0).setUpColor, Palette(5));
    EXPECT_EQ(PieceNo(1).setUpColor, Palette(1));
    EXPECT_EQ(PieceNo(2).setUpColor, Palette(5));
    EXPECT_EQ(PieceNo(3).setUpColor, Palette(7));
}

TEST_F(LevelDesignerTest, TrackIds_CountOnlyWaypointBearingTracks) {
    Level level;
    level.splineInfoList = {Straight({0, 0, 0}, {2, 0, 0}, SplineFunction::both),
                            Straight({0, 1, 0}, {2, 1, 0}, SplineFunction::drawable),
                            Straight({0, 2, 0}, {2, 2, 0}, SplineFunction::functional)};
    Load(level);
    ASSERT_EQ(ld->_currentSplineObjects.size(), 3u);
    SplineObject* both = ld->_currentSplineObjects[0].Get();
    SplineObject* drawn = ld->_currentSplineObjects[1].Get();
    SplineObject* functional = ld->_currentSplineObjects[2].Get();
    EXPECT_EQ(both->splineIndex, 0);
    // The drawable track shares the value 0 with the first track but holds no id of its own:
    // looking up id 0 gives the first track, and the third track gets 1, not 2.
    EXPECT_EQ(drawn->splineIndex, 0);
    EXPECT_EQ(functional->splineIndex, 1);
    WaypointMaster* master = WaypointMaster::Instance();
    EXPECT_EQ(master->GetSplineByID(0), both);
    EXPECT_EQ(master->GetSplineByID(1), functional);
    EXPECT_EQ(drawn->GetObject().GetComponent<SplineWaypointManager>(), nullptr);
    EXPECT_EQ(functional->_customSplineExtrude.Get(), nullptr);
    // A track with function both is listed twice, once as drawable and once as functional, so
    // three tracks give two entries in each list.
    EXPECT_EQ(ld->_drawableSplines.size(), 2u);
    EXPECT_EQ(ld->_functionalSplines.size(), 2u);
    EXPECT_EQ(both->GetObject().layer, 8);
}

TEST_F(LevelDesignerTest, TubeMaterials_FollowTheGroupType) {
    struct Case {
        SplineGroupType type;
        bool moving;
    } cases[] = {{SplineGroupType::none, false},
                 {SplineGroupType::bolted, false},
                 {SplineGroupType::rotatable, true},
                 {SplineGroupType::slideable, true}};
    // Tracks pile up from case to case without a clear, so the newest one is read from the back of
    // the list.
    for (const Case& c : cases) {
        Level::SplineInfo info = Straight({0, 0, 0}, {1, 0, 0});
        info.moveableSplineType = c.type;
        ld->CreateSpline(info);
        SplineObject* track = ld->_currentSplineObjects.back().Get();
        auto* renderer = track->GetObject().GetComponent<engine::MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->material, c.moving ? ld->_movingSplineMaterial : ld->_splineMaterial)
            << EnumName(c.type);
        // The layer splits the types differently from the material: a bolted track has the still
        // material but already lies on the grouped layer 9.
        EXPECT_EQ(track->GetObject().layer, c.type == SplineGroupType::none ? 8 : 9);
    }
}

TEST_F(LevelDesignerTest, GroupTrackCollider_SidesBelowOneUnitBecomeHalfAUnit) {
    // A straight two units long draws a tube 0.08 wide: the narrow side becomes 0.5, the long
    // one stays.
    ld->CreateSpline(Straight({0, 0, 0}, {0, 2, 0}));
    engine::Object& track = ld->_currentSplineObjects.back()->GetObject();
    LevelDesigner::FitGroupTrackCollider(track);
    auto* box = track.GetComponent<engine::BoxCollider2D>();
    EXPECT_FLOAT_EQ(box->size.x, 0.5f);
    EXPECT_NEAR(box->size.y, 2.0f, 1e-4f);
    // Without a tube the box keeps its 1 by 1.
    engine::Object& bare = rt.CreateObject("bare");
    // This object has no track, so the box read below has to come from the call itself. Its sides
    // of exactly 1 are not below the limit and stay.
    LevelDesigner::FitGroupTrackCollider(bare);
    EXPECT_EQ(bare.GetComponent<engine::BoxCollider2D>()->size, glm::vec2(1.0f));
}

TEST_F(LevelDesignerTest, MiniPieces_AreScaledAndOthersKeepTheTemplateScale) {
    Level level = OneTrackLevel();
    level.piecesList = {PieceAt({0, 0, 0}, PieceShape::pentagon, {1, 1}, PieceType::mini),
                        PieceAt({1, 0, 0}, PieceShape::pentagon, {1, 1}, PieceType::slot)};
    Load(level);
    // Both pieces share shape and size, so only the mini type can account for the smaller scale.
    EXPECT_EQ(PieceNo(0).GetTransform().LocalScale(), glm::vec3(0.67f));
    EXPECT_EQ(PieceNo(1).GetTransform().LocalScale(), glm::vec3(1.0f));
    // Each piece stands at its cell under its own pivot at the origin.
    EXPECT_EQ(PieceNo(1).GetTransform().Position(), glm::vec3(1, 0, 0));
    EXPECT_EQ(PieceNo(1).pivot->GetTransform().Position(), glm::vec3(0.0f));
    EXPECT_EQ(PieceNo(1).pivot->GetTransform().Parent(), &ld->_piecesGroup->GetTransform());
}

TEST_F(LevelDesignerTest, Clear_EmptiesEveryRegistryAndNamesCountFromZeroAgain) {
    Level level = OneTrackLevel();
    level.piecesList = {PieceAt({0, 0, 0}, PieceShape::square),
                        PieceAt({1, 0, 0}, PieceShape::square)};
    Level::AMoveable group;
    group.splineGroupType = SplineGroupType::rotatable;
    // The second round is the real check: names would go on to "Piece 2" if the counters outlived
    // the clear.
    for (int round = 0; round < 2; ++round) {
        ld->ClearEditor();
        // Added by hand so that the clear has a chain to remove; an empty one will do, because
        // only the registry's length is checked.
        ld->beadChains.push_back(std::make_shared<std::vector<engine::Ref<Piece>>>());
        Load(level);
        ld->CreateRotationPivot(group);
        // The same rotatable record serves both calls: the method called decides which kind of
        // pivot is made, not the record's type.
        ld->CreateSlideablePivot(group);
        EXPECT_EQ(PieceNo(0).GetObject().name, "Piece 0");
        EXPECT_EQ(ld->_rotationPivotsGroup->GetTransform().GetChild(0)->GetObject().name,
                  "Rotation Pivot 0");
        EXPECT_EQ(ld->_slidingPivotsGroup->GetTransform().GetChild(0)->GetObject().name,
                  "Slideable Pivot 0");
    }
    ld->ClearEditor();
    EXPECT_TRUE(ld->_currentSplineObjects.empty());
    EXPECT_TRUE(ld->_currentPieces.empty());
    EXPECT_EQ(ld->_splinesGroup->GetTransform().ChildCount(), 0);
    EXPECT_EQ(ld->_piecesGroup->GetTransform().ChildCount(), 0);
    EXPECT_EQ(ld->_currentRing.Get(), nullptr);
    EXPECT_EQ(ld->_currentGoal.Get(), nullptr);
    // Regression: the chains of the cleared level stayed behind.
    EXPECT_TRUE(ld->beadChains.empty());
}

TEST_F(LevelDesignerTest, RingAndGoal_StandAtTheirLocations) {
    Level level = OneTrackLevel();
    level.ringLoc = {1, 2, 0};
    level.goalLoc = {3, 0, 0};
    Load(level);
    engine::Object* pivot = ld->_currentRing.Get();
    ASSERT_NE(pivot, nullptr);
    EXPECT_EQ(pivot->GetTransform().Position(), glm::vec3(1, 2, 0));
    // _currentRing is the pivot that stands at the location; the ring piece itself sits on its
    // first child.
    EXPECT_NE(pivot->GetTransform().GetChild(0)->GetObject().GetComponent<RingPiece>(), nullptr);
    // The goal is placed at z -1 although its record says 0, while the ring keeps the z of its
    // record.
    EXPECT_EQ(ld->_currentGoal->GetTransform().Position(), glm::vec3(3, 0, -1));
}

// The end of the drawn part of the tube, 0 while nothing shows. Pass drawable tracks only, since a
// purely functional one has no extrude to read.
float TubeEnd(const engine::Ref<SplineObject>& track) {
    return track->_customSplineExtrude->Range().y;
}

// The routine lasts 1.5 seconds plus a tenth per track: 1.5 for none and 1.5 + 3 * 0.1 = 1.8 for
// three.
TEST_F(LevelDesignerTest, DrawOn_StaggersTracksAndWaitsATenthPerTrack) {
    struct Case {
        int tracks;
        float seconds;
    } cases[] = {{0, 1.5f}, {3, 1.8f}};
    for (const Case& c : cases) {
        ld->ClearEditor();
        Level level;
        for (int i = 0; i < c.tracks; ++i) {
            level.splineInfoList.push_back(Straight({0, float(i), 0}, {2, float(i), 0}));
        }
        Load(level);
        // Draws the tubes back to nothing first, so that an end above 0 proves the routine has
        // reached that track.
        ld->SetSplinesToZero();
        engine::RoutineHandle h = ld->StartRoutine(ld->DrawOnSplines());
        if (c.tracks == 3) {
            RunFor(0.25f);  // the second track has begun, the third not yet
            EXPECT_GT(TubeEnd(ld->_drawableSplines[1]), 0.0f);
            EXPECT_EQ(TubeEnd(ld->_drawableSplines[2]), 0.0f);
            // Takes off the quarter second already run, so both branches stop a sixtieth of a
            // second before the expected end.
            RunFor(c.seconds - 0.25f - 1.0f / 60.0f);
        } else {
            RunFor(c.seconds - 1.0f / 60.0f);
        }
        EXPECT_TRUE(h.IsRunning()) << c.tracks;
        // Crosses the expected end and stops a sixtieth past it, which pins the length from both
        // sides.
        RunFor(2.0f / 60.0f);
        EXPECT_FALSE(h.IsRunning()) << c.tracks;
    }
}

TEST_F(LevelDesignerTest, DrawOn_ColoursByThemeAndGroup) {
    gm->whitePurple = {0.9f, 0.9f, 1, 1};
    gm->brightPurple = {0.6f, 0.4f, 0.8f, 1};
    // The designer and the manager each have a darkPurple. They get different values here so that
    // taking the wrong one would show.
    ld->darkPurple = {0.2f, 0.1f, 0.3f, 1};
    gm->darkPurple = {0.3f, 0.2f, 0.4f, 1};
    struct Case {
        bool dark;
        SplineGroupType type;
        engine::Color expected;
    } cases[] = {{false, SplineGroupType::none, ld->darkPurple},
                 {false, SplineGroupType::bolted, ld->darkPurple},
                 {false, SplineGroupType::rotatable, gm->brightPurple},
                 {true, SplineGroupType::none, gm->whitePurple},
                 {true, SplineGroupType::slideable, Palette(3)}};
    for (const Case& c : cases) {
        ld->ClearEditor();
        gm->darkMode = c.dark;
        Level::SplineInfo info = Straight({0, 0, 0}, {1, 0, 0});
        info.moveableSplineType = c.type;
        ld->CreateSpline(info);
        // No time is run after the start, so the colour must be set before the routine's first
        // wait.
        ld->StartRoutine(ld->DrawOnSplines());
        SplineObject* track = ld->_drawableSplines.back().Get();
        ASSERT_EQ(track->agletsList.size(), 2u);
        EXPECT_EQ(track->agletsList[0]->color, c.expected) << c.dark << EnumName(c.type);
    }
}

}  // namespace
}  // namespace level_designer_test
