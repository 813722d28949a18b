// The torvy executable: the application parses the options and runs the game on the chosen
// back end (see engine/platform/Application.h and `torvy --help`).
#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"

int main(int argc, char** argv) {
    return engine::Application::Main(argc, argv, [](engine::Runtime& runtime) {
        auto& scenes = runtime.Service<engine::SceneManager>();
        scenes.Register("Boot", [] { engine::CreateObject("Boot"); });
        scenes.LoadSceneImmediate("Boot");
    });
}
