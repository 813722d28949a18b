// The torvy executable: the application parses the options and runs the game on the chosen
// back end (see engine/platform/Application.h and `torvy --help`).
#include <cstdlib>

#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Preferences.h"
#include "engine/store/SaveStore.h"
#include "scenes/Content.h"
#include "scenes/GameScene.h"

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
    // Developers and tests may play another content folder than the one built in.
    if (const char* content = std::getenv("TORVY_CONTENT"); content != nullptr && *content) {
        SceneContent::UseFolder(content);
    }
    int status = engine::Application::Main(argc, argv, [](engine::Runtime& runtime) {
        auto& scenes = runtime.Service<engine::SceneManager>();
        GameScene::Register(scenes);
        WriteFirstStartDefaults();
        scenes.LoadSceneImmediate(GameScene::kName);
    });
    // A run that had no world to play failed, however its window was closed.
    if (status == 0 && SceneContent::Get().records.worlds.worlds.empty()) status = 1;
    return status;
}
