#include "scenes/MenuScene.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/PointerEvents.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/store/SaveStore.h"
#include "engine/text/Font.h"
#include "engine/text/Text.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "frontend/AdaptiveCanvasScaler.h"
#include "frontend/AudioFader.h"
#include "frontend/AutoScroll.h"
#include "frontend/BooleanToggle.h"
#include "frontend/CanvasFadeUtility.h"
#include "frontend/Credits.h"
#include "frontend/ExitButton.h"
#include "frontend/LanguageManager.h"
#include "frontend/LevelToggle.h"
#include "frontend/MenuManager.h"
#include "frontend/PieceButton.h"
#include "frontend/PopUp.h"
#include "frontend/PopUpManager.h"
#include "frontend/TextManager.h"
#include "frontend/UI_Button.h"
#include "frontend/UI_Tab.h"
#include "scenes/Content.h"
#include "scenes/FrontEndWiring.h"
#include "scenes/MenuSceneParts.h"
#include "shared/SaveKeys.h"

namespace MenuScene {
namespace {

using engine::Color;
using namespace MenuSceneParts;

// The interface is laid out for a phone held upright; the scaler fits it to other screens.
constexpr glm::vec2 kReference{1080.0f, 2340.0f};

// Read again only when the content folder changes; a menu still showing the old credits keeps
// them.
std::shared_ptr<const CreditsContent> Credits() {
    static std::string loadedFrom;
    static std::shared_ptr<const CreditsContent> credits;
    std::string path = SceneContent::Folder() + "/credits.json";
    if (!credits || loadedFrom != path) {
        credits = std::make_shared<const CreditsContent>(CreditsContent::Load(path));
        loadedFrom = path;
    }
    return credits;
}

// A full-screen panel that fades as one, with its own background. What MakePanel made, for the
// wiring that follows it while the scene is built; the scene owns the objects.
struct Panel {
    // Plain pointers to what MakePanel created; the struct owns none of it.
    engine::Object* object = nullptr;
    CanvasFadeUtility* fade = nullptr;
    engine::Image* background = nullptr;
};

Panel MakePanel(const char* name, engine::Object& parent, bool on, Color bg) {
    Panel p;
    engine::Object& o = Child(name, &parent);
    Stretch(o);
    p.background = &AddImage(o, "", bg);
    auto& group = o.AddComponent<engine::PanelGroup>();
    // Alpha, raycasts and interaction are switched together. A hidden panel still covers the whole
    // screen, so alpha alone would leave it swallowing the presses meant for the panel in view.
    group.alpha = on ? 1.0f : 0.0f;
    group.blocksRaycasts = on;
    group.interactable = on;
    p.fade = &o.AddComponent<CanvasFadeUtility>();
    p.fade->_canvasGroup = &group;
    // Has to match the group's state set above, so that the fade starts from what is on screen.
    p.fade->canvasOn = on;
    p.object = &o;
    return p;
}

// The menu's own UI palette, its light and dark entries (1 and 4) those of the game's.
Palettes PickPalettes(const SceneContent& content) {
    const auto& sets = content.records.palettes.colorSets;
    Palettes pal;
    if (sets.size() > 1) pal.ui = content.Hold(sets[1]);
    const auto& names = content.records.palettes.names;
    for (size_t i = 0; i < names.size() && i < sets.size(); ++i) {
        if (names[i] == "menu") pal.ui = content.Hold(sets[i]);
    }
    if (!sets.empty()) pal.accent = content.Hold(sets.size() > 2 ? sets[2] : sets[0]);
    return pal;
}

// One bus whose volume the sound switch fades; it starts where the saved setting left it, as the
// game scene leaves its own.
struct MenuAudio {
    std::shared_ptr<engine::AudioMixer> mixer;
    Sounds sounds;
};

MenuAudio CreateMenuAudio(SceneContent& content) {
    MenuAudio a;
    a.mixer = std::make_shared<engine::AudioMixer>("Menu Mixer");
    auto uiBus = a.mixer->AddGroup("UI");
    a.mixer->ExposeVolume("MasterVolume", a.mixer->Master());
    a.mixer->SetFloat("MasterVolume", engine::SaveStore::LoadBool(SaveKeys::kSound, true)
                                          ? AudioFader::DB_ON
                                          : AudioFader::DB_OFF);
    a.sounds.bus = uiBus;
    a.sounds.hover = content.Clip("ui_hover");
    a.sounds.exit = content.Clip("ui_exit");
    return a;
}

// The menu manager with its click sound, its sound fader and its text manager.
struct MenuControllers {
    MenuManager& menu;
    TextManager& texts;
};

MenuControllers BuildMenuManager(engine::Object& managers, SceneContent& content,
                                 const MenuAudio& audio, const Palettes& pal, LanguageManager& lm) {
    engine::Object& menuObject = Child("MenuManager", &managers);
    auto& clickSource = menuObject.AddComponent<engine::AudioSource>();
    clickSource.playOnAwake = false;
    clickSource.outputAudioMixerGroup = audio.sounds.bus;
    auto& fader = menuObject.AddComponent<AudioFader>();
    fader.audioMixer = audio.mixer;
    fader.volumeParam = "MasterVolume";
    fader.audioSource = &clickSource;
    fader.ac_Click = content.Clip("ac_Click");
    auto& menu = menuObject.AddComponent<MenuManager>();
    auto& texts = menuObject.AddComponent<TextManager>();
    texts.uiColors = pal.ui;
    menu.textManager = &texts;
    menu.uiColors = pal.ui;
    menu.colorSet = pal.accent;
    menu.worlds = content.Hold(content.records.worlds.worlds);
    menu.languageManager = &lm;
    return {menu, texts};
}

// A canvas drawn at that order, with a scaler from the upright phone layout.
engine::CanvasScaler& BuildCanvas(const char* name, int sortingOrder) {
    engine::Object& canvasObject = engine::CreateObject(name);
    canvasObject.AddComponent<engine::Canvas>().sortingOrder = sortingOrder;
    auto& scaler = canvasObject.AddComponent<engine::CanvasScaler>();
    scaler.referenceResolution = kReference;
    return scaler;
}

// The main, level grid, settings and credits panels, each with its background in the list the
// theme recolours.
void BuildPanels(Builder& b, MenuManager& menu, engine::Object& canvasObject, const Palettes& pal,
                 const std::vector<World>& worlds, const Language* first) {
    Panel main = MakePanel("Main Panel", canvasObject, true, pal.Ui(4));
    menu.uiCanvasFade = main.fade;
    menu._bgList.emplace_back(main.background);
    b.BuildLogo(*main.object);
    b.BuildMainButtons(*main.object, first);

    Panel levels = MakePanel("Levels Panel", canvasObject, false, pal.Ui(4));
    menu.levelsCanvasFade = levels.fade;
    menu._bgList.emplace_back(levels.background);
    b.BuildLevelGrid(*levels.object, worlds);
    b.ExitButtonOn(*levels.object, "Exit Levels Button", [&menu] { menu.ExitLevelsButton(); });

    Panel settings = MakePanel("Settings Panel", canvasObject, false, pal.Ui(4));
    menu.settingsCanvasFade = settings.fade;
    menu._bgList.emplace_back(settings.background);
    b.BuildSettings(*settings.object, first);
    b.ExitButtonOn(*settings.object, "Exit Settings Button",
                   [&menu] { menu.ExitSettingsButton(); });

    Panel credits = MakePanel("Credits Panel", canvasObject, false, pal.Ui(4));
    menu.creditCanvasFade = credits.fade;
    menu._bgList.emplace_back(credits.background);
    b.BuildCredits(*credits.object);
    b.ExitButtonOn(*credits.object, "Exit Credits Button", [&menu] { menu.ExitCreditButton(); });
}

// The dark overlay behind pop-ups (a press on it dismisses them), the pop-ups' holder and the
// pop-up manager.
void BuildPopUps(Builder& b, MenuManager& menu, LanguageManager& lm, engine::Object& managers,
                 engine::Object& overlayCanvas, const Palettes& pal) {
    Panel overlay = MakePanel("Overlay", overlayCanvas, false, engine::WithAlpha(pal.Ui(1), 0.6f));
    menu.overlayCanvasFade = overlay.fade;
    auto& overlayButton = overlay.object->AddComponent<engine::Button>();
    overlayButton.targetGraphic = overlay.background;
    overlayButton.onClick.AddListener([&menu] { menu.CloseOverlay(); });
    engine::Object& holder = Child("Pop Ups", &overlayCanvas);
    auto& holderRect = Stretch(holder);
    auto& popUps = Child("PopUpManager", &managers).AddComponent<PopUpManager>();
    popUps.overlayCanvasFade = overlay.fade;
    popUps.t_popUp = &holderRect;
    popUps.languageManager = &lm;
    popUps.popUp = b.PopUpTemplate();
    menu.popUpManager = &popUps;
    menu.t_popUp = &holderRect;
}

// The shape of the screen picks the logo and how the interface scales.
void BuildAdaptiveScaler(engine::CanvasScaler& scaler, engine::CanvasScaler& overlayScaler,
                         const Builder& b) {
    engine::Object& adaptive = engine::CreateObject("Adaptive Canvas Scaler");
    auto& adapt = adaptive.AddComponent<AdaptiveCanvasScaler>();
    adapt.canvasScalers = {&scaler, &overlayScaler};
    // The panels are laid out for a canvas 1080 units wide and at least 1920 tall (9 : 16).
    adapt.minCanvasHeight = 1920.0f;
    adapt.horizontalLogo = b.horizontalLogo;
    adapt.verticalLogo = b.verticalLogo;
}

}  // namespace

// Stores the builder; no object is made until the manager runs it.
void Register(engine::SceneManager& scenes) {
    scenes.Register(kName, [] { Build(); });
}

void Build() {
    SceneContent& content = SceneContent::Get();
    engine::Runtime& rt = engine::Runtime::Current();
    rt.Service<engine::UiSystem>().SetScreenSize({static_cast<float>(engine::Screen::Width()),
                                                  static_cast<float>(engine::Screen::Height())});
    const Palettes pal = PickPalettes(content);
    Fonts fonts;
    fonts.torvy = engine::Font::Find("DejaVu Sans");

    // The menu is all interface; the camera only clears the screen.
    UiParts::MainCamera(pal.Ui(4));
    // The back input, kept for the whole run by the first scene that brings it.
    FrontEndWiring::AddInputHandler();
    const MenuAudio audio = CreateMenuAudio(content);

    engine::Object& managers = engine::CreateObject("Managers");
    auto& lm = Child("LanguageManager", &managers).AddComponent<LanguageManager>();
    auto [menu, texts] = BuildMenuManager(managers, content, audio, pal, lm);
    FrontEndWiring::AssignLanguages(lm);
    lm.colorSet = pal.accent;
    lm.creditsContent = Credits();
    const Language* first = content.records.languages.languages.empty()
                                ? nullptr
                                : &content.records.languages.languages.front();

    // The interface canvas and the pop-ups' canvas above it, fitted to the screen's shape.
    engine::CanvasScaler& scaler = BuildCanvas("Menu Canvas", 0);
    engine::CanvasScaler& overlayScaler = BuildCanvas("Overlay Canvas", 20);

    Builder b{menu, lm, texts, pal, fonts, audio.sounds};
    BuildPanels(b, menu, scaler.GetObject(), pal, content.records.worlds.worlds, first);
    BuildPopUps(b, menu, lm, managers, overlayScaler.GetObject(), pal);
    BuildAdaptiveScaler(scaler, overlayScaler, b);
}

}  // namespace MenuScene
