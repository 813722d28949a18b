// The torvy executable: the application parses the options and runs the game on the chosen
// back end (see engine/platform/Application.h and `torvy --help`).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/AuthoringPanel.h"
#include "engine/audio/SoundBankWorker.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/DataFolder.h"
#include "engine/store/Preferences.h"
#include "frontend/BootLoader.h"
#include "frontend/DisplaySettings.h"
#include "frontend/StartUpManager.h"
#include "scenes/BootScene.h"
#include "scenes/Content.h"
#include "scenes/GameScene.h"
#include "scenes/Scenes.h"
#include "shared/GameProduct.h"
#include "shared/SaveKeys.h"

namespace {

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
    engine::SetProduct(GameProduct());
    std::vector<char*> args(argv, argv + argc);
    GameOptions game;
    if (!TakeGameOptions(args, game)) return 2;
    // Developers and tests may play another content folder than the one built in.
    if (const char* content = std::getenv("TORVY_CONTENT"); content != nullptr && *content) {
        SceneContent::UseFolder(content);
    }
    if (!game.contentFolder.empty()) SceneContent::UseFolder(game.contentFolder);
    if (game.author) {
        // A play-test saves progress like a game does: into authoring's own save folder, beside
        // the player's, so that authoring never changes what the player has reached.
        std::filesystem::path own = engine::PerUserSubfolder("authoring");
        if (own.empty()) {
            std::fprintf(stderr, "torvy: no save folder for authoring; see the log above\n");
            return 1;
        }
        engine::SetDataFolder(own);
    }
    bool playsSound = engine::Application::PlaysSound(static_cast<int>(args.size()), args.data());
    // The window shows the boot screen's colour as soon as it exists; the logo follows once the
    // renderer is ready, and the rest loads while the logos show.
    if (!game.author) engine::Application::SetFirstFrameColor(BootScene::BackgroundColor());
    args.push_back(nullptr);
    int status = engine::Application::Main(
        static_cast<int>(args.size()) - 1, args.data(),
        [&game, playsSound](engine::Runtime& runtime) {
            // The sounds render on a worker while the logo shows, begun once the window shows
            // its first colour so as not to hold it up; a run that plays nowhere reads only
            // their lengths. The boot loader asks after the bank by the same recipes.
            const std::string soundRecipes = SceneContent::Folder() + "/sounds.json";
            engine::SoundBankWorker::Begin(
                soundRecipes, playsSound ? engine::SoundSamples::Now : engine::SoundSamples::Later);
            auto& scenes = runtime.Service<engine::SceneManager>();
            Scenes::RegisterAll(scenes);
            if (!game.author) {
                // The boot scene writes the first-start defaults or reads where to resume, then
                // hands over to "Game".
                scenes.LoadSceneImmediate(BootScene::kName);
                auto& loader = engine::CreateObject("Boot Loader").AddComponent<BootLoader>();
                loader.soundRecipes = soundRecipes;
                loader.readContent = [] { SceneContent::Shared(); };
                return;
            }
            // A level designer goes straight to the board, at the saved position.
            StartUpManager::Position at = StartUpManager::PrepareSaveStore();
            engine::Preferences::SetInt(SaveKeys::kCurrentWorldPref, at.world);
            engine::Preferences::SetInt(SaveKeys::kCurrentLevelPref, at.level);
            scenes.LoadSceneImmediate(GameScene::kName);
            auto& panel = engine::CreateObject("Authoring Panel").AddComponent<AuthoringPanel>();
            panel.contentFolder = SceneContent::Folder();
        },
        [](engine::ApplicationOptions& options) {
            // The window opens as the player chose in the settings; a size on the command line
            // (a developer's, a test's) is taken as given.
            if (options.sizeGiven) return;
            std::optional<DisplaySettings::Choice> chosen = DisplaySettings::Saved();
            if (!chosen) return;
            options.width = chosen->width;
            options.height = chosen->height;
            options.fullScreen = chosen->fullScreen;
            options.fitToDisplay = true;
        });
    // A run that had no world to play failed, however its window was closed.
    if (status == 0 && SceneContent::Get().records.worlds.worlds.empty()) status = 1;
    engine::SoundBankWorker::Drain();
    return status;
}
