// Level building with turning and sliding groups: which records make which group, where the
// grouped tracks go, and what the set-up fills in from the record.
#include <gtest/gtest.h>

#include "engine/physics2d/Collider2D.h"
#include "game/GameSceneFixture.h"
#include "pieces/RotatableSplineGroup.h"
#include "pieces/SlidingSplineGroup.h"
#include "scenes/GroupTemplates.h"
#include "track/SplineObject.h"

namespace level_designer_groups_test {
namespace {

// Puts the templates for turning and sliding groups and the box sprite into the built scene. They
// are assigned after Build, and each test loads its level only once SetUp is done, so the designer
// has them by then.
class LevelDesignerGroups : public ::testing::Test, public GameSceneFixture {
  protected:
    void SetUp() override {
        SetWorlds({1});
        Build();
        ld->_RotationPivot = GroupTemplates::RotationPivot();
        ld->_SlidingPivot = GroupTemplates::SlidingPivot();
        ld->tightRectSprite = engine::SpriteLibrary::Get("roundedRect");
    }
    // The fixed 2 by 2 size is the source of numbers checked later: a disc size of 1.9 and a
    // circle radius of 1.
    static Level::AMoveable Group(SplineGroupType type, glm::vec3 at, bool bolted = false) {
        Level::AMoveable m;
        m.splineGroupType = type;
        m.loc = at;
        m.size = {2, 2};
        m.isBolted = bolted;
        return m;
    }
    // The pivot counts only groups of the track's own kind, so it is not an index into
    // moveablesList.
    static Level::SplineInfo Grouped(glm::vec3 a, glm::vec3 b, SplineGroupType type, int pivot) {
        Level::SplineInfo info = Straight(a, b);
        info.moveableSplineType = type;
        info.pivotIndex = pivot;
        return info;
    }
};

TEST_F(LevelDesignerGroups, TracksJoinTheGroupTheirIndexNamesAmongItsKind) {
    // The track that OneTrackLevel brings comes first and takes _currentSplineObjects[0], so the
    // grouped tracks pushed below become entries 1 to 3.
    Level level = OneTrackLevel();
    // Records: a slider, a turning group, a record of type none (a slider too), a bolted disc.
    level.moveablesList = {Group(SplineGroupType::slideable, {5, 0, 0}),
                           Group(SplineGroupType::rotatable, {0.5f, 0.5f, 0}),
                           Group(SplineGroupType::none, {5, 3, 0}),
                           Group(SplineGroupType::rotatable, {3.5f, 0.5f, 0}, true)};
    level.moveablesList[0].isHorizontal = true;
    level.moveablesList[0].slideDistanceNegative = 2;
    level.moveablesList[0].slideDistancePositive = 3;
    // The four records split into two lists: records 0 and 2 are the sliders, records 1 and 3 the
    // turning groups. Turning index 0 is therefore record 1.
    level.splineInfoList.push_back(Grouped({0, 0, 0}, {1, 0, 0}, SplineGroupType::rotatable, 0));
    // A bolted track counts among the turning groups, where index 1 is record 3, the bolted disc.
    level.splineInfoList.push_back(Grouped({3, 0, 0}, {4, 0, 0}, SplineGroupType::bolted, 1));
    // Slider index 1 is record 2, the one of type none, even though the track itself says
    // slideable.
    level.splineInfoList.push_back(Grouped({4, 3, 0}, {6, 3, 0}, SplineGroupType::slideable, 1));
    ld->currentLevel = std::make_shared<const Level>(level);
    ld->LoadLevel();

    // Stops the test if either list is short, since the references below index into both.
    ASSERT_EQ(ld->_currentRotationPivots.size(), 2u);
    ASSERT_EQ(ld->_currentSlideablePivots.size(), 2u);
    RotatableSplineGroup& disc = *ld->_currentRotationPivots[0];
    RotatableSplineGroup& bolted = *ld->_currentRotationPivots[1];
    SlidingSplineGroup& second = *ld->_currentSlideablePivots[1];

    SplineObject& discTrack = *ld->_currentSplineObjects[1];
    // A turning group carries its tracks under animOffset and gives them a box collider; a sliding
    // group is itself the parent and adds none.
    EXPECT_EQ(discTrack.GetTransform().Parent(), &disc.animOffset->GetTransform());
    EXPECT_EQ(discTrack.currentSplineGroup.Get(), &disc);
    EXPECT_NE(discTrack.GetObject().GetComponent<engine::BoxCollider2D>(), nullptr);
    EXPECT_EQ(ld->_currentSplineObjects[2]->currentSplineGroup.Get(), &bolted);
    SplineObject& boxTrack = *ld->_currentSplineObjects[3];
    EXPECT_EQ(boxTrack.GetTransform().Parent(), &second.GetTransform());
    EXPECT_EQ(boxTrack.GetObject().GetComponent<engine::BoxCollider2D>(), nullptr);
    ASSERT_EQ(second.splines.size(), 1u);
    EXPECT_EQ(second.splines[0].Get(), &boxTrack);
    // World placement is kept through the parenting.
    EXPECT_EQ(glm::vec3(boxTrack.GetTransform().Position()), glm::vec3(0.0f));

    // What the set-ups took from the records.
    EXPECT_EQ(disc.splineGroupType, SplineGroupType::rotatable);
    // A bolted disc still reports the rotatable type; its disabled circle collider is what sets it
    // apart here.
    EXPECT_EQ(bolted.splineGroupType, SplineGroupType::rotatable);
    EXPECT_EQ(disc.size, glm::vec2(1.9f));
    EXPECT_TRUE(disc.circleCollider2D->Enabled());
    EXPECT_FALSE(bolted.circleCollider2D->Enabled());
    EXPECT_FLOAT_EQ(disc.circleCollider2D->radius, 1.0f);
    SlidingSplineGroup& first = *ld->_currentSlideablePivots[0];
    // The slide runs along x from the record's place at 5: 5 - 2 = 3 and 5 + 3 = 8.
    EXPECT_EQ(first.pointA, glm::vec3(3, 0, 0));
    EXPECT_EQ(first.pointB, glm::vec3(8, 0, 0));
    EXPECT_EQ(first.GetTransform().GetChild(0)->GetObject().name, "Sliding Box");
    EXPECT_EQ(first.GetTransform().GetChild(0)->GetChild(0)->GetObject().name, "Box Thickness");
    // The disc's circle lies under it, beside it in the group parent, and does not turn.
    engine::Transform& pivots = ld->_rotationPivotsGroup->GetTransform();
    int circles = 0;
    // The parent holds the pivots as well as the circles, so circles are picked by name among its
    // direct children. The bolted disc has one too, hence two.
    for (int i = 0; i < pivots.ChildCount(); ++i) {
        circles += pivots.GetChild(i)->GetObject().name == "Rotatable Circle" ? 1 : 0;
    }
    EXPECT_EQ(circles, 2);
}

}  // namespace
}  // namespace level_designer_groups_test
