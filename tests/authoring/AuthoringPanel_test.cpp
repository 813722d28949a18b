/*
 * Drives the level editor's panel by world points, as a pointer would: pick, drag, drop, and at
 * the end save. The fixture loads a level with one square piece at (2, 0), and the panel then
 * works on the loader's live objects, so results are read from their transforms or from the saved
 * level.
 */
#include <gtest/gtest.h>

#include "authoring/AuthoringPanel.h"
#include "game/GameSceneFixture.h"
#include "pieces/SlidingSplineGroup.h"
#include "track/SplineObject.h"

namespace authoring_panel_test {
namespace {

class AuthoringPanelTest : public ::testing::Test, public GameSceneFixture {
  protected:
    AuthoringPanel* panel = nullptr;
    void SetUp() override {
        SetWorlds({1});
        worlds[0].levels[0].piecesList = {PieceAt({2, 0, -0.08f}, PieceShape::square)};
        Build();
        ld->currentWorld = Held(worlds[0]);
        ld->currentLevel = Held(worlds[0].levels[0]);
        ld->LoadLevel();
        panel = &rt.CreateObject("Panel").AddComponent<AuthoringPanel>();
        rt.Step();
    }
};

TEST_F(AuthoringPanelTest, DragsSnapTheirTravelToWholeUnitsHalvesToEven) {
    struct Case {
        float travel;
        float moved;
    };
    // Ties go to the even neighbour: 0.5 stays at 0, 1.5 and 2.5 both give 2, and 3.5 gives 4.
    const Case cases[] = {{0.4f, 0}, {0.5f, 0}, {0.6f, 1},   {1.5f, 2},
                          {2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {-0.5f, 0}};
    for (const Case& c : cases) {
        engine::Object& piece = ld->_currentPieces[0]->GetObject();
        piece.GetTransform().SetPosition({2, 0, -0.08f});
        // The grab is 0.1 off the piece's centre, so the test also shows that the travel is what
        // snaps, not the pointer's position: the piece moves by whole units and keeps its depth.
        ASSERT_TRUE(panel->Pick({2.1f, 0.1f}));
        ASSERT_EQ(panel->Dragged(), &piece);
        panel->DragTo({2.1f + c.travel, 0.1f + c.travel});
        panel->Drop();
        EXPECT_EQ(piece.GetTransform().Position(), glm::vec3(2 + c.moved, c.moved, -0.08f))
            << c.travel;
    }
}

TEST_F(AuthoringPanelTest, PicksPiecesThenGoalAndRingThenTracksAndAGroupedTrackDragsItsGroup) {
    EXPECT_EQ(panel->Pick({3.0f, 0.2f}), true);
    EXPECT_EQ(panel->Dragged(), ld->_currentGoal.Get());
    EXPECT_TRUE(panel->Pick({0.1f, 0.0f}));
    EXPECT_EQ(panel->Dragged(), ld->_currentRing.Get());
    SplineObject* track = ld->_currentSplineObjects[0].Get();
    EXPECT_TRUE(panel->Pick({1.0f, 0.1f}));
    EXPECT_EQ(panel->Dragged(), &track->GetObject());
    // Nothing there: nothing picked.
    EXPECT_FALSE(panel->Pick({1.0f, 2.0f}));
    EXPECT_EQ(panel->Dragged(), nullptr);

    engine::Object& slider = rt.CreateObject("Slider");
    // From here the same point on the track must yield the group's object instead of the track's.
    track->currentSplineGroup = &slider.AddComponent<SlidingSplineGroup>();
    track->GetTransform().SetParent(&slider.GetTransform(), true);
    EXPECT_TRUE(panel->Pick({1.0f, 0.1f}));
    EXPECT_EQ(panel->Dragged(), &slider);
    // The pointer travels from y 0.1 to 1.2, which is 1.1 and snaps to 1.
    panel->DragTo({1.0f, 1.2f});
    EXPECT_EQ(slider.GetTransform().Position(), glm::vec3(0, 1, 0));
    // The track went with its group, and is saved where it now stands.
    panel->Drop();
    ASSERT_TRUE(ld->SaveLevel());
    // The saved knot has to include the one unit the group was lifted, although the track itself
    // was never dragged.
    EXPECT_EQ(ld->EditableLevel(0, 0)->splineInfoList[0].knots[1].position, glm::vec3(3, 1, 0));
}

}  // namespace
}  // namespace authoring_panel_test
