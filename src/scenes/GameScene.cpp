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
#include "scenes/IconSprites.h"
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
    // The disc is fully transparent, yet it is the button's target graphic and spans the whole
    // 150-unit square, while the icon covers only 84. The icon gives up raycasts below so that it
    // does not take presses meant for the disc.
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
    // The group's state and the fader's canvasOn must start out agreeing. An overlay that is on
    // starts opaque and takes the presses; one that is off starts invisible and lets them through.
    group.alpha = on ? 1.0f : 0.0f;
    group.blocksRaycasts = on;
    group.interactable = on;
    auto& fader = o.AddComponent<CanvasFadeUtility>();
    fader._canvasGroup = &group;
    fader.canvasOn = on;
    return fader;
}

// The scene's audio: effects and music on their own buses, each with its volume fader.
struct SceneAudio {
    std::shared_ptr<engine::AudioMixerGroup> sfxBus;
    SFXPool* pool = nullptr;
    AudioFader* sfxFader = nullptr;
    AudioFader* musicFader = nullptr;
};

// The materials the tracks are drawn in.
struct TrackMaterials {
    std::shared_ptr<engine::Material> spline;
    std::shared_ptr<engine::Material> moveable;
    std::shared_ptr<engine::Material> trackShadow;
};

// The bars of the interface, with the buttons whose icons the theme recolours.
struct TopBar {
    engine::Object* object = nullptr;
    ScreenButton home;
    ScreenButton menu;
};
struct MenuBar {
    ScreenButton sound;
    ScreenButton music;
    ScreenButton dark;
};
struct BottomBar {
    ScreenButton previous;
    ScreenButton reset;
    ScreenButton next;
};

// The main camera, which also turns pointer positions on screen into world points.
engine::Camera& BuildCamera(engine::Runtime& rt) {
    engine::Camera& camera = UiParts::MainCamera(kDarkPurple);
    camera.orthographicSize = 6.4f;
    engine::Ref<engine::Camera> camRef(&camera);
    rt.Service<engine::PointerEvents>().screenToWorld = [camRef](glm::vec2 screen) {
        if (engine::Camera* c = camRef.Get())
            return glm::vec2(c->ScreenToWorldPoint({screen, 10.0f}));
        return screen;
    };
    return camera;
}

SceneAudio BuildAudio(SceneContent& content) {
    auto mixer = std::make_shared<engine::AudioMixer>("Game Mixer");
    SceneAudio sa;
    sa.sfxBus = mixer->AddGroup("SFX");
    auto musicBus = mixer->AddGroup("Music");
    mixer->ExposeVolume("SFXVolume", sa.sfxBus);
    mixer->ExposeVolume("MusicVolume", musicBus);

    engine::Object& audio = engine::CreateObject("Audio");
    sa.pool = &Child("SFX Pool", &audio).AddComponent<SFXPool>();
    sa.pool->masterVolume = sa.sfxBus;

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

    sa.sfxFader = &Child("SFX Fader", &audio).AddComponent<AudioFader>();
    sa.sfxFader->audioMixer = mixer;
    sa.sfxFader->volumeParam = "SFXVolume";
    sa.sfxFader->audioSource = &clickSource;
    sa.sfxFader->ac_Click = content.Clip("ac_Click");
    sa.musicFader = &Child("Music Fader", &audio).AddComponent<AudioFader>();
    sa.musicFader->audioMixer = mixer;
    sa.musicFader->volumeParam = "MusicVolume";
    sa.musicFader->audioSource = &clickSource;
    sa.musicFader->ac_Click = content.Clip("ac_Click");
    return sa;
}

DrawOnSplineManager& BuildDrawOnSplineManager(SceneContent& content, SFXPool& pool) {
    auto& drawOn = engine::CreateObject("DrawOnSplineManager").AddComponent<DrawOnSplineManager>();
    drawOn.sfxPool = &pool;
    for (int i = 0; i < 18; ++i) {
        std::string name = "drawOnSounds_" + std::to_string(i);
        drawOn.drawOnSounds.push_back(content.Clip(name));
    }
    return drawOn;
}

// The board's background, behind everything of the board.
engine::SpriteRenderer& BuildBackground() {
    engine::Object& bgObject = engine::CreateObject("Background");
    bgObject.GetTransform().SetPosition({0.0f, 0.0f, 5.0f});
    bgObject.GetTransform().SetLocalScale({200.0f, 200.0f, 1.0f});
    auto& bg = bgObject.AddComponent<engine::SpriteRenderer>();
    bg.sprite = engine::SpriteLibrary::Get("square");
    bg.sortingLayerName = "Background";
    bg.color = kBrightPurple;
    return bg;
}

TrackMaterials CreateTrackMaterials() {
    TrackMaterials m;
    m.spline = engine::Material::Create("Spline", kTrackPurple);
    m.moveable = engine::Material::Create("Moveable Spline", kBrightPurple);
    m.trackShadow = engine::Material::Create("Track Shadow", Color(0.0f));
    return m;
}

// The level builder beside the controller under "Managers", with the registries, templates,
// materials and the level's group parents it builds levels from.
LevelDesigner& BuildLevelDesigner(engine::Object& managers, GameManager& gm, SceneContent& content,
                                  const SceneAudio& sa, DrawOnSplineManager& drawOn,
                                  engine::SpriteRenderer& bg, const TrackMaterials& materials) {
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
    ld._RotationPivot = GroupTemplates::RotationPivot(sounds, sa.sfxBus);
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
    ld._splineMaterial = materials.spline;
    ld._movingSplineMaterial = materials.moveable;
    ld.lightPurple = kWhitePurple;
    ld.darkPurple = kTrackPurple;
    return ld;
}

// Hands the controller the scene's parts, colours, sounds and icon sprites.
void WireGameManager(GameManager& gm, LevelDesigner& ld, engine::Camera& camera,
                     const SceneAudio& sa, const TrackMaterials& materials, SceneContent& content) {
    gm.cam = &camera;
    gm.levelDesigner = &ld;
    gm.sfxPool = sa.pool;
    gm.sfxAudioFader = sa.sfxFader;
    gm.musicAudioFader = sa.musicFader;
    gm.m_trackSpline = materials.trackShadow;
    gm.mSpline = materials.spline;
    gm.mMoveableSpline = materials.moveable;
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
}

// The level's number and name, the home button and the menu button.
TopBar BuildTopBar(engine::Object& canvasObject, GameManager& gm, LevelDesigner& ld) {
    TopBar t;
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

    t.home = MakeButton("Home Button", top, {0.0f, 0.5f}, {120.0f, 30.0f}, "icon_home");
    t.menu = MakeButton("Menu Button", top, {1.0f, 0.5f}, {-120.0f, 30.0f}, "icon_menu");
    t.home.button->onClick.AddListener([&gm] { gm.HomeButton(); });
    t.menu.button->onClick.AddListener([&gm] { gm.MenuButton(); });
    t.object = &top;
    return t;
}

// The bar the menu button opens: sound, music and dark mode in a column that drops from under
// the menu button. It leaves the level number and name free, and nothing of it stands where the
// menu button was: a second tap there is a press outside, which shuts it.
MenuBar BuildMenuBar(const TopBar& top, engine::Object& canvasObject, GameManager& gm) {
    MenuBar m;
    engine::Object& bar = Child("Menu Bar", top.object);
    Rect(bar, {1.0f, 0.5f}, {1.0f, 0.5f}, {0.5f, 1.0f}, {-120.0f, -55.0f}, {170.0f, 505.0f});
    // Halfway in luminance between the two themes' icon colours, so that the icons stand out on
    // it by the same ratio (3.3 : 1) in either theme.
    AddImage(bar, "roundedRect", Hex(0x9274c8));
    m.sound = MakeButton("Sound Button", bar, {0.5f, 1.0f}, {0.0f, -85.0f}, "");
    m.music = MakeButton("Music Button", bar, {0.5f, 1.0f}, {0.0f, -250.0f}, "");
    m.dark = MakeButton("Dark Mode Button", bar, {0.5f, 1.0f}, {0.0f, -415.0f}, "");
    m.sound.button->onClick.AddListener([&gm] { gm.ToggleSound(); });
    m.music.button->onClick.AddListener([&gm] { gm.ToggleMusic(); });
    m.dark.button->onClick.AddListener([&gm] { gm.DarkModeButton(); });
    bar.SetActive(false);
    auto& closer = top.object->AddComponent<CloseMenuOnOutsideClick>();
    closer.menuRoot = &bar;
    closer.menuButton = top.menu.object;
    closer.menuRaycaster = canvasObject.GetComponent<engine::Canvas>();
    gm.menuButton = top.menu.object;
    gm.menuBar = &bar;
    gm.soundButton = m.sound.icon;
    gm.musicButton = m.music.icon;
    gm.darkModeButton = m.dark.icon;
    return m;
}

// The previous, reset and next buttons.
BottomBar BuildBottomBar(engine::Object& canvasObject, GameManager& gm) {
    BottomBar b;
    engine::Object& bottom = Child("Bottom Bar", &canvasObject);
    Rect(bottom, {0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 80.0f}, {0.0f, 220.0f});
    b.previous =
        MakeButton("Previous Button", bottom, {0.5f, 0.5f}, {-300.0f, 0.0f}, "icon_previous");
    b.reset = MakeButton("Reset Button", bottom, {0.5f, 0.5f}, {0.0f, 0.0f}, "icon_reset");
    b.next = MakeButton("Next Button", bottom, {0.5f, 0.5f}, {300.0f, 0.0f}, "icon_next");
    b.previous.button->onClick.AddListener([&gm] { gm.PreviousButton(); });
    b.reset.button->onClick.AddListener([&gm] { gm.ResetButton(); });
    b.next.button->onClick.AddListener([&gm] { gm.NextButton(); });
    gm.incrementBack = b.previous.object;
    gm.incrementForward = b.next.object;
    gm.incrementBackwardButton = b.previous.button;
    gm.incrementForwardButton = b.next.button;
    return b;
}

// The interface canvas with its top bar, menu bar and bottom bar.
void BuildInterface(GameManager& gm, LevelDesigner& ld) {
    // The buttons name their pictograms in the sprite library.
    IconSprites::Register();
    engine::Object& canvasObject = engine::CreateObject("UI Canvas");
    canvasObject.AddComponent<engine::Canvas>().sortingOrder = 0;
    auto& scaler = canvasObject.AddComponent<engine::CanvasScaler>();
    scaler.referenceResolution = kReference;
    scaler.matchWidthOrHeight = 0.5f;
    auto& uiGroup = canvasObject.AddComponent<engine::PanelGroup>();
    gm.ui_Canvas = &uiGroup;

    const TopBar top = BuildTopBar(canvasObject, gm, ld);
    const MenuBar bar = BuildMenuBar(top, canvasObject, gm);
    const BottomBar bottom = BuildBottomBar(canvasObject, gm);
    gm.menuSprites = {top.home.icon, top.menu.icon,        bar.sound.icon,    bar.music.icon,
                      bar.dark.icon, bottom.previous.icon, bottom.reset.icon, bottom.next.icon};
}

// The overlays above the interface: the level-step one and the new-level one (on at start), and
// the thank-you text.
void BuildOverlays(GameManager& gm) {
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
}

// The language manager, which puts the thank-you text in the player's language.
void BuildLanguageManager(engine::Object& managers, GameManager& gm) {
    auto& lm = Child("LanguageManager", &managers).AddComponent<LanguageManager>();
    FrontEndWiring::AssignLanguages(lm);
    lm.isGameScene = true;
    lm.thanksforplaying = gm.thankYou;
    lm.uiElementsList = {gm.thankYou};
    gm.languageManager = &lm;
}

}  // namespace

// Neither lambda captures anything, so both can run long after this returns, and more than once.
// Build asks for the content itself, so it works whether or not the preload ran first.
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

    engine::Camera& camera = BuildCamera(rt);
    engine::CreateObject("WaypointMaster").AddComponent<WaypointMaster>();
    const SceneAudio audio = BuildAudio(content);
    DrawOnSplineManager& drawOn = BuildDrawOnSplineManager(content, *audio.pool);
    engine::SpriteRenderer& bg = BuildBackground();
    const TrackMaterials materials = CreateTrackMaterials();

    // The controller and the level builder.
    engine::Object& managers = engine::CreateObject("Managers");
    auto& gm = Child("GameManager", &managers).AddComponent<GameManager>();
    LevelDesigner& ld = BuildLevelDesigner(managers, gm, content, audio, drawOn, bg, materials);
    WireGameManager(gm, ld, camera, audio, materials, content);

    BuildInterface(gm, ld);
    BuildOverlays(gm);
    BuildLanguageManager(managers, gm);
    FrontEndWiring::AddInputHandler();

    BuildWinRoad(gm);

    if (content.records.worlds.worlds.empty()) ContentRefusal::Show(content.records.Errors());
}

}  // namespace GameScene
