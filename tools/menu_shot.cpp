// Draws the menu offscreen with a chosen language, theme, panel and screen size, and writes the
// picture to a PNG: the quick way to look at the menu as a player would.
//
//   menu_shot out.png [--size WxH] [--lang N] [--dark] [--panel main|levels|settings|credits]
//                     [--passed H] [--popup] [--frames N]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/DataFolder.h"
#include "engine/store/SaveStore.h"
#include "frontend/MenuManager.h"
#include "game/SaveKeys.h"
#include "scenes/GameScene.h"
#include "scenes/MenuScene.h"

namespace {

// Opens a panel on the first frame, after the menu has started.
class Director : public engine::Component {
  public:
    // Matched by exact text in Update: levels, settings and credits each press their button, and
    // any other word, main included, leaves the menu as it opened.
    std::string panel = "main";
    bool popup = false;

  protected:
    void Update() override {
        if (done_) return;
        // Set before the menu is looked up, so a scene without a menu is not searched again on
        // later frames.
        done_ = true;
        MenuManager* menu = engine::FindObjectOfType<MenuManager>();
        if (menu == nullptr) return;
        if (panel == "levels") menu->LevelsButton();
        if (panel == "settings") menu->SettingsButton();
        if (panel == "credits") menu->CreditButton();
        // Comes after the panel's button, so --panel settings --popup makes both calls, in that
        // order.
        if (popup) menu->QuitButton();
    }

  private:
    bool done_ = false;
};

}  // namespace

// Exits with 2 when no output path is given and 1 when the application cannot start; otherwise the
// code is what Run returns.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: menu_shot out.png [--size WxH] [--lang N] [--dark] "
                     "[--panel NAME] [--passed H] [--popup] [--frames N]\n");
        return 2;
    }
    engine::ApplicationOptions options;
    options.backend = engine::PlatformBackend::Offscreen;
    options.screenshotPath = argv[1];
    options.width = 1080;
    options.height = 2340;
    options.frames = 40;
    int language = 0;
    int passed = 9;
    bool dark = false;
    bool popup = false;
    std::string panel = "main";
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following argument as an option's value and moves i past it, so the loop does
        // not read it as an option. After the last argument it gives an empty string.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--size") {
            std::string s = next();
            // A size of 720x1280 replaces both defaults; 720 alone replaces just the width, and
            // text that does not start with a number replaces neither.
            std::sscanf(s.c_str(), "%dx%d", &options.width, &options.height);
        } else if (a == "--lang") {
            language = std::atoi(next().c_str());
        } else if (a == "--dark") {
            dark = true;
        } else if (a == "--panel") {
            panel = next();
        } else if (a == "--passed") {
            passed = std::atoi(next().c_str());
        } else if (a == "--popup") {
            popup = true;
        } else if (a == "--frames") {
            options.frames = std::atoi(next().c_str());
        }
    }
    // The process id keeps runs side by side from sharing saves: process 4120 uses menu_shot_4120.
    std::filesystem::path stores =
        std::filesystem::temp_directory_path() / ("menu_shot_" + std::to_string(::getpid()));
    std::filesystem::create_directories(stores);
    engine::SetDataFolder(stores);
    // The three settings are saved after the data folder is switched and before the application
    // starts, so they are in place when the menu scene loads.
    engine::SaveStore::Save(SaveKeys::kLanguage, language);
    engine::SaveStore::Save(SaveKeys::kDarkMode, dark);
    engine::SaveStore::Save(SaveKeys::kHighestLevelPassed, passed);

    engine::Application app(options);
    if (!app.Start()) return 1;
    auto& scenes = app.GetRuntime().Service<engine::SceneManager>();
    GameScene::Register(scenes);
    MenuScene::Register(scenes);
    scenes.LoadSceneImmediate(MenuScene::kName);
    auto& director = engine::CreateObject("Director").AddComponent<Director>();
    // Setting these after AddComponent is early enough, since the director reads them in Update
    // and the frames are played by Run below.
    director.panel = panel;
    director.popup = popup;
    int code = app.Run();
    engine::SetDataFolder({});
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing, so the picture's exit code
    // still stands.
    std::filesystem::remove_all(stores, ec);
    return code;
}
