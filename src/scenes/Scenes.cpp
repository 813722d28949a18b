/*
 * Hands the one scene manager to the boot, game and menu scenes' own Register functions.
 */
#include "scenes/Scenes.h"

#include "scenes/BootScene.h"
#include "scenes/GameScene.h"
#include "scenes/MenuScene.h"

namespace Scenes {

void RegisterAll(engine::SceneManager& scenes) {
    BootScene::Register(scenes);
    GameScene::Register(scenes);
    MenuScene::Register(scenes);
}

}  // namespace Scenes
