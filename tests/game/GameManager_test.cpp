/*
 * Runs a game manager in a small scene and checks level stepping, resets, stored positions,
 * progress, settings, theme colours, camera size and board building. Most tests store a start
 * position, build the scene and then run frames for a given time, since a level begin is a routine
 * spread over seconds. What happened is read from the manager `gm`, the loader `ld` and two static
 * stores, Preferences and SaveStore. The board tests instead call the loader and the manager
 * directly, without running frames in between.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "FreshStores.h"
#include "KeepScreen.h"
#include "engine/log/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/store/DataFolder.h"
#include "engine/store/Preferences.h"
#include "engine/store/SaveStore.h"
#include "engine/tween/Tween.h"
#include "game/GameSceneFixture.h"
#include "shared/SaveKeys.h"
#include "track/BeadLinkSpline.h"
#include "track/CustomSplineExtrude.h"
#include "track/Goal.h"
#include "track/SplineObject.h"

namespace game_manager_test {
namespace {

class GameManagerTest : public ::testing::Test, public GameSceneFixture {
  protected:
    // Opens the scene at this stored position and lets the first level begin finish.
    void Open(int world, int level, const std::vector<int>& counts = {6, 6, 4}) {
        // The position must be stored before Build, since the manager takes its first level from
        // these keys.
        engine::Preferences::SetInt("Current World", world);
        engine::Preferences::SetInt("Current Level", level);
        SetWorlds(counts);
        bonus.levels = {OneTrackLevel("bonus")};
        Build();
        RunFor(3.0f);
    }
    // Counts level begins by the level builds they make.
    int Builds() const { return builds; }
    void WatchBuilds() {
        ld->_levelText = &rt.CreateObject("name").AddComponent<engine::Text>();
        for (World& w : worlds) {
            for (Level& l : w.levels) l.levelName = "";
        }
    }
    int builds = 0;
};

TEST_F(GameManagerTest, Stepping_WalksTheWorldsAndShowsWorldTimesSixPlusLevel) {
    // The number shown is world * 6 + level + 1: world 2 level 0 gives 13, world 1 level 5 gives
    // 12. Stepping on from the last level wraps to the first, but stepping back from the first
    // stays there.
    struct Case {
        int world, level, dir;
        int toWorld, toLevel;
        const char* shown;
    } cases[] = {{1, 5, +1, 2, 0, "13"},
                 {2, 3, +1, 0, 0, "1"},
                 {0, 0, -1, 0, 0, "1"},
                 {2, 0, -1, 1, 5, "12"}};
    Open(0, 0);
    for (const Case& c : cases) {
        gm->currentWorldInt = c.world;
        gm->currentLevelInt = c.level;
        gm->IncrementLevel(c.dir, 0.2f, true);
        EXPECT_EQ(gm->currentWorldInt, c.toWorld) << c.world << "/" << c.level;
        EXPECT_EQ(gm->currentLevelInt, c.toLevel) << c.world << "/" << c.level;
        EXPECT_EQ(gameNum->text, c.shown);
    }
    // The worlds hold 6, 6 and 4 levels. The linear index counts from 0, so the last level is 6 +
    // 6 + 3 = 15.
    EXPECT_EQ(gm->CalculateLevelTotal(), 16);
    gm->currentWorldInt = 2;
    gm->currentLevelInt = 3;
    EXPECT_EQ(gm->CalculateLinearIndex(), 15);
}

TEST_F(GameManagerTest, TwoStepsWithinASecond_LoadOnceASecondAfterTheSecond) {
    Open(0, 0);
    gm->IncrementLevelForward();
    RunFor(0.5f);
    gm->IncrementLevelForward();
    EXPECT_EQ(gm->currentLevelInt, 2);
    // This brings the clock to 1.45 seconds. A wait that the second step had not restarted would
    // have loaded at 1.0; the restarted one loads at 1.5, between these checks and the next.
    RunFor(0.95f);
    EXPECT_FALSE(gm->LevelBeginRoutine().IsRunning());
    EXPECT_EQ(engine::Preferences::GetInt("Current Level", -1), 0);
    RunFor(0.1f);
    EXPECT_TRUE(gm->LevelBeginRoutine().IsRunning());
    EXPECT_EQ(engine::Preferences::GetInt("Current Level", -1), 2);
    EXPECT_EQ(engine::SaveStore::LoadInt("CurrentLevel", -1), 2);
}

TEST_F(GameManagerTest, Reset_ReloadsAtOnceAndIgnoresResetsForTwoSeconds) {
    Open(0, 3);
    gm->Reset();
    // A begin that is started anew gets another handle, so an equal handle below means that
    // nothing was reloaded.
    engine::RoutineHandle first = gm->LevelBeginRoutine();
    EXPECT_TRUE(first.IsRunning());
    RunFor(1.0f);
    gm->Reset();
    EXPECT_EQ(gm->LevelBeginRoutine(), first);
    RunFor(1.1f);
    // The lock-out ended without loading anything.
    EXPECT_EQ(gm->LevelBeginRoutine(), first);
    EXPECT_FALSE(gm->LevelChangePending());
    RunFor(1.0f);
    EXPECT_EQ(gm->currentBoardState, BoardState::play);
}

TEST_F(GameManagerTest, ResetDuringAStep_LoadsTheSteppedToLevelOnce) {
    Open(0, 0);
    gm->IncrementLevelForward();
    RunFor(0.5f);
    gm->Reset();
    // The Reset stores the stepped-to level at once, half a second before the step's own load was
    // due.
    EXPECT_EQ(engine::Preferences::GetInt("Current Level", -1), 1);
    engine::RoutineHandle begin = gm->LevelBeginRoutine();
    // Runs past that due time and past the two-second lock-out, so a load left pending by either
    // would change the handle.
    RunFor(2.5f);
    EXPECT_EQ(gm->LevelBeginRoutine(), begin);
}

TEST_F(GameManagerTest, ResetDuringALevelBegin_ReplacesItAndEndsWhatItStarted) {
    Open(0, 0);
    gm->Reset();
    RunFor(1.3f);  // built and drawing on
    ASSERT_EQ(gm->currentBoardState, BoardState::pause);
    engine::RoutineHandle begun = gm->LevelBeginRoutine();
    RunFor(1.0f);  // past the lock-out
    gm->Reset();
    // Regression: the first begin went on beside the new one and set play over its build.
    EXPECT_FALSE(begun.IsRunning());
    // This is 3.35 seconds after the first Reset. That begin would have set play by now had it
    // gone on, so the pause below belongs to the second, 1.05 seconds old.
    RunFor(1.05f);
    EXPECT_EQ(ld->_currentSplineObjects.size(), 1u);
    EXPECT_EQ(ld->_splinesGroup->GetTransform().ChildCount(), 1);
    EXPECT_EQ(gm->currentBoardState, BoardState::pause);
    RunFor(2.0f);
    EXPECT_EQ(gm->currentBoardState, BoardState::play);
    // The tweens of the cleared level's objects ended with them.
    EXPECT_EQ(rt.Service<engine::TweenService>().ActiveCount(), 0u);
}

TEST_F(GameManagerTest, BonusWorld_PlaysItsFirstLevelWithTheStepButtonsOff) {
    // World 99 stands for the bonus world, which has a single level here, so index 4 is out of its
    // range.
    Open(99, 4);
    EXPECT_EQ(gm->currentLevel.get(), &bonus.levels[0]);
    // Any level index of the bonus world is taken as its level 0.
    EXPECT_EQ(gm->currentLevelInt, 0);
    // This key holds world * 100 + level, here 99 * 100 + 0.
    EXPECT_EQ(engine::SaveStore::LoadInt("CurrentLevel", -1), 9900);
    EXPECT_FALSE(next->interactable);
    EXPECT_FALSE(previous->interactable);
    EXPECT_EQ(gm->currentBoardState, BoardState::play);
    // The step buttons' components come back at the end of the begin; interactable does not.
    EXPECT_TRUE(next->Enabled());
}

TEST_F(GameManagerTest, StepButtons_AreOffWhileALevelBegins) {
    Open(0, 0);
    gm->Reset();
    EXPECT_FALSE(next->Enabled());
    EXPECT_FALSE(previous->Enabled());
    RunFor(3.0f);
    EXPECT_TRUE(next->Enabled());
    EXPECT_TRUE(next->interactable);
}

TEST_F(GameManagerTest, StoredPositionWithoutALevel_FallsBackToTheFirstLevel) {
    // Each case points at no level: a world past the two, a level past the six, a negative world,
    // and the bonus world without levels.
    struct Case {
        int world, level;
        bool emptyBonus;
    } cases[] = {{7, 0, false}, {1, 9, false}, {-1, 0, false}, {99, 0, true}};
    for (const Case& c : cases) {
        engine::LogCapture log;
        GameSceneFixture scene;
        engine::Preferences::SetInt("Current World", c.world);
        engine::Preferences::SetInt("Current Level", c.level);
        scene.SetWorlds({6, 6});
        if (!c.emptyBonus) scene.bonus.levels = {OneTrackLevel()};
        scene.Build();
        // Short enough that the begin is still running at the last check, though the corrected
        // position must be stored already.
        scene.RunFor(0.1f);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "No level at world")) << c.world;
        EXPECT_EQ(scene.gm->currentWorldInt, 0);
        EXPECT_EQ(scene.gm->currentLevelInt, 0);
        EXPECT_EQ(engine::Preferences::GetInt("Current World", -1), 0);
        EXPECT_EQ(engine::Preferences::GetInt("Current Level", -1), 0);
        EXPECT_EQ(engine::SaveStore::LoadInt("CurrentLevel", -1), 0);
        EXPECT_TRUE(scene.gm->LevelBeginRoutine().IsRunning());
    }
}

TEST_F(GameManagerTest, SaveProgress_RaisesTheHighestOnlyWhenNotBelow) {
    Open(0, 0, {5, 6});
    // Progress numbers a level world * 6 + level whatever the worlds' sizes, and stores one more
    // as the current level: world 1 level 0 gives 6 and 7. A stored 10 stays, a stored 4 rises to
    // 6, and the bonus world gives 99 * 6 = 594.
    struct Case {
        int stored;  // -2: key missing
        int world, level;
        int highest, current;
    } cases[] = {{-1, 0, 0, 0, 1},
                 {10, 1, 0, 10, 7},
                 {4, 1, 0, 6, 7},
                 {6, 1, 0, 6, 7},
                 {-2, 0, 2, 2, 3},
                 {3, 99, 0, 594, 595},
                 // Beyond anything the game writes, the stored value reads as the most it
                 // writes, the bonus world's 594, which the bonus win then stores.
                 {600, 99, 0, 594, 595}};
    for (const Case& c : cases) {
        std::optional<FreshStores> fresh;
        if (c.stored == -2) {
            // A store without the key reads it as nothing passed yet.
            fresh.emplace("no-highest");
            EXPECT_EQ(SaveKeys::HighestLevelPassed(), -1);
        } else {
            engine::SaveStore::Save("HighestLevelPassed", c.stored);
        }
        gm->currentWorldInt = c.world;
        gm->currentLevelInt = c.level;
        gm->SaveProgress();
        EXPECT_EQ(engine::SaveStore::LoadInt("HighestLevelPassed", -9), c.highest) << c.stored;
        EXPECT_EQ(engine::SaveStore::LoadInt("Current Level", -9), c.current) << c.stored;
    }
    gm->currentWorldInt = 1;
    gm->currentLevelInt = 0;
    // The linear index uses the real sizes, so the place that progress numbers 6 is 5 here, after
    // a first world of five levels.
    EXPECT_EQ(gm->CalculateLinearIndex(), 5);
}

TEST(SaveKeys, MissingKeysReadAsAFirstStartLeftThem) {
    FreshStores stores("empty-store");
    // -1 means nothing passed; 0 would mean that the first level was.
    EXPECT_EQ(SaveKeys::HighestLevelPassed(), -1);
    EXPECT_EQ(SaveKeys::CurrentLevel(), 0);
    EXPECT_FALSE(SaveKeys::ReviewAsked());
}

TEST_F(GameManagerTest, Settings_MissingKeysAreWrittenWithTheirDefaultsAndToggle) {
    FreshStores stores("settings");
    Open(0, 0);
    EXPECT_TRUE(gm->sound);
    EXPECT_TRUE(gm->music);
    EXPECT_FALSE(gm->darkMode);
    // The default given is the opposite of the value expected, so only a written key can pass.
    EXPECT_TRUE(engine::SaveStore::LoadBool("Sound", false));
    EXPECT_TRUE(engine::SaveStore::Exists("DarkMode"));
    gm->ToggleSound();
    gm->ToggleMusic();
    EXPECT_FALSE(engine::SaveStore::LoadBool("Sound", true));
    EXPECT_FALSE(engine::SaveStore::LoadBool("Music", true));
    gm->ToggleSound();
    EXPECT_TRUE(engine::SaveStore::LoadBool("Sound", false));
}

// A level whose two beads stand side by side on one straight: one chain, two links.
class BeadLevelTest : public GameManagerTest {
  protected:
    void OpenBeads() {
        SetWorlds({1});
        Level& level = worlds[0].levels[0];
        level.splineInfoList = {Straight({0, 0, 0}, {4, 0, 0})};
        level.piecesList = {PieceAt({1, 0, 0}, PieceShape::circle, {1, 1}, PieceType::bead),
                            PieceAt({2, 0, 0}, PieceShape::circle, {1, 1}, PieceType::bead)};
        engine::Preferences::SetInt("Current World", 0);
        engine::Preferences::SetInt("Current Level", 0);
        Build();
        ld->_piece = PieceTemplates::Piece();
        gm->darkPurple = {0.2f, 0.1f, 0.3f, 1.0f};
        gm->whitePurple = {0.9f, 0.9f, 1.0f, 1.0f};
        gm->darkestPurple = {0.1f, 0.05f, 0.2f, 1.0f};
        gm->brightPurple = {0.6f, 0.4f, 0.9f, 1.0f};
        RunFor(3.0f);
    }
    static engine::Color LinkColor(const engine::Ref<BeadLinkSpline>& link) {
        return link->meshRenderer->material->color;
    }
};

TEST_F(BeadLevelTest, LevelBegin_GrowsTheStartUpLinksToFullLength) {
    OpenBeads();
    ASSERT_EQ(gm->currentBoardState, BoardState::play);
    ASSERT_EQ(ld->beadLinksList.size(), 2u);
    for (const engine::Ref<BeadLinkSpline>& link : ld->beadLinksList) {
        ASSERT_TRUE(link);
        EXPECT_EQ(link->customSplineExtrude->Range(), glm::vec2(0.0f, 1.0f))
            << (link->isInner ? "inner" : "outer");
    }
}

TEST_F(BeadLevelTest, Theme_PaintsTheGoalDarkAndGivesBackItsOwnLightLookAndTheOuterLinks) {
    FreshStores stores("theme-goal-links");
    OpenBeads();
    ASSERT_FALSE(gm->darkMode);
    Goal* goal = ld->_currentGoal->GetComponent<Goal>();
    ASSERT_NE(goal, nullptr);
    // The goal's light colours are read before the first press, as the second case expects exactly
    // these back.
    const engine::Color goalOuter = goal->outer->color;
    const engine::Color goalThickness = goal->thickness->color;
    const engine::Color goalShadow = goal->shadow->color;
    ASSERT_NE(goalOuter, gm->darkestPurple);
    // Inner links must keep this colour in both themes; only the outer ones are repainted.
    engine::Color innerLink{-1.0f};
    for (const auto& link : ld->beadLinksList) {
        if (link->isInner) innerLink = LinkColor(link);
    }
    // The order matters: each pass presses the button once, so from light the first case must be
    // dark and the second light.
    struct Case {
        bool dark;
        engine::Color goalOuter, goalThickness, goalShadow, outerLink;
    } cases[] = {
        {true, gm->darkestPurple, gm->darkestPurple, engine::WithAlpha(gm->darkestPurple, 0.25f),
         gm->darkestPurple},
        // Regression: back in light mode the goal kept its dark colours until the next level.
        {false, goalOuter, goalThickness, goalShadow, gm->darkPurple},
    };
    for (const Case& c : cases) {
        gm->DarkModeButton();
        ASSERT_EQ(gm->darkMode, c.dark);
        EXPECT_EQ(goal->outer->color, c.goalOuter) << c.dark;
        EXPECT_EQ(goal->thickness->color, c.goalThickness) << c.dark;
        EXPECT_EQ(goal->shadow->color, c.goalShadow) << c.dark;
        for (const auto& link : ld->beadLinksList) {
            EXPECT_EQ(LinkColor(link), link->isInner ? innerLink : c.outerLink)
                << c.dark << (link->isInner ? " inner" : " outer");
        }
    }
}

struct CameraCase {
    float w, h, size;
};

TEST(CameraFit, WorkedValuesOnAnUprightPhone) {
    // The aspect is about 0.4615. For 6 by 4, h / 2 is 2 and w / (2 * aspect) is 6.5, and the size
    // of 8.4 lies above both; for 4 by 10 they are 5 and 4.333 against 6.7. 4 by 4 and 0 by 0
    // share the lower bound of 6.4.
    const CameraCase cases[] = {{6, 4, 8.4f}, {4, 10, 6.7f}, {7, 9, 9.583f},
                                {4, 4, 6.4f}, {0, 0, 6.4f},  {12, 0, 15.0f}};
    float aspect = 1080.0f / 2340.0f;
    for (const CameraCase& c : cases) {
        EXPECT_NEAR(GameManager::CameraSizeFor(c.w, c.h, aspect), c.size, 1e-3f)
            << c.w << " x " << c.h;
    }
}

class BoardRebuildTest : public ::testing::Test, public GameSceneFixture {
  protected:
    void SetUp() override {
        SetWorlds({1});
        Build();
        camObject = &rt.CreateObject("cam");
        camera = &camObject->AddComponent<engine::Camera>();
        gm->cam = camera;
    }
    void BuildLevel(const Level& level) {
        // The former level is cleared first, so that indices into _currentSplineObjects count from
        // the new level's tracks. The loader gets a copy of its own and does not depend on the
        // caller's Level.
        ld->ClearEditor();
        ld->currentLevel = std::make_shared<const Level>(level);
        ld->LoadLevel();
    }
    engine::Object* camObject = nullptr;
    engine::Camera* camera = nullptr;
};

TEST_F(BoardRebuildTest, Rebuild_LinksWithinTracksThenFindsJunctions) {
    Level level;
    // The second track starts in the middle of the first. The third starts and ends at one point,
    // which gives length 0 and a single waypoint.
    level.splineInfoList = {Straight({0, 0, 0}, {2, 0, 0}), Straight({1, 0, 0}, {1, 2, 0}),
                            Straight({5, 5, 0}, {5, 5, 0})};
    BuildLevel(level);
    gm->CalculateBoard();
    EXPECT_EQ(ld->_currentSplineObjects[0]->splineLength, 2.0f);
    EXPECT_EQ(ld->_currentSplineObjects[1]->splineLength, 2.0f);
    EXPECT_EQ(ld->_currentSplineObjects[2]->splineLength, 0.0f);
    WaypointMaster* master = WaypointMaster::Instance();
    for (const WaypointPtr& wp : master->GetAllWaypoints()) {
        for (WaypointPtr n : {wp->previousWaypoint.Get(), wp->nextWaypoint.Get()}) {
            if (n != nullptr) {
                EXPECT_EQ(n->parentSplineID, wp->parentSplineID);
            }
        }
    }
    // The crossing at (1, 0) is a junction on both tracks, found after both were laid.
    WaypointPtr middle = master->GetWaypointsForSpline(0).at(1);
    // The crossing is index 1 on the first track, one unit from its start, but index 0 on the
    // second, which begins there.
    WaypointPtr start = master->GetWaypointsForSpline(1).at(0);
    EXPECT_TRUE(middle->isJunction);
    EXPECT_TRUE(start->isJunction);
    WaypointPtr single = master->GetWaypointsForSpline(2).at(0);
    EXPECT_FALSE(single->previousWaypoint.Get());
    EXPECT_FALSE(single->nextWaypoint.Get());
}

TEST_F(BoardRebuildTest, InitializeGame_CentresTheCameraAndLeavesThePause) {
    KeepScreen keep;
    engine::Screen::ReportSize(1080, 2340);
    Level level;
    level.splineInfoList = {Straight({-1, 0, 0}, {5, 0, 0}), Straight({5, 0, 0}, {5, 4, 0})};
    BuildLevel(level);
    gm->InitializeGame();
    EXPECT_EQ(gm->currentBoardState, BoardState::pause);
    // x runs from -1 to 5 and y from 0 to 4, so the centre is (2, 2) and the extents are 6 by 4,
    // the first case of CameraFit.
    EXPECT_EQ(camObject->GetTransform().Position(), glm::vec3(2, 2, -10));
    EXPECT_NEAR(camera->orthographicSize, 8.4f, 1e-3f);
    // A rebuild after a group move keeps the camera where it is.
    camObject->GetTransform().SetPosition({9, 9, -10});
    // The camera was moved off centre, so any recentring by CalculateBoard would show.
    gm->CalculateBoard();
    EXPECT_EQ(camObject->GetTransform().Position(), glm::vec3(9, 9, -10));
    // A single waypoint: centred on it, the smallest size.
    Level dot;
    dot.splineInfoList = {Straight({2, 3, 0}, {2, 3, 0})};
    BuildLevel(dot);
    gm->InitializeGame();
    EXPECT_EQ(camObject->GetTransform().Position(), glm::vec3(2, 3, -10));
    EXPECT_NEAR(camera->orthographicSize, 6.4f, 1e-4f);
}

}  // namespace
}  // namespace game_manager_test
