// The torvy executable: the application parses the options and runs the game on the chosen
// back end (see engine/platform/Application.h and `torvy --help`).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Preferences.h"
#include "engine/store/SaveStore.h"
#include "game/AuthoringPanel.h"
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

// The game's own options, taken out before the application reads the rest.
struct GameOptions {
    bool author = false;
    std::string contentFolder;
};

bool TakeGameOptions(std::vector<char*>& args, GameOptions& out) {
    std::vector<char*> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (i > 0 && arg == "--author") {
            out.author = true;
        } else if (i > 0 && arg == "--content") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "torvy: --content needs a folder\n");
                return false;
            }
            out.contentFolder = args[++i];
        } else {
            if (i > 0 && (arg == "--help" || arg == "-h")) {
                std::atexit([] {
                    std::fputs(
                        "  --author           open the level-authoring panel over the game\n"
                        "  --content DIR      read (and, authoring, save) the content of DIR\n",
                        stdout);
                });
            }
            rest.push_back(args[i]);
        }
    }
    args = rest;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    GameOptions game;
    if (!TakeGameOptions(args, game)) return 2;
    // Developers and tests may play another content folder than the one built in.
    if (const char* content = std::getenv("TORVY_CONTENT"); content != nullptr && *content) {
        SceneContent::UseFolder(content);
    }
    if (!game.contentFolder.empty()) SceneContent::UseFolder(game.contentFolder);
    args.push_back(nullptr);
    int status = engine::Application::Main(
        static_cast<int>(args.size()) - 1, args.data(), [&game](engine::Runtime& runtime) {
            auto& scenes = runtime.Service<engine::SceneManager>();
            GameScene::Register(scenes);
            WriteFirstStartDefaults();
            scenes.LoadSceneImmediate(GameScene::kName);
            if (game.author) {
                auto& panel =
                    engine::CreateObject("Authoring Panel").AddComponent<AuthoringPanel>();
                panel.contentFolder = SceneContent::Folder();
            }
        });
    // A run that had no world to play failed, however its window was closed.
    if (status == 0 && SceneContent::Get().records.worlds.worlds.empty()) status = 1;
    return status;
}
