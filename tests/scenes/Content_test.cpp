// Content put in force while a scene lives: the scene keeps the records it was built on.
#include "scenes/Content.h"
#include "FreshStores.h"
#include "KeepScreen.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"
#include "engine/scene/SceneManager.h"
#include "frontend/LanguageManager.h"
#include "frontend/MenuManager.h"
#include "frontend/UI_Tab.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "scenes/GameScene.h"
#include "scenes/MenuScene.h"

namespace content_test {
namespace {

// Both tests load a scene on the shipped content, note counts and names from the records its
// managers point to, switch content while the scene stands, step on and compare. The managers hold
// pointers into those records, so a switch must neither free nor change what a live scene was
// built on. The game test ends on a single-level content, the menu test on the folder again. Each
// finally puts the shipped folder back, because the choice is static and would carry over to later
// tests.
TEST(SceneContent, SwitchingContentUnderALiveGameSceneKeepsItsRecords) {
    KeepScreen keep;
    engine::Runtime rt;
    SceneContent::UseFolder(TORVY_CONTENT_DIR);
    engine::Screen::ReportSize(1080, 2340);
    auto& scenes = rt.Service<engine::SceneManager>();
    GameScene::Register(scenes);
    scenes.LoadSceneImmediate(GameScene::kName);
    // 120 frames of 1/60 s give the level two seconds to begin and its pieces time to exist.
    rt.Step(120, 1.0f / 60.0f);
    LevelDesigner* ld = rt.FindObjectOfType<LevelDesigner>();
    GameManager* gm = rt.FindObjectOfType<GameManager>();
    ASSERT_NE(ld, nullptr);
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(ld->worlds, nullptr);
    ASSERT_NE(ld->currentLevel, nullptr);
    // Counts and the name are copied out by value, so the later comparison does not read the same
    // record on both sides.
    const size_t worldCount = ld->worlds->size();
    const std::string levelName = ld->currentLevel->levelName;
    const size_t pieces = rt.FindObjectsOfType<Piece>().size();
    // With no pieces at the start, the comparison at the end would pass as 0 == 0.
    ASSERT_GT(pieces, 0u);

    // Both ways of putting other content in force, with the scene still standing.
    SceneContent::UseFolder(TORVY_CONTENT_DIR);
    SceneContent::Get();
    // A copy taken through the scene's own pointer after the first switch, so this already reads
    // the old records; renaming it leaves the original alone and makes a scene that took on the
    // new level show up by name.
    Level single = ld->worlds->front().levels.front();
    single.levelName = "only";
    SceneContent::UseSingleLevel(single);
    rt.Step(120, 1.0f / 60.0f);

    ASSERT_NE(ld->worlds, nullptr);
    EXPECT_EQ(ld->worlds->size(), worldCount);
    EXPECT_EQ(ld->currentLevel->levelName, levelName);
    // The game manager has its own pointer to the level, so it is checked apart from the
    // designer's.
    ASSERT_NE(gm->currentLevel, nullptr);
    EXPECT_EQ(gm->currentLevel->levelName, levelName);
    EXPECT_EQ(rt.FindObjectsOfType<Piece>().size(), pieces);
    // The new content is what the next scene reads.
    EXPECT_EQ(SceneContent::Get().records.worlds.worlds.size(), 1u);

    SceneContent::UseFolder(TORVY_CONTENT_DIR);
}

TEST(SceneContent, SwitchingContentUnderALiveMenuSceneKeepsItsRecords) {
    KeepScreen keep;
    FreshStores stores("menu-content");
    engine::Runtime rt;
    SceneContent::UseFolder(TORVY_CONTENT_DIR);
    engine::Screen::ReportSize(1080, 2340);
    auto& scenes = rt.Service<engine::SceneManager>();
    MenuScene::Register(scenes);
    scenes.LoadSceneImmediate(MenuScene::kName);
    rt.Step(10, 1.0f / 60.0f);
    MenuManager* menu = rt.FindObjectOfType<MenuManager>();
    ASSERT_NE(menu, nullptr);
    LanguageManager* lm = menu->languageManager.Get();
    ASSERT_NE(lm, nullptr);
    ASSERT_TRUE(menu->worlds && menu->uiColors && menu->colorSet && lm->languages);
    const size_t worldCount = menu->worlds->size();
    const size_t uiEntries = menu->uiColors->colorList.size();
    const size_t languageCount = lm->languages->size();
    // More than one world is needed to tell the records apart: a menu that took on the
    // single-level content would count 1.
    ASSERT_GT(worldCount, 1u);

    Level single = menu->worlds->front().levels.front();
    // The single level goes in first and the folder second, the reverse of the game test.
    SceneContent::UseSingleLevel(single);
    SceneContent::UseFolder(TORVY_CONTENT_DIR);
    SceneContent::Get();
    rt.Step(10, 1.0f / 60.0f);

    EXPECT_EQ(menu->worlds->size(), worldCount);
    EXPECT_EQ(menu->uiColors->colorList.size(), uiEntries);
    EXPECT_EQ(lm->languages->size(), languageCount);
    // The themes and the language switch still read the records the menu was built on.
    menu->DarkMode(true);
    menu->DarkMode(false);
    // Two presses make the manager read its language records twice after the switch; the tab must
    // then hold exactly two options, neither lost nor piled up.
    lm->LanguageButton();
    lm->LanguageButton();
    ASSERT_NE(lm->screenTab.Get(), nullptr);
    EXPECT_EQ(lm->screenTab->optionsList.size(), 2u);

    SceneContent::UseFolder(TORVY_CONTENT_DIR);
}

}  // namespace
}  // namespace content_test
