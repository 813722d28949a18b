/*
 * Completes a built game scene by attaching effects to objects the manager already refers to and
 * by creating a pop-up canvas and a group of managers. The camera and the thank-you text are both
 * optional, and the wiring that depends on one is skipped when it is null. The managers are
 * connected to each other first and then stored in the GameManager. The pop-up card is not built
 * along with them: the pop-up manager receives a factory for it.
 */
#include "scenes/GameSceneWinRoad.h"

#include <string>

#include "engine/render/Camera.h"
#include "engine/text/Font.h"
#include "engine/text/Text.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "frontend/EndCardTextAnim.h"
#include "frontend/LanguageManager.h"
#include "frontend/OrthoZoomPunchCurve.h"
#include "frontend/PopUp.h"
#include "frontend/PopUpManager.h"
#include "frontend/TMPRadialBurst.h"
#include "game/GameManager.h"
#include "game/ReviewManagerTorvy.h"
#include "scenes/Content.h"

namespace GameScene {
namespace {

// Portrait resolution handed to the canvas scaler. Sizes and positions here are in its units, so
// the 900 wide card leaves 90 on either side of 1080.
constexpr glm::vec2 kReference{1080.0f, 2340.0f};
const engine::Color kCard(0.953f, 0.933f, 0.984f, 1.0f);
const engine::Color kInk(0.227f, 0.169f, 0.361f, 1.0f);
const engine::Color kAccent(0.608f, 0.482f, 0.831f, 1.0f);

engine::Object& Child(const std::string& name, engine::Object& parent) {
    engine::Object& o = engine::CreateObject(name);
    o.GetTransform().SetParent(&parent.GetTransform(), false);
    return o;
}

// Both anchors are the same point, so the size stays fixed instead of stretching with the parent,
// and position is measured from that point to the rect's centre. An existing RectTransform is
// reused, so a repeated call just places it again.
engine::RectTransform& Rect(engine::Object& o, glm::vec2 anchor, glm::vec2 position,
                            glm::vec2 size) {
    auto* rect = o.GetComponent<engine::RectTransform>();
    if (rect == nullptr) rect = &o.AddComponent<engine::RectTransform>();
    rect->SetAnchors(anchor, anchor);
    rect->SetPivot({0.5f, 0.5f});
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(position);
    return *rect;
}

engine::Text& Label(engine::Object& o, float size, engine::Color color) {
    auto& t = o.AddComponent<engine::Text>();
    t.font = engine::Font::Find("DejaVu Sans");
    t.fontSize = size;
    t.alignH = engine::TextAlignH::Center;
    t.alignV = engine::TextAlignV::Middle;
    t.wrapping = true;
    t.color = color;
    return t;
}

// Returns the button and hands its text out through label, because the caller needs both. The text
// rect is 10 smaller than the button on every side: 320 by 120 inside 340 by 140.
engine::Button& AnswerButton(engine::Object& parent, const char* name, glm::vec2 position,
                             engine::Color color, engine::Ref<engine::Text>& label) {
    engine::Object& o = Child(name, parent);
    Rect(o, {0.5f, 0.5f}, position, {340.0f, 140.0f});
    auto& image = o.AddComponent<engine::Image>();
    image.sprite = "roundedRect";
    image.color = color;
    auto& button = o.AddComponent<engine::Button>();
    button.targetGraphic = &image;
    engine::Object& text = Child("Text", o);
    Rect(text, {0.5f, 0.5f}, {0.0f, 0.0f}, {320.0f, 120.0f});
    label = &Label(text, 56.0f, kCard);
    return button;
}

// The yes/no pop-up: a card with a question and two answers.
engine::Object& PopUpTemplate() {
    engine::Object& root = engine::CreateObject("PopUp");
    Rect(root, {0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, 600.0f});
    auto& card = root.AddComponent<engine::Image>();
    card.sprite = "roundedRect";
    card.color = kCard;
    auto& popUp = root.AddComponent<PopUp>();
    engine::Object& message = Child("Message", root);
    Rect(message, {0.5f, 0.5f}, {0.0f, 110.0f}, {800.0f, 260.0f});
    popUp.message = &Label(message, 64.0f, kInk);
    engine::Ref<engine::Text> yesText, noText;
    // With centres at -200 and 200 and a width of 340, the buttons' inner edges lie at -30 and 30,
    // leaving a gap of 60. Their outer edges at 370 stay within the card's half width of 450.
    popUp.yesButton = &AnswerButton(root, "Yes Button", {-200.0f, -170.0f}, kAccent, yesText);
    popUp.noButton = &AnswerButton(root, "No Button", {200.0f, -170.0f}, kInk, noText);
    popUp.yes = yesText;
    popUp.no = noText;
    return root;
}

}  // namespace

// Meant to run once per scene: a second call would add the effects, the canvas and the managers
// again, as only the language manager is looked up before being created.
void BuildWinRoad(GameManager& gm) {
    SceneContent& content = SceneContent::Get();

    // The camera is its own rig: its roll turns the view about the screen's centre, wherever the
    // board fit has put it.
    auto& punch = gm.GetObject().AddComponent<OrthoZoomPunchCurve>();
    // The punch component exists even without a camera; its camera list and rig are then left as
    // they were constructed.
    if (engine::Camera* camera = gm.cam.Get()) {
        punch.worldCameras.emplace_back(camera);
        punch.cameraRig = &camera->GetObject();
    }

    if (engine::Text* thanks = gm.thankYou.Get()) {
        // The burst comes first because the card animation keeps a pointer to it.
        auto& burst = thanks->GetObject().AddComponent<TMPRadialBurst>();
        burst.tmp = thanks;
        auto& card = thanks->GetObject().AddComponent<EndCardTextAnim>();
        card.burst = &burst;
        card.rootRT = thanks->GetObject().GetComponent<engine::RectTransform>();
    }

    // Pop-ups sit above the overlays, which the celebration has faded in by the time one opens.
    engine::Object& canvasObject = engine::CreateObject("PopUp Canvas");
    canvasObject.AddComponent<engine::Canvas>().sortingOrder = 20;
    auto& scaler = canvasObject.AddComponent<engine::CanvasScaler>();
    scaler.referenceResolution = kReference;
    scaler.matchWidthOrHeight = 0.5f;
    engine::Object& holder = Child("PopUps", canvasObject);
    // A zero-sized rect at the canvas's centre, so a card with centred anchors and zero position
    // placed under it sits in the middle of the screen.
    auto& holderRect = Rect(holder, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f});

    engine::Object& managers = engine::CreateObject("Win Road");
    // The scene's own language manager when it has one; the pop-ups speak the player's language.
    LanguageManager* languagesOfScene = gm.languageManager.Get();
    // Just a manager created here is given a font and the language records; one the scene already
    // has keeps its own settings.
    if (languagesOfScene == nullptr) {
        languagesOfScene = &Child("LanguageManager", managers).AddComponent<LanguageManager>();
        languagesOfScene->Torvy = engine::Font::Find("DejaVu Sans");
        languagesOfScene->languages = content.Hold(content.records.languages.languages);
    }
    LanguageManager& languages = *languagesOfScene;
    auto& popUps = Child("PopUpManager", managers).AddComponent<PopUpManager>();
    // The factory captures nothing, so it can be run long after this function has returned.
    popUps.popUp = {"PopUp", []() -> engine::Object& { return PopUpTemplate(); }};
    popUps.t_popUp = &holderRect;
    popUps.languageManager = &languages;
    auto& review = Child("ReviewManagerTorvy", managers).AddComponent<ReviewManagerTorvy>();
    review.gameManager = &gm;

    gm.languageManager = &languages;
    gm.popUpManager = &popUps;
    gm.reviewManagerTorvy = &review;
}

}  // namespace GameScene
