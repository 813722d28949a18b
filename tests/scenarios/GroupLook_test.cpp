// What the groups look like: the entry brings in the slider's box and the unbolted disc's centre
// mark, and each theme paints discs, boxes, bolted tracks and the octagon slot by its lock.
#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "pieces/RotatableSplineGroup.h"
#include "pieces/SlidingSplineGroup.h"
#include "scenarios/GroupScenario.h"
#include "track/SplineObject.h"

namespace group_look_test {
namespace {

using namespace group_scenario;

// A free disc, a bolted disc with its slot at (4, 0) and the bolt beside it, and a slider.
json LookLevel() {
    // The order of these lists fixes the indices used below: disc 0 is free, disc 1 is bolted,
    // piece 0 is the slot and piece 1 the bolt. A track's pivot index counts within its own kind
    // of group, so the slideable track names pivot 0 although the slider is the third group. The
    // ring and the goal have a track to themselves, out of the bolt's way.
    return LevelJson(
        {Track({0, 0}, {1, 0}, "rotatable"), Track({3, 0}, {4, 0}, "bolted", 1),
         Track({4, 0}, {6, 0}), Track({2, 3}, {3, 3}, "slideable"), Track({-1, 3}, {0, 3})},
        {PieceAt({4, 0}, "octogon", "slot"), PieceAt({6, 0}, "octogon")},
        {Disc({0.5f, 0.5f}), Disc({3.5f, 0.5f}, true), Slider({2, 3}, {2, 1}, true, 0, 2, true)},
        {-1, 3}, {0, 3});
}

// Colours and scales are read from the live objects rather than from the driver's answers. Each
// helper looks its object up again on every call and needs a level to be open.
class GroupLook : public GroupScenario {
  protected:
    LevelDesigner& Ld() { return *driver.GetRuntime()->FindObjectOfType<LevelDesigner>(); }
    GameManager& Gm() { return *driver.GetRuntime()->FindObjectOfType<GameManager>(); }
    RotatableSplineGroup& DiscAt(int i) { return *Ld()._currentRotationPivots.at(i); }
    SlidingSplineGroup& Box() { return *Ld()._currentSlideablePivots.at(0); }
    engine::Color BoltedCap() {
        for (const auto& t : Ld()._currentSplineObjects) {
            if (t->splineGroupType == SplineGroupType::bolted) return t->agletsList.at(0)->color;
        }
        // Without a bolted track this gives a colour no theme uses, so the comparison fails
        // instead of passing by chance.
        return engine::Color(-1);
    }
    Piece& Slot() { return *Ld()._currentPieces.at(0); }
    // The theme button waits in the drop-down menu.
    void ToggleTheme() {
        // Tried through Execute since a refusal is normal while the menu is shut; only then is the
        // menu opened, given 30 frames and the button pressed again, this time through Do, which
        // must succeed.
        if (driver.Execute({{"cmd", "press"}, {"button", "darkmode"}})["ok"]) return;
        Do({{"cmd", "press"}, {"button", "menu"}});
        Step(30);
        Do({{"cmd", "press"}, {"button", "darkmode"}});
    }
};

// Compares all four channels, alpha included, and names the part and the channel that differ.
void ExpectColor(engine::Color actual, engine::Color expected, const char* what) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-4f) << what << " [" << i << "]";
}

TEST_F(GroupLook, TheEntryBringsInTheBoxAndTheUnboltedCentreMark) {
    Open(LookLevel());
    // Gives the entry's scaling and fading time to reach their end values.
    Step(60);
    EXPECT_NEAR(DiscAt(0).bullsEye->GetTransform().LocalScale().x, 1.0f, 1e-4f);
    // The bolted disc's mark has to stay at scale zero, where the free disc's has grown to full
    // size.
    EXPECT_NEAR(DiscAt(1).bullsEye->GetTransform().LocalScale().x, 0.0f, 1e-6f);
    // The entry scales the slider's first child, so the scale is read there and not on the group's
    // own transform.
    engine::Transform& box = *Box().GetTransform().GetChild(0);
    EXPECT_NEAR(box.LocalScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(Box().sr_box->color.w, 1.0f, 1e-4f);
    EXPECT_NEAR(Box().sr_thickness->color.w, 1.0f, 1e-4f);
}

TEST_F(GroupLook, EachThemePaintsTheGroupsAndTheBoltedPartsByTheirLock) {
    Open(LookLevel());
    Step(60);
    GameManager& gm = Gm();
    // Read once before any toggle, so the checks also require the level's colour to be the same in
    // both themes.
    const engine::Color level = gm.LevelColor();
    auto expectTheme = [&](bool dark, bool unlocked) {
        SCOPED_TRACE(testing::Message() << (dark ? "dark" : "light") << (unlocked ? " open" : ""));
        ExpectColor(DiscAt(0).sr_outer->color, dark ? level : gm.brightPurple, "outer ring");
        ExpectColor(DiscAt(0).sr_inner->color, dark ? gm.darkPurple : level, "inner");
        ExpectColor(DiscAt(0).sr_center->color, dark ? level : gm.brightPurple, "centre");
        // The box and its thickness are both derived from this one colour, with adjustments of
        // opposite sign.
        const engine::Color base = dark ? gm.darkPurple : level;
        ExpectColor(Box().sr_box->color,
                    SlidingSplineGroup::AdjustColor(base, dark ? -0.05f : -0.075f, 0.075f), "box");
        ExpectColor(Box().sr_thickness->color,
                    SlidingSplineGroup::AdjustColor(base, 0.075f, -0.075f), "thickness");
        // One colour is shared by the bolted track's cap, the slot's rim and its centre. Locked,
        // it is whitePurple in the dark theme and darkPurple in the light one; unlocked, it is the
        // level's colour in the dark and brightPurple in the light.
        const engine::Color lock = dark ? (unlocked ? level : gm.whitePurple)
                                        : (unlocked ? gm.brightPurple : gm.darkPurple);
        ExpectColor(BoltedCap(), lock, "bolted cap");
        ExpectColor(Slot().outer->color, lock, "slot rim");
        ExpectColor(Slot().octogonCenter->GetComponent<engine::SpriteRenderer>()->color, lock,
                    "slot centre");
    };
    // The game starts in the light theme, so the first toggle leads to the dark one and each later
    // toggle alternates.
    ToggleTheme();
    expectTheme(true, false);
    ToggleTheme();
    expectTheme(false, false);
    // The bolt slides west from (6, 0) along its track to the slot at (4, 0), which unlocks disc
    // 1.
    Do({{"cmd", "swipe"}, {"piece", 1}, {"dir", "W"}});
    // Without the unlock the remaining colour checks would be testing the wrong case, so the test
    // ends here.
    ASSERT_TRUE(Group(1)["unlocked"].get<bool>());
    ToggleTheme();
    expectTheme(true, true);
    ToggleTheme();
    expectTheme(false, true);
}

}  // namespace
}  // namespace group_look_test
