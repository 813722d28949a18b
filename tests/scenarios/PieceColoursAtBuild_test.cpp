// The colours a level's pieces are built in, as the player sees them from the first frame: they
// must already be the current theme's, so that a repaint of that theme (two presses of the
// dark-mode button) changes nothing on the board.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "scenarios/GroupScenario.h"
#include "track/BeadLinkSpline.h"
#include "track/Goal.h"

namespace piece_colours_at_build_test {
namespace {

using namespace group_scenario;

using Look = std::vector<std::pair<std::string, engine::Color>>;

void Add(Look& look, const std::string& what, const engine::SpriteRenderer* sr) {
    if (sr != nullptr && sr->GetObject().ActiveInHierarchy()) look.emplace_back(what, sr->color);
}

void AddBody(Look& look, const std::string& name, const Piece& p) {
    Add(look, name + " rim", p.outer.Get());
    Add(look, name + " edge", p.thickness.Get());
    Add(look, name + " shadow", p.shadow.Get());
    Add(look, name + " fill", p.inner.Get());
    Add(look, name + " mark", p.shape.Get());
    if (const engine::Object* centre = p.octogonCenter.Get()) {
        Add(look, name + " centre", centre->GetComponent<engine::SpriteRenderer>());
    }
    for (size_t k = 0; k < p.circlesList.size(); ++k) {
        Add(look, name + " circle " + std::to_string(k), p.circlesList[k].Get());
    }
}

class PieceColoursAtBuild : public GroupScenario {
  protected:
    LevelDesigner& Ld() { return *driver.GetRuntime()->FindObjectOfType<LevelDesigner>(); }
    GameManager& Gm() { return *driver.GetRuntime()->FindObjectOfType<GameManager>(); }
    // The theme button waits in the drop-down menu.
    void ToggleTheme() {
        if (driver.Execute({{"cmd", "press"}, {"button", "darkmode"}})["ok"]) return;
        Do({{"cmd", "press"}, {"button", "menu"}});
        Do({{"cmd", "step"}, {"frames", 30}});
        Do({{"cmd", "press"}, {"button", "darkmode"}});
    }

    // Every colour the board's pieces, ring, goal and bead links are drawn in now.
    Look BoardLook() {
        Look look;
        LevelDesigner& ld = Ld();
        for (size_t i = 0; i < ld._currentPieces.size(); ++i) {
            if (const Piece* p = ld._currentPieces[i].Get()) {
                AddBody(look, "piece " + std::to_string(i), *p);
            }
        }
        const engine::Object* ringPivot = ld._currentRing.Get();
        if (ringPivot != nullptr && ringPivot->GetTransform().ChildCount() > 0) {
            const auto* ring =
                ringPivot->GetTransform().GetChild(0)->GetObject().GetComponent<Piece>();
            if (ring != nullptr) AddBody(look, "ring", *ring);
        }
        if (const Goal* goal = ld._currentGoal ? ld._currentGoal->GetComponent<Goal>() : nullptr) {
            Add(look, "goal outer", goal->outer.Get());
            Add(look, "goal thickness", goal->thickness.Get());
            Add(look, "goal shadow", goal->shadow.Get());
        }
        for (size_t k = 0; k < ld.beadLinksList.size(); ++k) {
            const BeadLinkSpline* link = ld.beadLinksList[k].Get();
            if (link == nullptr || !link->meshRenderer || !link->meshRenderer->material) continue;
            look.emplace_back(
                std::string(link->isInner ? "inner" : "outer") + " link " + std::to_string(k),
                link->meshRenderer->material->color);
        }
        return look;
    }
};

void ExpectSameLook(const Look& built, const Look& repainted, const std::string& theme) {
    ASSERT_EQ(built.size(), repainted.size()) << theme;
    for (size_t k = 0; k < built.size(); ++k) {
        ASSERT_EQ(built[k].first, repainted[k].first) << theme;
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(built[k].second[c], repainted[k].second[c], 1e-4f)
                << theme << ": " << built[k].first << " channel " << c
                << " changed when its theme was painted again";
        }
    }
}

// Regression: in the light theme the pieces were built in their template's rim colours, which
// were not the theme's, so the first light repaint visibly changed every rim and outer link.
TEST_F(PieceColoursAtBuild, ALevelIsBuiltInItsThemesColoursInTheLightAndInTheDark) {
    Open(EveryLookLevel());
    ASSERT_FALSE(Gm().darkMode);
    ASSERT_EQ(Ld()._currentPieces.size(), 8u);
    ASSERT_EQ(Ld().beadLinksList.size(), 2u);
    const Look light = BoardLook();
    ToggleTheme();
    ASSERT_TRUE(Gm().darkMode);
    ToggleTheme();
    ASSERT_FALSE(Gm().darkMode);
    ExpectSameLook(light, BoardLook(), "light");

    // The same level built afresh in the dark theme.
    ToggleTheme();
    ASSERT_TRUE(Gm().darkMode);
    Do({{"cmd", "press"}, {"button", "reset"}});
    Do({{"cmd", "settle"}});
    ASSERT_EQ(Ld()._currentPieces.size(), 8u);
    const Look dark = BoardLook();
    ToggleTheme();
    ToggleTheme();
    ASSERT_TRUE(Gm().darkMode);
    ExpectSameLook(dark, BoardLook(), "dark");
}

}  // namespace
}  // namespace piece_colours_at_build_test
