// The level colour order and the bolt colours of the theme repaint, on a bare game scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "engine/store/DataFolder.h"
#include "engine/store/Preferences.h"
#include "engine/ui/Graphic.h"
#include "game/GameSceneFixture.h"
#include "pieces/SplineGroup.h"

namespace game_manager_theme_test {
namespace {

class ThemeTest : public ::testing::Test, public GameSceneFixture {
  protected:
    // The old folder is kept first, since TearDown must put it back: otherwise the next SetUp
    // would nest another theme-test inside this one. Clearing the folder keeps files left by an
    // earlier test out of this one.
    void SetUp() override {
        previousFolder_ = engine::DataFolder();
        engine::SetDataFolder(previousFolder_ / "theme-test");
        std::filesystem::remove_all(previousFolder_ / "theme-test");
    }
    void TearDown() override { engine::SetDataFolder(previousFolder_); }

    // A bare scene whose level palette has n colours, in the light theme unless told.
    void BuildWithPalette(int n, bool dark = false) {
        colorSets.clear();
        ColorSet set;
        // The first channel steps by 0.1, so each entry is a different colour.
        for (int i = 0; i < n; ++i) set.colorList.emplace_back(0.1f * i, 0.5f, 0.5f, 1.0f);
        colorSets.push_back(set);
        SetWorlds({1});
        Build();
        gm->darkMode = dark;
    }
    // The level colour each of `count` further draws picks.
    std::vector<int> Draws(int count) {
        std::vector<int> picks;
        for (int i = 0; i < count; ++i) {
            gm->ChangeColorSet();
            picks.push_back(gm->levelColorsInts.front());
        }
        return picks;
    }

  private:
    std::filesystem::path previousFolder_;
};

// Light mode bars the last entry and the colour drawn before, so of three only one is left each
// time and the shuffle's outcome is fixed. The row starts with 1 because entry 0 counts as the one
// before the first draw.
TEST_F(ThemeTest, ThreeColoursInTheLight_AlternateTheFirstTwoAndNeverPickTheLast) {
    BuildWithPalette(3);
    EXPECT_EQ(Draws(6), (std::vector<int>{1, 0, 1, 0, 1, 0}));
    // Whichever entry leads, the list must still hold each index once.
    std::vector<int> order = gm->levelColorsInts;
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(ThemeTest, FiveColoursInTheLight_NeverRepeatTheLastLevelsColourNorPickTheLastEntry) {
    BuildWithPalette(5);
    int afterThree = 0;
    int previous = -1;
    for (int pick : Draws(400)) {
        EXPECT_NE(pick, 4);
        EXPECT_NE(pick, previous);
        if (previous == 3) {
            // After a 3, both 3 and 4 are barred, which leaves 0 to 2.
            EXPECT_LE(pick, 2);
            ++afterThree;
        }
        previous = pick;
    }
    // Shows that the branch above really ran: with four equally likely entries, about 100 of the
    // 400 draws would be a 3.
    EXPECT_GT(afterThree, 10);
}

TEST_F(ThemeTest, DarkTheme_NeverPicksTheSecondEntryAndMayRepeat) {
    BuildWithPalette(8, true);
    int repeats = 0;
    std::vector<int> picks = Draws(400);
    for (size_t i = 0; i < picks.size(); ++i) {
        EXPECT_NE(picks[i], 1);
        if (i > 0 && picks[i] == picks[i - 1]) ++repeats;
    }
    // Seven of the eight entries are allowed, so if they are equally likely about 57 of the 399
    // neighbouring pairs repeat.
    EXPECT_GT(repeats, 0);
}

// Regression: a palette with no acceptable first entry shuffled for ever.
TEST_F(ThemeTest, PaletteWithNoAcceptableColour_EndsTheShuffleAndSaysSo) {
    // With one colour, entry 0 is also the last entry, so it is barred twice over.
    struct Case {
        int colours;
        bool dark;
    } cases[] = {{2, false}, {1, false}};
    for (const Case& c : cases) {
        BuildWithPalette(c.colours, c.dark);
        // Capturing starts after the build, so the one error counted comes from the ChangeColorSet
        // below.
        engine::LogCapture log;
        // Light: two colours with nothing drawn yet leave only entry 0, which was the last.
        gm->ChangeColorSet();
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1) << c.colours << (c.dark ? " dark" : "");
        std::vector<int> order = gm->levelColorsInts;
        std::sort(order.begin(), order.end());
        std::vector<int> all(static_cast<size_t>(c.colours));
        for (int i = 0; i < c.colours; ++i) all[static_cast<size_t>(i)] = i;
        EXPECT_EQ(order, all);
    }
}

TEST_F(ThemeTest, OctagonSlot_ShowsItsGroupsLockInBothThemes) {
    SetWorlds({1});
    worlds[0].levels[0].piecesList = {
        PieceAt({1, 0, 0}, PieceShape::octogon, {1, 1}, PieceType::slot)};
    Build();
    ld->_piece = PieceTemplates::Piece();
    // The four purples differ from one another, so a mix-up between them shows.
    gm->darkPurple = {0.2f, 0.1f, 0.3f, 1.0f};
    gm->whitePurple = {0.9f, 0.9f, 1.0f, 1.0f};
    gm->darkestPurple = {0.1f, 0.05f, 0.2f, 1.0f};
    gm->brightPurple = {0.6f, 0.4f, 0.9f, 1.0f};
    RunFor(3.0f);
    ASSERT_EQ(ld->_currentPieces.size(), 1u);
    Piece& bolt = *ld->_currentPieces.front();
    auto& group = rt.CreateObject("Bolted Group").AddComponent<SplineGroup>();
    group.splineGroupType = SplineGroupType::bolted;
    bolt.currentSplineGroup = &group;
    auto* centre = bolt.octogonCenter->GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(centre, nullptr);
    const engine::Color level = gm->LevelColor();
    // The rim depends on both lock and theme, the inner part on the theme alone.
    struct Case {
        bool unlocked;
        bool dark;
        engine::Color rim, inner;
    } cases[] = {
        {false, true, gm->whitePurple, gm->darkPurple},
        {true, true, level, gm->darkPurple},
        {false, false, gm->darkPurple, level},
        {true, false, gm->brightPurple, level},
    };
    for (const Case& c : cases) {
        // Set before the press, so the repaint it causes sees the new lock state.
        group.isUnlocked = c.unlocked;
        // The dark-mode button flips the theme each press; press until it is the wanted one.
        do {
            // At least one press happens even when the theme already fits, since the press is what
            // repaints. The second case, dark after dark, takes two.
            gm->DarkModeButton();
        } while (gm->darkMode != c.dark);
        std::string what =
            std::string(c.dark ? "dark" : "light") + (c.unlocked ? " open" : " shut");
        EXPECT_EQ(bolt.outer->color, c.rim) << what;
        EXPECT_EQ(centre->color, c.rim) << what;
        EXPECT_EQ(bolt.inner->color, c.inner) << what;
        EXPECT_EQ(bolt.thickness->color, c.dark ? gm->darkestPurple : gm->darkPurple) << what;
    }
}

}  // namespace
}  // namespace game_manager_theme_test
