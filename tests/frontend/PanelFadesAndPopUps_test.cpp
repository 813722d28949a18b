/*
 * Checks how a UI panel fades in and out, and how pop-ups built from a template slide in, take one
 * answer and go. Both fixtures assemble a small canvas by hand in a bare runtime, then count
 * frames, since most expectations hold for one exact frame. Fades drive the alpha of a PanelGroup
 * along with its interactable and blocksRaycasts flags, and simulated presses show what those
 * flags let through. The pop-up manager uses the same fade for its overlay and takes the font from
 * the language manager, so both are wired before a pop-up is made.
 */
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/input/PointerEvents.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/text/Text.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/UiKit.h"
#include "frontend/CanvasFadeUtility.h"
#include "frontend/LanguageManager.h"
#include "frontend/PopUp.h"
#include "frontend/PopUpManager.h"

namespace panel_fades_and_pop_ups_test {
namespace {

// Hears presses that get past the UI.
class WorldPress : public engine::Component, public engine::PointerDownHandler {
  public:
    void OnPointerDown(engine::PointerEventData&) override { ++presses; }
    int presses = 0;
};

// Sets a panel of 800 by 600 over a world collider that covers the whole screen, with a button in
// the panel's middle. The panel starts hidden: clear, not interactable and not blocking. A press
// at (400, 300) therefore goes to the board or is stopped by the panel, depending on the group's
// flags.
class PanelFade : public ::testing::Test {
  protected:
    PanelFade() {
        rt.Service<engine::PointerEvents>();
        engine::Object& world = rt.CreateObject("Board");
        world.AddComponent<engine::BoxCollider2D>().size = {2000, 2000};
        board = &world.AddComponent<WorldPress>();
        auto& canvas = uikit::MakeCanvas(rt);
        auto& image = uikit::MakeImage(rt, canvas.GetObject(), "Panel", {800, 600});
        group = &image.GetObject().AddComponent<engine::PanelGroup>();
        group->alpha = 0;
        group->interactable = false;
        group->blocksRaycasts = false;
        fade = &image.GetObject().AddComponent<CanvasFadeUtility>();
        fade->_canvasGroup = engine::Ref<engine::PanelGroup>(group);
        button = &uikit::MakeButton(rt, image.GetObject(), "Button", {100, 100});
        button->onClick.AddListener([this] { ++clicks; });
    }
    // Presses the middle of the screen within one frame; true when the board heard it.
    bool PressReachesBoard() {
        // The counter runs on through a test, so only its change tells about this press.
        int before = board->presses;
        auto& input = rt.Service<engine::InputSystem>();
        input.FeedPointerDown({400, 300});
        input.FeedPointerUp({400, 300});
        // Press and release are fed before a single step, so each call costs one frame. Tests
        // count on that when they use a press as one frame of a fade.
        rt.Step();
        return board->presses > before;
    }

    engine::Runtime rt;
    WorldPress* board;
    engine::PanelGroup* group;
    CanvasFadeUtility* fade;
    engine::Button* button;
    int clicks = 0;
};

TEST_F(PanelFade, TurnOn_BlocksAtOnceAndBecomesInteractableExactlyAtOne) {
    // At 60 frames a second 0.05 s is three frames: the press below is the first and the two steps
    // after it are the second and third.
    fade->TurnOnCanvas(0.05f, 0);
    EXPECT_TRUE(fade->canvasOn);
    EXPECT_TRUE(group->blocksRaycasts);
    EXPECT_FALSE(group->interactable);
    EXPECT_FALSE(PressReachesBoard());  // frame 1 of 3
    EXPECT_GT(group->alpha, 0.0f);
    EXPECT_LT(group->alpha, 1.0f);
    rt.Step();
    EXPECT_LT(group->alpha, 1.0f);
    EXPECT_FALSE(group->interactable);
    rt.Step();
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_TRUE(group->interactable);
    // The flag alone could be set without effect; a real click on the button shows that the panel
    // now takes input.
    uikit::Click(rt, {400, 300});
    EXPECT_EQ(clicks, 1);
}

TEST_F(PanelFade, TurnOff_StopsInteractionAtOnceAndReleasesInputExactlyAtZero) {
    // A fade of zero length is complete after one step, which gives the test a fully shown panel
    // to start from.
    fade->TurnOnCanvas(0, 0);
    rt.Step();
    ASSERT_TRUE(group->interactable);
    fade->TurnOffCanvas(0.05f, 0.1f);
    EXPECT_FALSE(group->interactable);
    // The panel still has full alpha here, yet the click must not reach the button, because
    // interaction ends when the fade-out is asked for and not when it starts.
    uikit::Click(rt, {400, 300});
    EXPECT_EQ(clicks, 0);
    // Two frames gone; the alpha holds through the 0.1 s delay.
    rt.Step(4);
    EXPECT_EQ(group->alpha, 1.0f);
    // The delay of 0.1 s is six frames: two in the click and four in the step before. This is the
    // first of the three fading frames, and the two presses below are the others.
    rt.Step();
    EXPECT_LT(group->alpha, 1.0f);
    EXPECT_FALSE(PressReachesBoard());
    // The press is still blocked in the very frame that ends the fade: the alpha is 0 afterwards,
    // but input gets through from the next frame on.
    EXPECT_FALSE(PressReachesBoard());
    EXPECT_EQ(group->alpha, 0.0f);
    EXPECT_FALSE(group->blocksRaycasts);
    EXPECT_TRUE(PressReachesBoard());
}

TEST_F(PanelFade, StaleFadeOut_DoesNotReleaseAPanelShownAgain) {
    fade->TurnOnCanvas(0, 0);
    rt.Step();
    // The fade-out gets one frame and is still unfinished when the panel is turned on again, so
    // its end falls into the time when the panel should be shown.
    fade->TurnOffCanvas(0.05f, 0);
    rt.Step();
    fade->TurnOnCanvas(0.05f, 0);
    // Both fades run: the on's first update and the off's second land in the same frame.
    rt.Step(4);
    EXPECT_TRUE(fade->canvasOn);
    EXPECT_EQ(group->alpha, 1.0f);
    // When the old fade-out ends it must leave these flags alone; clearing them would let presses
    // fall through a visible panel.
    EXPECT_TRUE(group->blocksRaycasts);
    EXPECT_TRUE(group->interactable);
    EXPECT_FALSE(PressReachesBoard());
}

TEST_F(PanelFade, TwoFadesOnOnePanel_BothDeliverUntilEachEnds) {
    std::vector<float> seen;
    fade->TurnOnCanvas(0.1f, 0);
    rt.Step(3);
    // Already shown: turning on again jumps to 0 and fades in again beside the first fade.
    fade->TurnOnCanvas(0.05f, 0);
    // Six frames are more than either fade has left, so the last value recorded is the one at
    // rest.
    for (int i = 0; i < 6; ++i) {
        rt.Step();
        seen.push_back(group->alpha);
    }
    // The second fade ends first at exactly 1; the first, still running, then pulls the alpha
    // back under 1 and ends at 1 on its own last frame.
    EXPECT_EQ(seen.back(), 1.0f);
    // The alpha has to dip below 1 somewhere in the recorded frames, while the value at rest above
    // is exactly 1.
    EXPECT_LT(*std::min_element(seen.begin(), seen.end()), 1.0f);
    EXPECT_TRUE(group->interactable);
}

// Wires a PopUpManager to an overlay fade, a holder and a LanguageManager on a canvas of 800 by
// 600. The runtime owns the objects, and the raw pointers kept here are for the tests'
// convenience.
class PopUps : public ::testing::Test {
  protected:
    PopUps() {
        rt.Service<engine::PointerEvents>();
        canvas = &uikit::MakeCanvas(rt, {800, 600});
        auto& overlayImage = uikit::MakeImage(rt, canvas->GetObject(), "Overlay", {800, 600});
        overlayGroup = &overlayImage.GetObject().AddComponent<engine::PanelGroup>();
        overlay = &overlayImage.GetObject().AddComponent<CanvasFadeUtility>();
        overlay->_canvasGroup = engine::Ref<engine::PanelGroup>(overlayGroup);
        auto& holder = uikit::MakeRect(rt, canvas->GetObject(), "PopUps", {800, 600});
        engine::Object& managerObj = rt.CreateObject("PopUpManager");
        manager = &managerObj.AddComponent<PopUpManager>();
        languages = &managerObj.AddComponent<LanguageManager>();
        languages->Torvy = engine::Font::Find("DejaVu Sans");
        languages->Noto_CH = engine::Font::Find("Noto Sans CJK SC");
        manager->overlayCanvasFade = engine::Ref<CanvasFadeUtility>(overlay);
        manager->t_popUp = engine::Ref<engine::RectTransform>(&holder);
        manager->languageManager = engine::Ref<LanguageManager>(languages);
        // The template is a name and a function that builds the object, so a pop-up comes from a
        // fresh run of BuildTemplate and not from a shared instance.
        manager->popUp = {"PopUp", [this]() -> engine::Object& { return BuildTemplate(); }};
    }

    // Builds the root with a message and two buttons 100 units below its centre, one 100 to the
    // left and one 100 to the right. Once the pop-up rests in the middle of the 800 by 600 canvas,
    // yes is at (300, 200) and no at (500, 200).
    engine::Object& BuildTemplate() {
        engine::Object& root = rt.CreateObject("PopUp");
        root.AddComponent<engine::RectTransform>().SetSizeDelta({400, 300});
        auto& p = root.AddComponent<PopUp>();
        // Makes a text box of 150 by 50 under the given parent and hands back a reference to its
        // text, ready for the PopUp's fields.
        auto label = [&](engine::Object& parent, const char* name) {
            auto& r = uikit::MakeRect(rt, parent, name, {150, 50});
            return engine::Ref<engine::Text>(&r.GetObject().AddComponent<engine::Text>());
        };
        p.message = label(root, "Message");
        auto& yes = uikit::MakeButton(rt, root, "Yes", {150, 80}, {-100, -100});
        auto& no = uikit::MakeButton(rt, root, "No", {150, 80}, {100, -100});
        p.yes = label(yes.GetObject(), "YesText");
        p.no = label(no.GetObject(), "NoText");
        p.yesButton = engine::Ref<engine::Button>(&yes);
        p.noButton = engine::Ref<engine::Button>(&no);
        return root;
    }

    engine::Runtime rt;
    engine::Canvas* canvas;
    engine::PanelGroup* overlayGroup;
    CanvasFadeUtility* overlay;
    PopUpManager* manager;
    LanguageManager* languages;
};

TEST_F(PopUps, SlideInAndOut_ThenGone) {
    // Set before the pop-up is made, because the font is expected on its texts as soon as
    // GeneratePopUp returns.
    languages->currentLanguage = 8;
    PopUp* p = manager->GeneratePopUp("Quit?", "Yes", "No");
    ASSERT_NE(p, nullptr);
    // A reference and not a raw pointer: it turns false once the object is destroyed, which is
    // what the end of the test asks.
    engine::Ref<engine::Object> obj(&p->GetObject());
    EXPECT_EQ(p->message->text, "Quit?");
    EXPECT_EQ(p->yes->text, "Yes");
    EXPECT_EQ(p->no->font, languages->Noto_CH);
    EXPECT_EQ(obj->GetTransform().Parent(), &manager->t_popUp->GetTransform());
    EXPECT_EQ(obj->GetTransform().LocalPosition(), glm::vec3(0, 1500, 0));
    EXPECT_EQ(obj->GetTransform().LocalScale(), glm::vec3(1));
    // The slide from y 1500 to 0 takes 15 frames. After 14 it is still on its way, and the 15th
    // must land on exactly 0.
    rt.Step(14);
    EXPECT_GT(obj->GetTransform().LocalPosition().y, 0.0f);
    rt.Step();
    EXPECT_EQ(obj->GetTransform().LocalPosition(), glm::vec3(0));
    // One listener is there before the caller adds any: the guard that allows a single answer.
    EXPECT_EQ(p->yesButton->onClick.ListenerCount(), 1u);

    // The overlay is shown by hand first, so that its switching off can be put down to ClosePopUp.
    overlay->TurnOnCanvas(0, 0);
    manager->ClosePopUp(obj.Get());
    EXPECT_FALSE(overlay->canvasOn);
    rt.Step(15);
    EXPECT_EQ(obj->GetTransform().LocalPosition(), glm::vec3(0, -1500, 0));
    EXPECT_EQ(overlayGroup->alpha, 0.0f);
    // The object outlives the slide: it is still there 17 frames after the close and gone on the
    // 18th.
    rt.Step(2);
    EXPECT_TRUE(obj);
    rt.Step();
    EXPECT_FALSE(obj);
}

TEST_F(PopUps, AnswersOnce_SecondClickDuringSlideOutReachesNobody) {
    // Regression: a second click during the slide-out used to reach the caller's handler again.
    PopUp* p = manager->GeneratePopUp("Clear progress?", "Yes", "No");
    engine::Object* obj = &p->GetObject();
    int yes = 0, no = 0;
    // The handlers close the pop-up and count, so the first answer starts the slide-out during
    // which the second clicks arrive.
    p->yesButton->onClick.AddListener([&] {
        manager->ClosePopUp(obj);
        ++yes;
    });
    p->noButton->onClick.AddListener([&] {
        manager->ClosePopUp(obj);
        ++no;
    });
    rt.Step(15);
    // The yes button stands at screen (300, 200).
    uikit::Click(rt, {300, 200});
    EXPECT_EQ(yes, 1);
    // Answering switches off both buttons, not just the one pressed, so a late "No" cannot follow
    // a "Yes".
    EXPECT_FALSE(p->yesButton->interactable);
    EXPECT_FALSE(p->noButton->interactable);
    // Click the buttons where they are now, part way down.
    glm::vec2 yesAt = glm::vec2(p->yesButton->GetTransform().Position());
    glm::vec2 noAt = glm::vec2(p->noButton->GetTransform().Position());
    auto& input = rt.Service<engine::InputSystem>();
    // Both positions are read before any press is fed, and both presses go into the one step
    // below, so the buttons have not slid away from under them.
    for (glm::vec2 at : {yesAt, noAt}) {
        input.FeedPointerDown(at);
        input.FeedPointerUp(at);
    }
    rt.Step();
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(no, 0);
}

TEST_F(PopUps, EachPopUpIsFresh_ListenersNeverPileAndLaterDrawsAbove) {
    PopUp* first = manager->GeneratePopUp("A", "Yes", "No");
    int answers = 0;
    first->yesButton->onClick.AddListener([&] { ++answers; });
    PopUp* second = manager->GeneratePopUp("B", "Yes", "No");
    second->yesButton->onClick.AddListener([&] { ++answers; });
    // Nothing has been closed in between, so both pop-ups exist at once, each with buttons and
    // listener lists of its own.
    EXPECT_NE(first, second);
    EXPECT_EQ(second->yesButton->onClick.ListenerCount(), 2u);  // the answer-once guard and ours
    // After the slide both stand in the same place and overlap fully, so only their order under
    // the holder decides which one the press hits.
    rt.Step(15);
    EXPECT_EQ(first->GetTransform().Position(), second->GetTransform().Position());
    EXPECT_GT(second->GetTransform().SiblingIndex(), first->GetTransform().SiblingIndex());
    // The press lands on the later one only.
    uikit::Click(rt, {300, 200});
    EXPECT_EQ(answers, 1);
    // The guard acts on the pop-up that was answered; the one beneath stays ready for its own
    // answer.
    EXPECT_FALSE(second->yesButton->interactable);
    EXPECT_TRUE(first->yesButton->interactable);
}

}  // namespace
}  // namespace panel_fades_and_pop_ups_test
