// The torvy executable: the application parses the options and runs the game on the chosen
// back end (see engine/platform/Application.h and `torvy --help`).
#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"
#include "scenes/BootScene.h"
#include "scenes/Scenes.h"

int main(int argc, char** argv) {
    return engine::Application::Main(argc, argv, [](engine::Runtime& runtime) {
        auto& scenes = runtime.Service<engine::SceneManager>();
        Scenes::RegisterAll(scenes);
        // The boot scene writes the first-start defaults or reads where to resume, then hands
        // over to "Game".
        scenes.LoadSceneImmediate(BootScene::kName);
    });
}
