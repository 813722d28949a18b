// Draws the menu offscreen with a chosen language, theme, panel and screen size, and writes the
// picture to a PNG: the quick way to look at the menu as a player would.
//
//   menu_shot out.png [--size WxH] [--lang N] [--dark] [--panel main|levels|settings|credits]
//                     [--passed H] [--popup] [--frames N]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "driver/ToolArgs.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/DataFolder.h"
#include "engine/store/SaveStore.h"
#include "frontend/MenuManager.h"
#include "scenes/GameScene.h"
#include "scenes/MenuScene.h"
#include "shared/GameProduct.h"
#include "shared/SaveKeys.h"

namespace {

// Opens a panel on the first frame, after the menu has started.
class Director : public engine::Component {
  public:
    // Update compares this with "levels", "settings" and "credits"; "main" matches none of them,
    // so the menu stays as it opened.
    std::string panel = "main";
    bool popup = false;

  protected:
    // The latch is set before the menu is looked up, so the buttons are pressed once at most, and
    // a run with no MenuManager on the first update is not tried again.
    void Update() override {
        if (done_) return;
        done_ = true;
        MenuManager* menu = engine::FindObjectOfType<MenuManager>();
        if (menu == nullptr) return;
        if (panel == "levels") menu->LevelsButton();
        if (panel == "settings") menu->SettingsButton();
        if (panel == "credits") menu->CreditButton();
        // This does not depend on the panel: with `--panel settings --popup` both buttons are
        // pressed in the same update, the panel's first.
        if (popup) menu->QuitButton();
    }

  private:
    bool done_ = false;
};

}  // namespace

const char kUsage[] =
    "usage: menu_shot OUT.png [--size WxH] [--lang N] [--dark] [--panel NAME] [--passed H]\n"
    "                 [--popup] [--frames N]\n"
    "  OUT.png        the picture to write\n"
    "  --size WxH     the screen in pixels (default 1080x2340)\n"
    "  --lang N       the language's number (default 0)\n"
    "  --dark         the dark theme\n"
    "  --panel NAME   main, levels, settings or credits (default main)\n"
    "  --passed H     the highest level passed, as saved (default 9)\n"
    "  --popup        with the quit confirmation open\n"
    "  --frames N     frames to run before the picture (default 40)\n"
    "  --help         show this text and exit\n";

// The exit status is 0 after the usage, 2 for a bad command line, 1 when the folder or the
// application cannot be set up, and otherwise whatever the run returns.
int main(int argc, char** argv) {
    engine::SetProduct(GameProduct());
    using namespace torvy::tools;
    engine::ApplicationOptions options;
    // These defaults are repeated as text in kUsage, so a change to one needs the same change in
    // the other.
    options.backend = engine::PlatformBackend::Offscreen;
    options.width = 1080;
    options.height = 2340;
    options.frames = 40;
    int language = 0;
    int passed = 9;
    bool dark = false;
    bool popup = false;
    std::string panel = "main";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (IsHelp(a)) return Help(kUsage);
        bool takesValue =
            a == "--size" || a == "--lang" || a == "--panel" || a == "--passed" || a == "--frames";
        // This check comes before `argv[++i]`, which would otherwise step past the last argument.
        // The next argument is taken as the value whatever it begins with, which is how `--passed
        // -1` gets through.
        if (takesValue && i + 1 >= argc) return Refuse("menu_shot", a + " needs a value", kUsage);
        std::string v = takesValue ? argv[++i] : "";
        long n = 0;
        if (a == "--size") {
            if (!ParseSize(v, options.width, options.height)) {
                return Refuse("menu_shot", "--size wants WxH, such as 1080x2340", kUsage);
            }
        } else if (a == "--lang" || a == "--passed" || a == "--frames") {
            // Only --passed may be as low as -1; the others start at 0, so `--lang -1` is refused.
            // A number too long for strtol comes back as the largest or smallest long, which these
            // bounds reject, so the cast to int below never cuts a value short. The conditional
            // below picks the variable itself, not a copy, and assigns to it.
            if (!ParseWhole(v, n) || n < (a == "--passed" ? -1 : 0) || n > 100000) {
                return Refuse("menu_shot", a + " wants a whole number, not \"" + v + "\"", kUsage);
            }
            (a == "--lang"     ? language
             : a == "--passed" ? passed
                               : options.frames) = static_cast<int>(n);
        } else if (a == "--panel") {
            // The name is checked here because Director ignores one it does not know, and a
            // misspelt panel would quietly give a picture of the main menu.
            if (v != "main" && v != "levels" && v != "settings" && v != "credits") {
                return Refuse("menu_shot", "--panel wants main, levels, settings or credits",
                              kUsage);
            }
            panel = v;
        } else if (a == "--dark") {
            dark = true;
        } else if (a == "--popup") {
            popup = true;
        } else if (IsOption(a)) {
            return Refuse("menu_shot", "unknown option " + a, kUsage);
        } else if (!options.screenshotPath.empty()) {
            // A second file name is refused instead of replacing the first, so a stray word on the
            // command line cannot change where the picture goes.
            return Refuse("menu_shot", "one picture at a time (" + a + ")", kUsage);
        } else {
            options.screenshotPath = a;
        }
    }
    if (options.screenshotPath.empty()) return Refuse("menu_shot", "no picture named", kUsage);
    // A save folder of the run's own, made fresh: never the player's, never one planted.
    std::string pattern = (std::filesystem::temp_directory_path() / "menu_shot-XXXXXX").string();
    // mkdtemp replaces the X's inside `pattern` itself, so the string holds the real folder name
    // only after this call, and `stores` is built from it below.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "menu_shot: no temporary folder for the stores\n");
        return 1;
    }
    const std::filesystem::path stores = pattern;
    // The folder is set before the three saves, so that they land in it, and the saves are made
    // before the application starts, so that the menu finds them when it loads.
    engine::SetDataFolder(stores);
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
    // Both fields are filled in before Run, because Update reads them a single time, on its first
    // call.
    director.panel = panel;
    director.popup = popup;
    int code = app.Run();
    // The stores are pointed away from the folder before it is deleted. The error_code form of
    // remove_all reports a failed clean-up without throwing, so the run's own status is still
    // returned.
    engine::SetDataFolder({});
    std::error_code ec;
    std::filesystem::remove_all(stores, ec);
    return code;
}
