#include "scenes/GameScene.h"

#include <memory>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "audio/SFXPool.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/PointerEvents.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingLayers.h"
#include "engine/text/Font.h"
#include "engine/text/Text.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Selectable.h"
#include "frontend/AudioFader.h"
#include "frontend/CanvasFadeUtility.h"
#include "frontend/CloseMenuOnOutsideClick.h"
#include "frontend/LanguageManager.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "pieces/PieceMover.h"
#include "scenes/AuthoringTemplates.h"
#include "scenes/Content.h"
#include "scenes/ContentRefusal.h"
#include "scenes/FrontEndWiring.h"
#include "scenes/GameSceneTemplates.h"
#include "scenes/GameSceneWinRoad.h"
#include "scenes/GroupTemplates.h"
#include "scenes/PieceTemplates.h"
#include "scenes/UiParts.h"
#include "track/SplineObject.h"
#include "track/WaypointMaster.h"

namespace GameScene {
namespace {

using engine::Color;
using UiParts::AddImage;
using UiParts::Child;
using UiParts::Hex;
using UiParts::Rect;

// The theme of the game screen: the pieces' templates are built in the same colours.
const Color kDarkPurple = PieceTemplates::Theme::kDarkPurple;
const Color kWhitePurple = PieceTemplates::Theme::kWhitePurple;
const Color kDarkestPurple = PieceTemplates::Theme::kDarkestPurple;
const Color kBrightPurple = PieceTemplates::Theme::kBrightPurple;
// The level builder's own colour for static tracks in the light theme.
const Color kTrackPurple = Hex(0x3a2b5c);

// The interface is laid out for a phone held upright.
constexpr glm::vec2 kReference{1080.0f, 2340.0f};

// What MakeButton made, for the wiring that follows it while the scene is built; the scene owns
// the objects, and the fields they are wired into hold them as handles.
struct ScreenButton {
    engine::Object* object = nullptr;
    engine::Button* button = nullptr;
    engine::Image* icon = nullptr;
};

// A round button with an icon on it, at a place anchored to a corner or an edge of the screen.
ScreenButton MakeButton(const char* name, engine::Object& parent, glm::vec2 anchor,
                        glm::vec2 position, const std::string& iconSprite) {
    ScreenButton b;
    engine::Object& o = Child(name, &parent);
    Rect(o, anchor, anchor, {0.5f, 0.5f}, position, {150.0f, 150.0f});
    auto& disc = AddImage(o, "circle", engine::WithAlpha(kWhitePurple, 0.0f));
    b.button = &o.AddComponent<engine::Button>();
    b.button->targetGraphic = &disc;
    engine::Object& icon = Child("Icon", &o);
    Rect(icon, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {84.0f, 84.0f});
    b.icon = &AddImage(icon, iconSprite, kDarkPurple);
    b.icon->raycastTarget = false;
    b.object = &o;
    return b;
}

engine::Text& AddText(engine::Object& o, const std::string& text, float size,
                      engine::TextAlignH align) {
    auto& t = o.AddComponent<engine::Text>();
    t.text = text;
    t.font = engine::Font::Find("DejaVu Sans");
    t.fontSize = size;
    t.alignH = align;
    t.alignV = engine::TextAlignV::Middle;
    t.wrapping = false;
    t.color = kDarkPurple;
    return t;
}

// A full-screen overlay that fades as one panel.
CanvasFadeUtility& MakeOverlay(const char* name, engine::Object& parent, Color color, bool on,
                               engine::Image*& image) {
    engine::Object& o = Child(name, &parent);
    Rect(o, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    image = &AddImage(o, "", color);
    auto& group = o.AddComponent<engine::PanelGroup>();
    group.alpha = on ? 1.0f : 0.0f;
    group.blocksRaycasts = on;
    group.interactable = on;
    auto& fader = o.AddComponent<CanvasFadeUtility>();
    fader._canvasGroup = &group;
    fader.canvasOn = on;
    return fader;
}

}  // namespace

void Register(engine::SceneManager& scenes) {
    scenes.Register(kName, [] { Build(); });
    // The content is read while the scene before (the boot scene's logo) is still showing.
    scenes.SetPreload(kName, [] { SceneContent::Get(); });
}

void Build() {
    SceneContent& content = SceneContent::Get();
    GameSceneTemplates::DefineSortingLayers();
    engine::Runtime& rt = engine::Runtime::Current();
    rt.Service<engine::UiSystem>().SetScreenSize({static_cast<float>(engine::Screen::Width()),
                                                  static_cast<float>(engine::Screen::Height())});

    // --- Camera
    engine::Camera& camera = UiParts::MainCamera(kDarkPurple);
    camera.orthographicSize = 6.4f;
    engine::Ref<engine::Camera> camRef(&camera);
    rt.Service<engine::PointerEvents>().screenToWorld = [camRef](glm::vec2 screen) {
        if (engine::Camera* c = camRef.Get())
            return glm::vec2(c->ScreenToWorldPoint({screen, 10.0f}));
        return screen;
    };

    engine::CreateObject("WaypointMaster").AddComponent<WaypointMaster>();

    // --- Audio: effects and music on their own buses, each with its volume fader.
    auto mixer = std::make_shared<engine::AudioMixer>("Game Mixer");
    auto sfxBus = mixer->AddGroup("SFX");
    auto musicBus = mixer->AddGroup("Music");
    mixer->ExposeVolume("SFXVolume", sfxBus);
    mixer->ExposeVolume("MusicVolume", musicBus);

    engine::Object& audio = engine::CreateObject("Audio");
    auto& pool = Child("SFX Pool", &audio).AddComponent<SFXPool>();
    pool.masterVolume = sfxBus;

    engine::Object& musicObject = Child("Music", &audio);
    auto& musicSource = musicObject.AddComponent<engine::AudioSource>();
    musicSource.clip = content.Clip("music");
    musicSource.outputAudioMixerGroup = musicBus;
    musicSource.SetLoop(true);
    musicSource.SetVolume(0.5f);

    engine::Object& clickObject = Child("Click", &audio);
    auto& clickSource = clickObject.AddComponent<engine::AudioSource>();
    clickSource.playOnAwake = false;
    clickSource.outputAudioMixerGroup = mixer->Master();

    auto& sfxFader = Child("SFX Fader", &audio).AddComponent<AudioFader>();
    sfxFader.audioMixer = mixer;
    sfxFader.volumeParam = "SFXVolume";
    sfxFader.audioSource = &clickSource;
    sfxFader.ac_Click = content.Clip("ac_Click");
    auto& musicFader = Child("Music Fader", &audio).AddComponent<AudioFader>();
    musicFader.audioMixer = mixer;
    musicFader.volumeParam = "MusicVolume";
    musicFader.audioSource = &clickSource;
    musicFader.ac_Click = content.Clip("ac_Click");

    auto& drawOn = engine::CreateObject("DrawOnSplineManager").AddComponent<DrawOnSplineManager>();
    drawOn.sfxPool = &pool;
    for (int i = 0; i < 18; ++i) {
        std::string name = "drawOnSounds_" + std::to_string(i);
        drawOn.drawOnSounds.push_back(content.Clip(name));
    }

    // --- Board background, behind everything of the board.
    engine::Object& bgObject = engine::CreateObject("Background");
    bgObject.GetTransform().SetPosition({0.0f, 0.0f, 5.0f});
    bgObject.GetTransform().SetLocalScale({200.0f, 200.0f, 1.0f});
    auto& bg = bgObject.AddComponent<engine::SpriteRenderer>();
    bg.sprite = engine::SpriteLibrary::Get("square");
    bg.sortingLayerName = "Background";
    bg.color = kBrightPurple;

    // --- Materials
    auto mSpline = engine::Material::Create("Spline", kTrackPurple);
    auto mMoveable = engine::Material::Create("Moveable Spline", kBrightPurple);
    auto mTrackShadow = engine::Material::Create("Track Shadow", Color(0.0f));

    // --- Controller and level builder
    engine::Object& managers = engine::CreateObject("Managers");
    auto& gm = Child("GameManager", &managers).AddComponent<GameManager>();
    auto& ld = Child("LevelDesigner", &managers).AddComponent<LevelDesigner>();

    ld.gameManager = &gm;
    ld.drawOnSplineManager = &drawOn;
    ld.worlds = content.Hold(content.records.worlds.worlds);
    if (content.records.worlds.hasBonusWorld) {
        ld.bonusWorld = content.Hold(content.records.worlds.bonusWorld);
    }
    ld.colorSets = content.Hold(content.records.palettes.colorSets);
    if (!content.records.instruments.instruments.empty()) {
        ld.xylophone = content.Hold(content.records.instruments.instruments.front());
    }
    ld._bg = &bg;
    PieceTemplates::SoundSource sounds = [&content](const std::string& name) {
        return content.Clip(name);
    };
    ld._piece = PieceTemplates::Piece(sounds);
    ld._ring = PieceTemplates::Ring(sounds);
    ld._goal = PieceTemplates::Goal();
    ld._splineAglet = GameSceneTemplates::Aglet();
    ld.tightRectSprite = engine::SpriteLibrary::Get("roundedRect");
    ld._RotationPivot = GroupTemplates::RotationPivot(sounds, sfxBus);
    ld._SlidingPivot = GroupTemplates::SlidingPivot(sounds);
    engine::Object& groups = engine::CreateObject("Level");
    ld._splinesGroup = &Child("Splines", &groups);
    ld._piecesGroup = &Child("Pieces", &groups);
    ld._junctionsGroup = &Child("Junctions", &groups);
    ld._junction = AuthoringTemplates::Junction();
    ld._editorSquaresGroup = &Child("Editor Squares", &groups);
    ld._rotationPivotsGroup = &Child("Rotation Pivots", &groups);
    ld._slidingPivotsGroup = &Child("Sliding Pivots", &groups);
    ld._rotationCircleGroup = &Child("Rotation Circles", &groups);
    ld._beadLinksGroup = &Child("Bead Links", &groups);
    ld._splineMaterial = mSpline;
    ld._movingSplineMaterial = mMoveable;
    ld.lightPurple = kWhitePurple;
    ld.darkPurple = kTrackPurple;

    gm.cam = &camera;
    gm.levelDesigner = &ld;
    gm.sfxPool = &pool;
    gm.sfxAudioFader = &sfxFader;
    gm.musicAudioFader = &musicFader;
    gm.m_trackSpline = mTrackShadow;
    gm.mSpline = mSpline;
    gm.mMoveableSpline = mMoveable;
    gm.darkPurple = kDarkPurple;
    gm.whitePurple = kWhitePurple;
    gm.darkestPurple = kDarkestPurple;
    gm.brightPurple = kBrightPurple;
    if (content.records.palettes.colorSets.size() > 1) {
        gm.uiColors = content.Hold(content.records.palettes.colorSets[1]);
    }
    // The start-up colouring reads the first entry before the first shuffle.
    gm.levelColorsInts = {0};
    for (int i = 0; i < 8; ++i) {
        gm.quarterNotes[static_cast<size_t>(i)] = content.Clip("quarterNotes_" + std::to_string(i));
    }
    gm.ac_win = content.Clip("ac_win");
    gm.ac_spinningticks = content.Clip("ac_spinningticks");
    gm.tutorialDot = GameSceneTemplates::TutorialDot();
    gm.soundOn = GameSceneTemplates::Icon("soundOn");
    gm.soundOff = GameSceneTemplates::Icon("soundOff");
    gm.musicOn = GameSceneTemplates::Icon("musicOn");
    gm.musicOff = GameSceneTemplates::Icon("musicOff");
    gm.sun = GameSceneTemplates::Icon("sun");
    gm.moon = GameSceneTemplates::Icon("moon");

    // --- Interface
    for (const char* icon :
         {"icon_home", "icon_menu", "icon_next", "icon_previous", "icon_reset"}) {
        GameSceneTemplates::Icon(icon);
    }
    engine::Object& canvasObject = engine::CreateObject("UI Canvas");
    canvasObject.AddComponent<engine::Canvas>().sortingOrder = 0;
    auto& scaler = canvasObject.AddComponent<engine::CanvasScaler>();
    scaler.referenceResolution = kReference;
    scaler.matchWidthOrHeight = 0.5f;
    auto& uiGroup = canvasObject.AddComponent<engine::PanelGroup>();
    gm.ui_Canvas = &uiGroup;

    engine::Object& top = Child("Top Bar", &canvasObject);
    Rect(top, {0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, -60.0f}, {0.0f, 260.0f});
    engine::Object& levelNum = Child("Level Number", &top);
    Rect(levelNum, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 30.0f}, {600.0f, 120.0f});
    auto& levelNumText = AddText(levelNum, "1", 96.0f, engine::TextAlignH::Center);
    engine::Object& levelName = Child("Level Name", &top);
    Rect(levelName, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -70.0f}, {900.0f, 80.0f});
    auto& levelNameText = AddText(levelName, "", 44.0f, engine::TextAlignH::Center);
    engine::Object& boardState = Child("Board State", &top);
    boardState.SetActive(false);
    auto& boardStateText = AddText(boardState, "Pause", 30.0f, engine::TextAlignH::Left);
    gm.levelNumText = &levelNumText;
    ld._levelText = &levelNameText;
    ld._boardStateText = &boardStateText;

    ScreenButton home = MakeButton("Home Button", top, {0.0f, 0.5f}, {120.0f, 30.0f}, "icon_home");
    ScreenButton menu = MakeButton("Menu Button", top, {1.0f, 0.5f}, {-120.0f, 30.0f}, "icon_menu");
    home.button->onClick.AddListener([&gm] { gm.HomeButton(); });
    menu.button->onClick.AddListener([&gm] { gm.MenuButton(); });

    // The bar the menu button opens: sound, music and dark mode in a column that drops from
    // under the menu button. It leaves the level number and name free, and nothing of it stands
    // where the menu button was: a second tap there is a press outside, which shuts it.
    engine::Object& bar = Child("Menu Bar", &top);
    Rect(bar, {1.0f, 0.5f}, {1.0f, 0.5f}, {0.5f, 1.0f}, {-120.0f, -55.0f}, {170.0f, 505.0f});
    // Halfway in luminance between the two themes' icon colours, so that the icons stand out on
    // it by the same ratio (3.3 : 1) in either theme.
    auto& barImage = AddImage(bar, "roundedRect", Hex(0x9274c8));
    ScreenButton soundB = MakeButton("Sound Button", bar, {0.5f, 1.0f}, {0.0f, -85.0f}, "");
    ScreenButton musicB = MakeButton("Music Button", bar, {0.5f, 1.0f}, {0.0f, -250.0f}, "");
    ScreenButton darkB = MakeButton("Dark Mode Button", bar, {0.5f, 1.0f}, {0.0f, -415.0f}, "");
    soundB.button->onClick.AddListener([&gm] { gm.ToggleSound(); });
    musicB.button->onClick.AddListener([&gm] { gm.ToggleMusic(); });
    darkB.button->onClick.AddListener([&gm] { gm.DarkModeButton(); });
    bar.SetActive(false);
    auto& closer = top.AddComponent<CloseMenuOnOutsideClick>();
    closer.menuRoot = &bar;
    closer.menuButton = menu.object;
    closer.menuRaycaster = canvasObject.GetComponent<engine::Canvas>();
    gm.menuButton = menu.object;
    gm.menuBar = &bar;
    gm.soundButton = soundB.icon;
    gm.musicButton = musicB.icon;
    gm.darkModeButton = darkB.icon;

    engine::Object& bottom = Child("Bottom Bar", &canvasObject);
    Rect(bottom, {0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 80.0f}, {0.0f, 220.0f});
    ScreenButton prev =
        MakeButton("Previous Button", bottom, {0.5f, 0.5f}, {-300.0f, 0.0f}, "icon_previous");
    ScreenButton reset =
        MakeButton("Reset Button", bottom, {0.5f, 0.5f}, {0.0f, 0.0f}, "icon_reset");
    ScreenButton next =
        MakeButton("Next Button", bottom, {0.5f, 0.5f}, {300.0f, 0.0f}, "icon_next");
    prev.button->onClick.AddListener([&gm] { gm.PreviousButton(); });
    reset.button->onClick.AddListener([&gm] { gm.ResetButton(); });
    next.button->onClick.AddListener([&gm] { gm.NextButton(); });
    gm.incrementBack = prev.object;
    gm.incrementForward = next.object;
    gm.incrementBackwardButton = prev.button;
    gm.incrementForwardButton = next.button;

    gm.menuSprites = {home.icon,  menu.icon, soundB.icon, musicB.icon,
                      darkB.icon, prev.icon, reset.icon,  next.icon};
    (void)barImage;

    // --- Overlays above the interface: the level-step one and the new-level one (on at start).
    engine::Object& overlays = engine::CreateObject("Overlay Canvas");
    overlays.AddComponent<engine::Canvas>().sortingOrder = 10;
    overlays.AddComponent<engine::CanvasScaler>().referenceResolution = kReference;
    engine::Image* fadeImage = nullptr;
    engine::Image* levelFadeImage = nullptr;
    gm.overlayFadeUtility =
        &MakeOverlay("Level Step Overlay", overlays, kBrightPurple, false, fadeImage);
    gm.overlayNewLevelFadeUtility =
        &MakeOverlay("New Level Overlay", overlays, kBrightPurple, true, levelFadeImage);
    gm.fade = fadeImage;
    gm.levelFade = levelFadeImage;
    // The level-step overlay only shows where the steps lead: presses go through it to the
    // buttons, so a player can step again or reset while it counts down.
    fadeImage->raycastTarget = false;
    engine::Object& steppedTo = Child("Stepped To Number", &fadeImage->GetObject());
    Rect(steppedTo, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {600.0f, 200.0f});
    auto& gameNum = AddText(steppedTo, "", 160.0f, engine::TextAlignH::Center);
    gameNum.color = kWhitePurple;
    gameNum.raycastTarget = false;
    gm.gameNum = &gameNum;
    engine::Object& thanks = Child("Thank You", &overlays);
    Rect(thanks, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, 200.0f});
    gm.thankYou = &AddText(thanks, "Thank you for playing!", 64.0f, engine::TextAlignH::Center);

    // --- The thank-you text in the player's language, and the back input.
    auto& lm = Child("LanguageManager", &managers).AddComponent<LanguageManager>();
    FrontEndWiring::AssignLanguages(lm);
    lm.isGameScene = true;
    lm.thanksforplaying = gm.thankYou;
    lm.uiElementsList = {gm.thankYou};
    gm.languageManager = &lm;
    FrontEndWiring::AddInputHandler();

    BuildWinRoad(gm);

    if (content.records.worlds.worlds.empty()) ContentRefusal::Show(content.records.Errors());
}

}  // namespace GameScene
