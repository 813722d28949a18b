// The torvy executable: the application parses the options and runs the game on the chosen
// back end (see engine/platform/Application.h and `torvy --help`).
#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Preferences.h"
#include "engine/store/SaveStore.h"
#include "scenes/GameScene.h"
#include "scenes/MenuScene.h"

namespace {

// TODO: the boot sequence writes the first-start defaults and resumes the saved position; until
// it exists the game opens "Game" directly, after writing what a first start would.
void WriteFirstStartDefaults() {
    if (!engine::SaveStore::Exists("FirstTimeStartUpComplete")) {
        engine::SaveStore::Save("FirstTimeStartUpComplete", true);
    }
    if (!engine::SaveStore::Exists("HighestLevelPassed")) {
        engine::SaveStore::Save("HighestLevelPassed", -1);
    }
    if (!engine::SaveStore::Exists("CurrentLevel")) engine::SaveStore::Save("CurrentLevel", 0);
    if (!engine::Preferences::HasKey("Current World"))
        engine::Preferences::SetInt("Current World", 0);
    if (!engine::Preferences::HasKey("Current Level"))
        engine::Preferences::SetInt("Current Level", 0);
}

}  // namespace

int main(int argc, char** argv) {
    return engine::Application::Main(argc, argv, [](engine::Runtime& runtime) {
        auto& scenes = runtime.Service<engine::SceneManager>();
        GameScene::Register(scenes);
        MenuScene::Register(scenes);
        WriteFirstStartDefaults();
        scenes.LoadSceneImmediate(GameScene::kName);
    });
}
