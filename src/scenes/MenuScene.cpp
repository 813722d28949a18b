#include "scenes/MenuScene.h"

#include <memory>
#include <string>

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
    group.alpha = on ? 1.0f : 0.0f;
    group.blocksRaycasts = on;
    group.interactable = on;
    p.fade = &o.AddComponent<CanvasFadeUtility>();
    p.fade->_canvasGroup = &group;
    p.fade->canvasOn = on;
    p.object = &o;
    return p;
}

}  // namespace

void Register(engine::SceneManager& scenes) {
    scenes.Register(kName, [] { Build(); });
}

void Build() {
    SceneContent& content = SceneContent::Get();
    engine::Runtime& rt = engine::Runtime::Current();
    rt.Service<engine::UiSystem>().SetScreenSize({static_cast<float>(engine::Screen::Width()),
                                                  static_cast<float>(engine::Screen::Height())});
    const auto& sets = content.records.palettes.colorSets;
    Palettes pal;
    // The menu's own UI palette, its light and dark entries (1 and 4) those of the game's.
    if (sets.size() > 1) pal.ui = content.Hold(sets[1]);
    const auto& names = content.records.palettes.names;
    for (size_t i = 0; i < names.size() && i < sets.size(); ++i) {
        if (names[i] == "menu") pal.ui = content.Hold(sets[i]);
    }
    if (!sets.empty()) pal.accent = content.Hold(sets.size() > 2 ? sets[2] : sets[0]);
    Fonts fonts;
    fonts.torvy = engine::Font::Find("DejaVu Sans");

    // --- Camera: the menu is all interface; the camera only clears the screen.
    UiParts::MainCamera(pal.Ui(4));

    // --- Back input, kept for the whole run by the first scene that brings it.
    FrontEndWiring::AddInputHandler();

    // --- Audio: one bus whose volume the sound switch fades; it starts where the saved setting
    // left it, as the game scene leaves its own.
    auto mixer = std::make_shared<engine::AudioMixer>("Menu Mixer");
    auto uiBus = mixer->AddGroup("UI");
    mixer->ExposeVolume("MasterVolume", mixer->Master());
    mixer->SetFloat("MasterVolume", engine::SaveStore::LoadBool(SaveKeys::kSound, true)
                                        ? AudioFader::DB_ON
                                        : AudioFader::DB_OFF);
    Sounds sounds;
    sounds.bus = uiBus;
    sounds.hover = content.Clip("ui_hover");
    sounds.exit = content.Clip("ui_exit");

    // --- Controllers
    engine::Object& managers = engine::CreateObject("Managers");
    engine::Object& lmObject = Child("LanguageManager", &managers);
    auto& lm = lmObject.AddComponent<LanguageManager>();
    engine::Object& menuObject = Child("MenuManager", &managers);
    auto& clickSource = menuObject.AddComponent<engine::AudioSource>();
    clickSource.playOnAwake = false;
    clickSource.outputAudioMixerGroup = uiBus;
    auto& fader = menuObject.AddComponent<AudioFader>();
    fader.audioMixer = mixer;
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

    FrontEndWiring::AssignLanguages(lm);
    lm.colorSet = pal.accent;
    lm.creditsContent = Credits();
    const Language* first = content.records.languages.languages.empty()
                                ? nullptr
                                : &content.records.languages.languages.front();

    // --- The interface canvas and its scaler, fitted to the screen's shape.
    engine::Object& canvasObject = engine::CreateObject("Menu Canvas");
    canvasObject.AddComponent<engine::Canvas>().sortingOrder = 0;
    auto& scaler = canvasObject.AddComponent<engine::CanvasScaler>();
    scaler.referenceResolution = kReference;
    engine::Object& overlayCanvas = engine::CreateObject("Overlay Canvas");
    overlayCanvas.AddComponent<engine::Canvas>().sortingOrder = 20;
    auto& overlayScaler = overlayCanvas.AddComponent<engine::CanvasScaler>();
    overlayScaler.referenceResolution = kReference;

    Builder b{menu, lm, texts, pal, fonts, sounds};

    // === Main panel
    Panel main = MakePanel("Main Panel", canvasObject, true, pal.Ui(4));
    menu.uiCanvasFade = main.fade;
    menu._bgList.emplace_back(main.background);
    b.BuildLogo(*main.object);
    b.BuildMainButtons(*main.object, first);

    // === Level grid panel
    Panel levels = MakePanel("Levels Panel", canvasObject, false, pal.Ui(4));
    menu.levelsCanvasFade = levels.fade;
    menu._bgList.emplace_back(levels.background);
    b.BuildLevelGrid(*levels.object, content.records.worlds.worlds);
    b.ExitButtonOn(*levels.object, "Exit Levels Button", [&menu] { menu.ExitLevelsButton(); });

    // === Settings panel
    Panel settings = MakePanel("Settings Panel", canvasObject, false, pal.Ui(4));
    menu.settingsCanvasFade = settings.fade;
    menu._bgList.emplace_back(settings.background);
    b.BuildSettings(*settings.object, first);
    b.ExitButtonOn(*settings.object, "Exit Settings Button",
                   [&menu] { menu.ExitSettingsButton(); });

    // === Credits panel
    Panel credits = MakePanel("Credits Panel", canvasObject, false, pal.Ui(4));
    menu.creditCanvasFade = credits.fade;
    menu._bgList.emplace_back(credits.background);
    b.BuildCredits(*credits.object);
    b.ExitButtonOn(*credits.object, "Exit Credits Button", [&menu] { menu.ExitCreditButton(); });

    // === The dark overlay behind pop-ups (a press on it dismisses them) and the pop-ups' holder.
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

    // The shape of the screen picks the logo and how the interface scales.
    engine::Object& adaptive = engine::CreateObject("Adaptive Canvas Scaler");
    auto& adapt = adaptive.AddComponent<AdaptiveCanvasScaler>();
    adapt.canvasScalers = {&scaler, &overlayScaler};
    // The panels are laid out for a canvas 1080 units wide and at least 1920 tall (9 : 16).
    adapt.minCanvasHeight = 1920.0f;
    adapt.horizontalLogo = b.horizontalLogo;
    adapt.verticalLogo = b.verticalLogo;
}

}  // namespace MenuScene
