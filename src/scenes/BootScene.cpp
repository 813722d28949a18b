/*
 * Builds the boot screen in code: a camera, the fader, a logo canvas and a studio canvas with the
 * loading bar. Small helpers make a child object, place its rectangle and give it an image, and
 * the functions for the logo, the mark and the bar compose their pictures from these. Build
 * registers the sprites and sets the screen size before it makes an object, and at the end hands
 * the start-up controller the parts it works with.
 */
#include "scenes/BootScene.h"

#include <string>
#include <string_view>

#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Selectable.h"
#include "frontend/SceneFader.h"
#include "frontend/StartUpManager.h"
#include "scenes/PieceSprites.h"
#include "scenes/UiParts.h"

namespace BootScene {
namespace {

using engine::Color;
using UiParts::Hex;

// The game's light theme and the first colours of the level palette.
const Color kWhitePurple = Hex(0xf3eefb);
const Color kDarkPurple = Hex(0x3a2b5c);
const Color kBrightPurple = Hex(0x9b7bd4);
const Color kLetterColors[] = {Hex(0x9b7bd4), Hex(0xf2a0b6), Hex(0x7fc8c0), Hex(0xf6c77b),
                               Hex(0x8fb6e8)};

// Positions and sizes in this scene are in units of this portrait layout, not in screen pixels;
// the canvas scalers take it as their reference.
constexpr glm::vec2 kReference{1080.0f, 2340.0f};

engine::Object& Child(const char* name, engine::Object& parent) {
    engine::Object& o = engine::CreateObject(name);
    o.GetTransform().SetParent(&parent.GetTransform(), false);
    return o;
}

// The pivot is fixed at the centre, so a position places the middle of the rectangle. With equal
// anchors the size is the real one; with anchors from 0 to 1 it is added to the parent's, so a
// zero size fills the parent.
engine::RectTransform& Rect(engine::Object& o, glm::vec2 anchorMin, glm::vec2 anchorMax,
                            glm::vec2 position, glm::vec2 size) {
    return UiParts::Rect(o, anchorMin, anchorMax, {0.5f, 0.5f}, position, size);
}

// Both anchors sit at the parent's centre, so positions are offsets from there with y pointing up.
// Raycasts are off because these shapes are decoration and must not take a touch. The image is
// returned so that a caller can still change it, as the logo's track does with its type.
engine::Image& Shape(engine::Object& parent, const char* name, std::string_view sprite,
                     glm::vec2 position, glm::vec2 size, Color color) {
    engine::Object& o = Child(name, parent);
    Rect(o, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    auto& image = o.AddComponent<engine::Image>();
    image.sprite = std::string(sprite);
    image.color = color;
    image.raycastTarget = false;
    return image;
}

// The order decides which canvas lies on top: the logo has 1, the studio 2 and the fader 32767. A
// match of 0.5 weighs the screen's width and height equally when scaling.
engine::Object& ScreenCanvas(const char* name, int order) {
    engine::Object& o = engine::CreateObject(name);
    o.AddComponent<engine::Canvas>().sortingOrder = order;
    auto& scaler = o.AddComponent<engine::CanvasScaler>();
    scaler.referenceResolution = kReference;
    scaler.matchWidthOrHeight = 0.5f;
    return o;
}

// The game's name spelt in board pieces standing on a track: each letter a few cells of a
// five-row grid, the O the ring itself, and the goal at the end of the track.
void GameLogo(engine::Object& parent) {
    static const char* const kLetters[5][5] = {
        {"###", ".#.", ".#.", ".#.", ".#."},  // T
        {"...", "...", "...", "...", "..."},  // O: the ring, drawn below
        {"##.", "#.o", "##.", "#.#", "#.#"},  // R
        {"#.#", "#.#", "#.#", "#.#", ".h."},  // V
        {"#.#", "#.#", ".#.", ".#.", ".p."},  // Y
    };
    constexpr float kCell = 44.0f;
    constexpr float kPitch = 52.0f;
    constexpr float kLetterWidth = 2.0f * kPitch + kCell;
    constexpr float kLetterGap = 36.0f;
    // A letter is 2 * 52 + 44 = 148 wide, so five letters and four gaps of 36 take 884 of the 1080
    // reference units.
    constexpr float kWidth = 5.0f * kLetterWidth + 4.0f * kLetterGap;
    const float left = -kWidth * 0.5f;
    const float top = 2.0f * kPitch + 60.0f;

    engine::Object& logo = Child("Game Logo", parent);
    Rect(logo, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {kWidth, 5.0f * kPitch});
    // The top row is centred at 164 and the fifth at -44, so its cells end at -66. Another 46 down
    // puts the track's centre at -112, which leaves 36 clear above its upper edge.
    float trackY = top - 4.0f * kPitch - kCell * 0.5f - 46.0f;
    Shape(logo, "Track", "roundedRect", {0.0f, trackY}, {kWidth + 40.0f, 20.0f}, kDarkPurple).type =
        engine::Image::Type::Sliced;
    Shape(logo, "Goal", PieceSprites::kGoal, {kWidth * 0.5f + 20.0f, trackY}, {64.0f, 64.0f},
          kDarkPurple);
    for (int letter = 0; letter < 5; ++letter) {
        float x0 = left + static_cast<float>(letter) * (kLetterWidth + kLetterGap) + kCell * 0.5f;
        Color color = kLetterColors[letter];
        for (int row = 0; row < 5; ++row) {
            for (int col = 0; col < 3; ++col) {
                char c = kLetters[letter][row][col];
                // The O is all dots and so draws no cell here, but its entry must stay: it keeps
                // the later letters in their places and their colours in step with the index.
                if (c == '.') continue;
                glm::vec2 at{x0 + static_cast<float>(col) * kPitch,
                             top - static_cast<float>(row) * kPitch};
                std::string_view sprite = "roundedRect";
                if (c == 'o') sprite = PieceSprites::kDisc;
                if (c == 'h') sprite = PieceSprites::kHexagon;
                if (c == 'p') sprite = PieceSprites::kPentagon;
                Shape(logo, "Cell", sprite, at, {kCell, kCell}, color);
            }
        }
    }
    // The middle of the second letter's slot: -442 + 148 + 36 + 74 = -184, where that letter's
    // middle column would stand. The height is that of the third row, so the ring is centred on
    // the word.
    float ringX = left + kLetterWidth + kLetterGap + kLetterWidth * 0.5f;
    float ringY = top - 2.0f * kPitch;
    Shape(logo, "Ring", PieceSprites::kRingSolid, {ringX, ringY},
          {kLetterWidth * 1.12f, kLetterWidth * 1.12f}, kDarkPurple);
    Shape(logo, "Ring Band", PieceSprites::kRingBand, {ringX, ringY},
          {kLetterWidth * 1.12f, kLetterWidth * 1.12f}, kLetterColors[1]);
}

// The studio's mark: a turning group seen from above, its circle carrying four pieces around a
// bolt, over three beads.
void StudioMark(engine::Object& parent) {
    engine::Object& mark = Child("Studio Mark", parent);
    Rect(mark, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 80.0f}, {420.0f, 420.0f});
    Shape(mark, "Circle", "circle_outline", {0.0f, 0.0f}, {400.0f, 400.0f}, kDarkPurple);
    Shape(mark, "Bolt", PieceSprites::kOctagon, {0.0f, 0.0f}, {120.0f, 120.0f}, kBrightPurple);
    Shape(mark, "Bolt Nut", PieceSprites::kHexagon, {0.0f, 0.0f}, {44.0f, 44.0f}, kWhitePurple);
    // At 125 from the centre an 80-wide piece reaches from 85 to 165, between the bolt's edge at
    // 60 and the circle's at 200.
    const glm::vec2 spots[] = {{0, 125}, {125, 0}, {0, -125}, {-125, 0}};
    const std::string_view sprites[] = {PieceSprites::kTriangle, "roundedRect",
                                        PieceSprites::kHalfCircle, PieceSprites::kDisc};
    for (int i = 0; i < 4; ++i) {
        // The offset of one skips the first letter colour, which has the same value as the bolt's
        // purple. The four pieces use indices 1 to 4, the last the palette has, so a fifth piece
        // would need another colour.
        Shape(mark, "Piece", sprites[i], spots[i], {80.0f, 80.0f}, kLetterColors[i + 1]);
    }
    for (int i = 0; i < 3; ++i) {
        Shape(mark, "Bead", PieceSprites::kDisc, {static_cast<float>(i - 1) * 70.0f, -290.0f},
              {40.0f, 40.0f}, kDarkPurple);
    }
}

// A loading bar in the look of a track: a dark groove that fills in the accent colour, with the
// ring riding on its end.
engine::Slider& LoadingBar(engine::Object& parent) {
    engine::Object& o = Child("Loading Slider", parent);
    // Anchored to the middle of the bottom edge, so the bar stays 260 units above it whatever the
    // canvas height.
    Rect(o, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 260.0f}, {640.0f, 28.0f});
    auto& groove = o.AddComponent<engine::Image>();
    groove.sprite = "roundedRect";
    groove.type = engine::Image::Type::Sliced;
    groove.color = engine::WithAlpha(kDarkPurple, 0.25f);
    groove.raycastTarget = false;
    engine::Object& fill = Child("Fill", o);
    auto& fillRect = Rect(fill, {0.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    auto& fillImage = fill.AddComponent<engine::Image>();
    fillImage.sprite = "roundedRect";
    fillImage.type = engine::Image::Type::Sliced;
    fillImage.color = kBrightPurple;
    fillImage.raycastTarget = false;
    engine::Object& handle = Child("Handle", o);
    // The anchors span the bar's full height, so the 28 given here is added to the bar's own 28:
    // the ring comes out 56 by 56, a square that stands out above and below the groove.
    auto& handleRect = Rect(handle, {0.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {56.0f, 28.0f});
    auto& ring = handle.AddComponent<engine::Image>();
    ring.sprite = std::string(PieceSprites::kRingSolid);
    ring.color = kDarkPurple;
    ring.raycastTarget = false;
    auto& slider = o.AddComponent<engine::Slider>();
    slider.fillRect = &fillRect;
    slider.handleRect = &handleRect;
    // It shows progress; the player cannot drag it.
    slider.interactable = false;
    // Set once both rectangles are assigned, and without a notification, since this is the
    // starting state and not a change of progress.
    slider.SetValueWithoutNotify(0.0f);
    return slider;
}

// The fader: its canvas, its group and one full-screen image.
SceneFader& MakeSceneFader() {
    engine::Object& faderObject = ScreenCanvas("Scene Fader", 32767);
    auto& faderGroup = faderObject.AddComponent<engine::PanelGroup>();
    // The fade image covers the whole screen and, unlike the shapes, does not turn off its own
    // raycasts, so the group does it for the canvas.
    faderGroup.blocksRaycasts = false;
    faderGroup.interactable = false;
    engine::Object& fadeImage = Child("Fade Image", faderObject);
    Rect(fadeImage, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    fadeImage.AddComponent<engine::Image>();
    return faderObject.AddComponent<SceneFader>();
}

}  // namespace

engine::Color BackgroundColor() {
    return kWhitePurple;
}

void BuildSceneFader() {
    engine::Runtime::BuildBatch batch(engine::Runtime::Current());
    MakeSceneFader();
}

void Register(engine::SceneManager& scenes) {
    scenes.Register(kName, [] { Build(); });
}

void Build() {
    PieceSprites::Register();
    engine::Runtime& rt = engine::Runtime::Current();
    rt.Service<engine::UiSystem>().SetScreenSize({static_cast<float>(engine::Screen::Width()),
                                                  static_cast<float>(engine::Screen::Height())});

    UiParts::MainCamera(kWhitePurple);

    SceneFader& fader = MakeSceneFader();

    engine::Object& logoCanvas = ScreenCanvas("Logo Canvas", 1);
    auto& logoGroup = logoCanvas.AddComponent<engine::PanelGroup>();
    logoGroup.blocksRaycasts = false;
    GameLogo(logoCanvas);

    engine::Object& studioCanvas = ScreenCanvas("Studio Canvas", 2);
    engine::Object& studioLogo = Child("Studio Logo", studioCanvas);
    Rect(studioLogo, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    StudioMark(studioLogo);
    // Hides the mark alone: the loading bar hangs on the canvas beside it, not under it, so this
    // switch does not touch the bar.
    studioLogo.SetActive(false);
    engine::Slider& slider = LoadingBar(studioCanvas);
    fader.loadingSlider = &slider;

    auto& startUp = engine::CreateObject("StartUpManager").AddComponent<StartUpManager>();
    startUp.logoCanvasGroup = &logoGroup;
    startUp.studioLogo = &studioLogo;
    startUp.loadingSlider = &slider;
}

}  // namespace BootScene
