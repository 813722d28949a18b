// The game screen's two themes, switched the way a player switches them (the menu button, then
// the dark-mode button): what every kind of track and piece is painted with, and the goal's
// colours across a toggle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/Driver.h"
#include "engine/core/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/text/Text.h"
#include "engine/ui/Graphic.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "scenarios/DriverScenario.h"
#include "track/BeadLinkSpline.h"
#include "track/CustomSplineExtrude.h"
#include "track/Goal.h"
#include "track/SplineObject.h"

namespace theme_test {
namespace {

using engine::Color;
using nlohmann::json;

// A board with a waypoint track, a drawn-only track, a normal piece, a slot with its mini and a
// linked pair of beads, beside the ring and the goal.
json EveryKindLevel() {
    // A null function leaves the splineFunction key out of the JSON altogether, rather than
    // writing an empty one; of the four tracks below, the last alone names a function.
    auto track = [](std::vector<int> from, std::vector<int> to, const char* function) {
        json t = {{"knots", {{{"position", from}}, {{"position", to}}}}};
        if (function != nullptr) t["splineFunction"] = function;
        return t;
    };
    auto piece = [](std::vector<float> loc, const char* type, const char* shape, bool locked) {
        return json{{"loc", loc},
                    {"size", {1, 1}},
                    {"pieceType", type},
                    {"pieceShape", shape},
                    {"isLocked", locked}};
    };
    // The ring at (0, 0) and the goal at (5, 0) share the track along y = 0. The slot, the normal
    // piece and the mini stand at y = 2, 4 and 5 on the track up x = 2, and the beads at y = 1 and
    // 2 on the one up x = 4, next to each other and with only the lower one locked. The test
    // counts on four tracks and five pieces, so a change here must change its asserts too.
    return {{"levelName", "Every kind"},
            {"ringLoc", {0, 0, 0}},
            {"goalLoc", {5, 0, -1}},
            {"splineInfoList",
             {track({0, 0, 0}, {5, 0, 0}, nullptr), track({2, 0, 0}, {2, 5, 0}, nullptr),
              track({4, 0, 0}, {4, 3, 0}, nullptr), track({0, -2, 0}, {5, -2, 0}, "drawable")}},
            {"piecesList",
             {piece({2, 2, -0.08f}, "slot", "pentagon", false),
              piece({2, 5, -0.08f}, "mini", "pentagon", false),
              piece({4, 1, -0.08f}, "bead", "circle", true),
              piece({4, 2, -0.08f}, "bead", "circle", false),
              piece({2, 4, -0.08f}, "normal", "square", false)}}};
}

class ThemeScenario : public DriverScenario {
  protected:
    void OpenMenu() { Do({{"cmd", "press"}, {"button", "menu"}}); }
    // The theme button waits in the menu bar, which a level change shuts.
    void ToggleTheme() {
        // The button is looked for among the controls within reach first, so toggles can follow
        // one another without pressing menu again while the bar is open.
        if (!Do({{"cmd", "state"}})["controls"].contains("dark")) OpenMenu();
        Do({{"cmd", "press"}, {"button", "dark"}});
    }
    GameManager& Gm() { return *driver.GetRuntime()->FindObjectOfType<GameManager>(); }
    LevelDesigner& Ld() { return *driver.GetRuntime()->FindObjectOfType<LevelDesigner>(); }
    // Looked up afresh on each call, because a level change puts another goal in place; a
    // reference kept across one would be to the old goal.
    Goal& TheGoal() { return *Ld()._currentGoal->GetComponent<Goal>(); }
};

// Expected fills this by position, so the order of the fields must match both of its lists.
struct Theme {
    Color a, c, d, slotShape, background, label, outerLink, overlay;
    std::string icon;
};

// The colours every repaint must give, by the theme now on.
Theme Expected(GameManager& gm) {
    // The answer depends on the theme at the moment of the call, so ask after the toggle. The
    // level's own colour moves between roles: in the dark it goes to d alone, in the light to the
    // slot's shape, the background and the overlay.
    Color level = gm.LevelColor();
    if (gm.darkMode) {
        return {gm.whitePurple, gm.darkestPurple, level,         gm.darkPurple, gm.darkPurple,
                gm.whitePurple, gm.darkestPurple, gm.darkPurple, gm.sun->Name()};
    }
    return {gm.darkPurple, gm.darkPurple, gm.brightPurple, level,          level,
            gm.darkPurple, gm.darkPurple, level,           gm.moon->Name()};
}

TEST_F(ThemeScenario, EveryKindOfTrackAndPiece_TakesItsThemeColoursAndTwoTogglesRestoreThem) {
    Do({{"cmd", "level"}, {"level", EveryKindLevel()}});
    GameManager& gm = Gm();
    LevelDesigner& ld = Ld();
    ASSERT_FALSE(gm.darkMode);
    // The loops below would pass without checking anything if these lists were empty, so their
    // sizes are settled first.
    ASSERT_EQ(ld._currentPieces.size(), 5u);
    ASSERT_EQ(ld._drawableSplines.size(), 4u);
    ASSERT_FALSE(ld.beadLinksList.empty());
    // Copied before the first toggle, since Expected holds no light colours for the goal; the
    // light rounds compare with these.
    const Color goalOuter = TheGoal().outer->color, goalShadow = TheGoal().shadow->color,
                goalThickness = TheGoal().thickness->color;
    OpenMenu();
    // Level building gives the pieces their templates' light look; from the first repaint on,
    // the theme's colours hold.
    for (bool dark : {true, false, true, false}) {
        // Starting from light, the four rounds go dark, light, dark, light, so the return to light
        // is checked twice.
        ToggleTheme();
        ASSERT_EQ(gm.darkMode, dark);
        const Theme want = Expected(gm);
        const std::string theme = dark ? "dark" : "light";
        for (const engine::Ref<SplineObject>& track : ld._drawableSplines) {
            auto* tube = track->_customSplineExtrude->GetComponent<engine::MeshRenderer>();
            EXPECT_EQ(tube->material->color, want.a) << theme;
            // One cap for each end of a track.
            ASSERT_EQ(track->agletsList.size(), 2u);
            for (const auto& cap : track->agletsList) EXPECT_EQ(cap->color, want.a) << theme;
        }
        EXPECT_EQ(gm.mMoveableSpline->color, want.d) << theme;
        for (const engine::Ref<Piece>& piece : ld._currentPieces) {
            std::string what = theme + " piece " + piece->GetObject().name;
            EXPECT_EQ(piece->outer->color, want.c) << what;
            EXPECT_EQ(piece->thickness->color, want.c) << what;
            EXPECT_EQ(piece->shadow->color, engine::WithAlpha(want.c, 0.25f)) << what;
            // The slot's shape has a colour apart from its outline: in the light the outline is
            // darkPurple while the shape takes the level's colour.
            if (piece->pieceType == PieceType::slot) {
                EXPECT_EQ(piece->shape->color, want.slotShape) << what;
            }
            for (const auto& circle : piece->circlesList) EXPECT_EQ(circle->color, want.c) << what;
        }
        // The ring is not among the five pieces counted above, so it needs its own checks; its
        // Piece sits on the first child of the ring's object.
        auto* ring = ld._currentRing->GetTransform().GetChild(0)->GetObject().GetComponent<Piece>();
        EXPECT_EQ(ring->outer->color, want.c) << theme;
        // The same in both themes, unlike the other pieces, whose thickness follows their outline
        // and is darkPurple in the light.
        EXPECT_EQ(ring->thickness->color, gm.darkestPurple) << theme;
        EXPECT_EQ(ring->shadow->color, engine::WithAlpha(want.c, 0.25f)) << theme;
        // Dark paints the goal; light gives it the look it was made with.
        EXPECT_EQ(TheGoal().outer->color, dark ? want.c : goalOuter) << theme;
        EXPECT_EQ(TheGoal().thickness->color, dark ? want.c : goalThickness) << theme;
        EXPECT_EQ(TheGoal().shadow->color, dark ? engine::WithAlpha(want.c, 0.25f) : goalShadow)
            << theme;
        for (const engine::Ref<BeadLinkSpline>& link : ld.beadLinksList) {
            // Inner links are not held to the outer links' colour.
            if (link->isInner) continue;
            EXPECT_EQ(link->meshRenderer->material->color, want.outerLink) << theme;
        }
        EXPECT_EQ(ld._bg->color, want.background) << theme;
        EXPECT_EQ(gm.levelNumText->color, want.label) << theme;
        for (const auto& icon : gm.menuSprites) EXPECT_EQ(icon->color, want.a) << theme;
        EXPECT_EQ(gm.darkModeButton->sprite, want.icon) << theme;
        EXPECT_EQ(gm.fade->color, want.overlay) << theme;
        EXPECT_EQ(gm.levelFade->color, want.overlay) << theme;
        // The thank-you text must stay fully transparent through a repaint, or a toggle would
        // reveal it in the middle of a level.
        EXPECT_EQ(gm.thankYou->color.w, 0.0f) << theme;
    }
}

TEST_F(ThemeScenario, GoalMadeInTheDark_TakesItsOwnLightColoursOnAToggleToLight) {
    Do({{"cmd", "open"}, {"world", 0}, {"level", 0}});
    // Taken from level 0's goal but compared at the end with level 1's, which works as long as a
    // goal's light colours do not depend on its level.
    const Color lightOuter = TheGoal().outer->color, lightShadow = TheGoal().shadow->color,
                lightThickness = TheGoal().thickness->color;
    OpenMenu();
    ToggleTheme();
    // The next level's goal is made in the dark theme.
    Do({{"cmd", "press"}, {"button", "next"}});
    Do({{"cmd", "settle"}});
    // Makes sure the goal looked at from here on is the one built after the toggle.
    ASSERT_EQ(Do({{"cmd", "state"}})["level"], 1);
    GameManager& gm = Gm();
    ASSERT_TRUE(gm.darkMode);
    EXPECT_EQ(TheGoal().outer->color, gm.darkestPurple);
    EXPECT_EQ(TheGoal().shadow->color, engine::WithAlpha(gm.darkestPurple, 0.25f));
    // This goal has only ever been dark, so giving it back the colours it was first painted with
    // would fail the checks below.
    ToggleTheme();
    ASSERT_FALSE(gm.darkMode);
    EXPECT_EQ(TheGoal().outer->color, lightOuter);
    EXPECT_EQ(TheGoal().thickness->color, lightThickness);
    EXPECT_EQ(TheGoal().shadow->color, lightShadow);
}

}  // namespace
}  // namespace theme_test
