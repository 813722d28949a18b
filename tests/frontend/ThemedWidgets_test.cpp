// The menu's themed widgets on a small canvas, driven by real pointer events and frames.
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"
#include "engine/text/Text.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiKit.h"
#include "frontend/AdaptiveCanvasScaler.h"
#include "frontend/AutoScroll.h"
#include "frontend/BooleanToggle.h"
#include "frontend/CloseMenuOnOutsideClick.h"
#include "frontend/ExitButton.h"
#include "frontend/PieceButton.h"
#include "frontend/UI_Button.h"
#include "frontend/UI_Tab.h"

namespace themed_widgets_test {
namespace {

// Red rises and blue falls by 0.1 with each index, so no two entries share a colour and a test can
// tell which one a widget took. Entry(2), for example, is red 0.2 and blue 0.7.
engine::Color Entry(int i) {
    return {0.1f * static_cast<float>(i), 0.05f, 0.9f - 0.1f * static_cast<float>(i), 1.0f};
}

// Slot i of the list holds exactly Entry(i). The dark mode test relies on that when it compares a
// widget's colour with Entry instead of looking it up in the set.
ColorSet Palette(int entries) {
    ColorSet set;
    for (int i = 0; i < entries; ++i) set.colorList.push_back(Entry(i));
    return set;
}

class ThemedWidgets : public ::testing::Test {
  protected:
    ThemedWidgets() {
        rt.Service<engine::PointerEvents>();
        canvas = &uikit::MakeCanvas(rt);
    }
    // A pointer that moves onto a point and off again, a frame each.
    void HoverAt(glm::vec2 p) {
        // One call is one move and one frame. Leaving a widget therefore takes a second call with
        // a point off it, which is {5, 5} in these tests.
        rt.Service<engine::InputSystem>().FeedPointerMove(p);
        rt.Step();
    }
    // Counts 60 frames to the second and rounds to the nearest: 0.3 s gives 18.5, cut to 18.
    // Without the added half, a product just under a whole number would lose a frame.
    void Seconds(float s) { rt.Step(static_cast<int>(s * 60.0f + 0.5f)); }
    engine::AudioClipPtr Clip(const char* name) {
        return std::make_shared<engine::AudioClip>(name, 44100, std::vector<float>(4410, 0.1f));
    }
    // Taking the list also empties it, so a call counts the sounds since the previous call. Tests
    // call it once before the first hover to drop whatever was there.
    int Played(const std::string& clip) {
        int n = 0;
        for (const auto& s : rt.Service<engine::AudioSystem>().TakePlayed()) n += s.clip == clip;
        return n;
    }

    engine::Runtime rt;
    // Points into an object that the runtime made, so it holds good only as long as rt does.
    engine::Canvas* canvas;
    std::shared_ptr<const ColorSet> ui = std::make_shared<const ColorSet>(Palette(6));
};

struct SwitchParts {
    BooleanToggle* toggle;
    engine::Object* knob;
    engine::Image* inner;
};

// Builds the switch by hand with the knob at its off end. The ends lie 60 either side of the
// centre, and a knob 80 wide reaches 40 further, so at each end it stands flush with the edge of
// the 200 wide track.
SwitchParts MakeSwitch(engine::Runtime& rt, engine::Canvas& canvas,
                       std::shared_ptr<const ColorSet> ui,
                       std::shared_ptr<const ColorSet> accents) {
    auto& track = uikit::MakeImage(rt, canvas.GetObject(), "Track", {200, 80});
    auto& off = uikit::MakeRect(rt, track.GetObject(), "Start", {1, 1}, {-60, 0});
    auto& on = uikit::MakeRect(rt, track.GetObject(), "End", {1, 1}, {60, 0});
    auto& knob = uikit::MakeImage(rt, track.GetObject(), "Knob", {80, 80}, {-60, 0});
    auto& inner = uikit::MakeImage(rt, knob.GetObject(), "Inner", {50, 50});
    auto& toggle = track.GetObject().AddComponent<BooleanToggle>();
    toggle.g_Toggle = &knob.GetObject();
    toggle.sr_inner = &inner;
    toggle.start = &off.GetObject();
    toggle.end = &on.GetObject();
    toggle.uiColors = std::move(ui);
    toggle.colorSet = std::move(accents);
    toggle.grey = {0.5f, 0.5f, 0.5f, 1.0f};
    // The hover test measures growth against this scale, so it is taken before anything has
    // tweened the knob.
    toggle.baseScale = knob.GetTransform().LocalScale();
    // The tests read world positions straight after this call, before any frame has run, so the
    // layout has to be brought up to date here.
    rt.Service<engine::UiSystem>().UpdateLayout();
    return {&toggle, &knob.GetObject(), &inner};
}

// With six accents the draw runs from entry 1 to entry 4, leaving out the first and the last. The
// draw is random, so the test collects 200 of them. If the four are equally likely, the chance of
// missing one is negligible.
TEST_F(ThemedWidgets, BooleanToggle_OnDrawsAnAccentFromOneToCountMinusTwo_OffIsGreyAtOnce) {
    auto accents = std::make_shared<const ColorSet>(Palette(6));
    SwitchParts s = MakeSwitch(rt, *canvas, ui, accents);
    float startX = s.toggle->start->GetTransform().Position().x;
    float endX = s.toggle->end->GetTransform().Position().x;
    std::set<int> drawn;
    for (int i = 0; i < 200; ++i) {
        s.toggle->SetUpToggle(true);
        // No frame runs inside this loop, so the knob must already be at its end when SetUpToggle
        // returns. The same holds for the off case below.
        EXPECT_FLOAT_EQ(s.knob->GetTransform().Position().x, endX);
        for (int k = 0; k < 6; ++k) {
            if (s.inner->color == accents->colorList[static_cast<size_t>(k)]) drawn.insert(k);
        }
    }
    EXPECT_EQ(drawn, (std::set<int>{1, 2, 3, 4}));
    s.toggle->SetUpToggle(false);
    EXPECT_FLOAT_EQ(s.knob->GetTransform().Position().x, startX) << "no tween";
    EXPECT_EQ(s.inner->color, s.toggle->grey);
    EXPECT_FALSE(s.toggle->_on);

    // A switch by its own button glides over 0.15 s.
    s.toggle->Toggle();
    // Four frames are about 0.067 s, well inside the 0.15 s glide, so the knob must be strictly
    // between the ends. Six more make ten frames, about 0.167 s, which is past its end.
    rt.Step(4);
    float mid = s.knob->GetTransform().Position().x;
    EXPECT_GT(mid, startX);
    EXPECT_LT(mid, endX);
    rt.Step(6);
    EXPECT_FLOAT_EQ(s.knob->GetTransform().Position().x, endX);
    EXPECT_TRUE(s.toggle->_on);
}

TEST_F(ThemedWidgets, BooleanToggle_HoverGrowsTheKnobAndLeavingShrinksIt) {
    auto accents = std::make_shared<const ColorSet>(Palette(6));
    SwitchParts s = MakeSwitch(rt, *canvas, ui, accents);
    // The knob covers -100 to -20 from the track's centre, so a point at +40 is on the track but
    // clear of the knob. This shows that the whole track answers to the pointer.
    glm::vec2 onTrack = glm::vec2(s.toggle->GetTransform().Position()) + glm::vec2(40, 0);
    HoverAt(onTrack);
    Seconds(0.3f);
    EXPECT_NEAR(s.knob->GetTransform().LocalScale().x, 1.05f, 1e-4f);
    HoverAt({5, 5});
    Seconds(0.3f);
    EXPECT_NEAR(s.knob->GetTransform().LocalScale().x, 1.0f, 1e-4f);
}

TEST_F(ThemedWidgets, UI_Tab_StepsAndWrapsBothWays) {
    struct Case {
        int start;
        int step;
        int shown;
    };
    // The +3 case tells wrapping from a remainder: 3 modulo 2 would show option 1, but a step past
    // the end goes to option 0. A step below zero goes to the last option.
    const Case cases[] = {{1, +1, 0}, {0, -1, 1}, {0, +3, 0}, {0, +1, 1}, {1, -1, 0}};
    for (const Case& c : cases) {
        auto& text = uikit::MakeRect(rt, canvas->GetObject(), "Text", {200, 50})
                         .GetObject()
                         .AddComponent<engine::Text>();
        auto& tab = text.GetObject().AddComponent<UI_Tab>();
        tab.displayText = &text;
        tab.optionsList = {"Full screen", "Windowed"};
        tab.optionNum = c.start;
        tab.UpdateOption(c.step);
        EXPECT_EQ(tab.optionNum, c.shown) << c.start << " + " << c.step;
        EXPECT_EQ(text.text, tab.optionsList[static_cast<size_t>(c.shown)]);
    }
}

// Gives each widget its own images and texts, switches them all together, and compares each part
// with the palette entry expected for that mode.
TEST_F(ThemedWidgets, DarkMode_ColoursEachWidgetsPartsFromThePalette) {
    engine::Object& root = canvas->GetObject();
    auto img = [&](const char* name) { return &uikit::MakeImage(rt, root, name, {10, 10}); };
    auto txt = [&](const char* name) {
        return &uikit::MakeRect(rt, root, name, {10, 10}).GetObject().AddComponent<engine::Text>();
    };
    UI_Tab& tab = img("Tab")->GetObject().AddComponent<UI_Tab>();
    tab.uiColors = ui;
    tab.displayText = txt("Shown");
    tab.background = img("Background");
    tab.toggleLeft = img("Left");
    tab.toggleRight = img("Right");
    UI_Button& button = img("Button")->GetObject().AddComponent<UI_Button>();
    button.uiColors = ui;
    button.label = txt("Label");
    button.thickness = img("Thickness");
    button.button = img("Face");
    PieceButton& piece = img("Piece")->GetObject().AddComponent<PieceButton>();
    piece.uiColors = ui;
    piece.shadow = img("Shadow");
    piece.label = txt("PieceLabel");
    piece.darkPurpleList = {img("Edge")};
    piece.splineList = {img("Track")};
    auto accents = std::make_shared<const ColorSet>(Palette(6));
    SwitchParts s = MakeSwitch(rt, *canvas, ui, accents);
    s.toggle->purpleList = {img("Ring")};
    s.toggle->splineList = {img("Bar")};
    s.toggle->label = txt("SwitchLabel");

    // Dark comes first and light second on the same widgets, so the light pass also proves that
    // the dark colours are overwritten.
    for (bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        tab.ToggleDarkMode(dark);
        button.ToggleDarkMode(dark);
        piece.ToggleDarkMode(dark);
        s.toggle->ToggleDarkMode(dark);
        // Takes the dark entry first and the light one second, so e(2, 5) means entry 2 when dark
        // and entry 5 when light.
        auto e = [&](int darkEntry, int lightEntry) {
            return Entry(dark ? darkEntry : lightEntry);
        };
        EXPECT_EQ(tab.displayText->color, e(0, 3));
        EXPECT_EQ(tab.background->color, e(2, 5));
        EXPECT_EQ(tab.toggleLeft->color, e(0, 5));
        EXPECT_EQ(tab.toggleRight->color, e(0, 5));
        EXPECT_EQ(button.button->color, e(0, 3));
        EXPECT_EQ(button.label->color, e(2, 5));
        EXPECT_EQ(button.thickness->color, e(2, 5));
        // In light mode the piece and the switch use entry 1 for these parts, while the tab and
        // the button above use entries 3 and 5. In dark mode all four draw on entries 0 and 2.
        EXPECT_EQ(piece.darkPurpleList[0]->color, e(2, 1));
        EXPECT_EQ(piece.splineList[0]->color, e(0, 1));
        EXPECT_EQ(piece.label->color, e(2, 1));
        // The shadow has the label's colour in both modes, at a quarter of its opacity.
        EXPECT_EQ(piece.shadow->color, engine::WithAlpha(e(2, 1), 0.25f));
        EXPECT_EQ(s.toggle->purpleList[0]->color, e(2, 1));
        EXPECT_EQ(s.toggle->splineList[0]->color, e(0, 1));
        EXPECT_EQ(s.toggle->label->color, e(0, 1));
    }
}

TEST_F(ThemedWidgets, PieceButton_HoverGrowsAndSounds_LeavingShrinksSilently) {
    auto& face = uikit::MakeImage(rt, canvas->GetObject(), "Piece", {300, 100});
    auto& body = uikit::MakeRect(rt, face.GetObject(), "Body", {300, 100});
    auto& source = face.GetObject().AddComponent<engine::AudioSource>();
    source.playOnAwake = false;
    source.clip = Clip("ui_hover");
    auto& piece = face.GetObject().AddComponent<PieceButton>();
    // The pointer lands on the outer object, but the child body is what gets scaled, so the area
    // that catches the hover keeps its size while the body grows.
    piece.t_Button = &body.GetObject();
    piece.audioSource = &source;
    piece.baseScale = glm::vec3(1.0f);
    rt.Service<engine::UiSystem>().UpdateLayout();
    Played("ui_hover");
    HoverAt({400, 300});
    EXPECT_EQ(Played("ui_hover"), 1);
    Seconds(0.2f);
    EXPECT_NEAR(body.GetTransform().LocalScale().x, 1.05f, 1e-4f);
    HoverAt({5, 5});
    Seconds(0.2f);
    EXPECT_NEAR(body.GetTransform().LocalScale().x, 1.0f, 1e-4f);
    // The enter sound was already taken by the earlier count, so zero here covers both the leaving
    // and the shrink.
    EXPECT_EQ(Played("ui_hover"), 0);
}

// A hover starts a quarter turn with one sound, and isSpinning blocks further hovers until it
// ends. The angle is read back from the rotation, so it shows the net turn.
TEST_F(ThemedWidgets, ExitButton_SpinsAQuarterTurnPerHover_HoversDuringTheSpinAreIgnored) {
    auto& disc = uikit::MakeImage(rt, canvas->GetObject(), "Exit", {120, 120});
    auto& source = disc.GetObject().AddComponent<engine::AudioSource>();
    source.playOnAwake = false;
    source.clip = Clip("ui_exit");
    auto& exit = disc.GetObject().AddComponent<ExitButton>();
    exit.audioSource = &source;
    rt.Service<engine::UiSystem>().UpdateLayout();
    Played("ui_exit");
    auto angle = [&] {
        glm::vec3 e = glm::degrees(glm::eulerAngles(disc.GetTransform().LocalRotation()));
        return e.z;
    };
    HoverAt({400, 300});
    EXPECT_TRUE(exit.isSpinning);
    Seconds(0.1f);
    // Six frames into the spin the pointer leaves and returns. If that counted, the angle would
    // pass 90 degrees or a second sound would be heard.
    HoverAt({5, 5});
    HoverAt({400, 300});  // during the spin
    Seconds(0.6f);
    EXPECT_FALSE(exit.isSpinning);
    EXPECT_NEAR(angle(), 90.0f, 0.01f) << "one net quarter turn";
    EXPECT_EQ(Played("ui_exit"), 1);
    HoverAt({5, 5});
    HoverAt({400, 300});
    Seconds(0.6f);
    // A half turn can read back as +180 or -180 degrees, so the sign is dropped before comparing.
    EXPECT_NEAR(std::abs(angle()), 180.0f, 0.01f);
    EXPECT_EQ(Played("ui_exit"), 1);
}

TEST_F(ThemedWidgets, AutoScroll_StepsPerFrameFromTheTopAndStopsInPlace) {
    auto& view = uikit::MakeRect(rt, canvas->GetObject(), "View", {400, 300});
    auto& content = uikit::MakeRect(rt, view.GetObject(), "Content", {400, 2000});
    auto& scroll = view.GetObject().AddComponent<engine::ScrollRect>();
    scroll.content = &content;
    auto& autoScroll = view.GetObject().AddComponent<AutoScroll>();
    autoScroll.scrollRect = &scroll;
    // Starts away from the top and off centre, to show that switching on resets y to 0 and leaves
    // x at 7.
    content.GetTransform().SetLocalPosition({7.0f, 300.0f, 0.0f});
    autoScroll.TurnOnAutoScroll();
    EXPECT_EQ(content.GetTransform().LocalPosition(), glm::vec3(7.0f, 0.0f, 0.0f));
    rt.Step(10);
    EXPECT_FLOAT_EQ(content.GetTransform().LocalPosition().y, 5.0f);
    // Ten frames of 1/60 s moved the content by 5, or 0.5 a frame. Ten frames twice as long add
    // the same 5, where a speed per second would have added 10.
    rt.Step(10, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(content.GetTransform().LocalPosition().y, 10.0f) << "per frame, not second";
    autoScroll.TurnOffAutoScroll();
    rt.Step(10);
    EXPECT_FLOAT_EQ(content.GetTransform().LocalPosition().y, 10.0f);
}

TEST_F(ThemedWidgets, CloseMenuOnOutsideClick_OnlyAPressOutsideClosesTheMenu) {
    auto& menuRoot = uikit::MakeImage(rt, canvas->GetObject(), "Drop Down", {200, 200}, {0, 0});
    auto& item = uikit::MakeImage(rt, menuRoot.GetObject(), "Item", {100, 50});
    auto& opener = uikit::MakeImage(rt, canvas->GetObject(), "Opener", {50, 50}, {300, 200});
    // Hidden while the menu is open. The closer has to bring it back when it hides the menu, which
    // the last check looks for.
    opener.GetObject().SetActive(false);
    auto& closer = rt.CreateObject("Closer").AddComponent<CloseMenuOnOutsideClick>();
    closer.menuRoot = &menuRoot.GetObject();
    closer.menuButton = &opener.GetObject();
    closer.menuRaycaster = canvas;
    rt.Step();
    (void)item;
    uikit::Click(rt, {400, 300});  // on the item, inside the menu
    EXPECT_TRUE(menuRoot.GetObject().ActiveSelf());
    // The menu spans 300 to 500 across and the opener 675 to 725, so this point misses both.
    uikit::Click(rt, {20, 20});
    EXPECT_FALSE(menuRoot.GetObject().ActiveSelf());
    EXPECT_TRUE(opener.GetObject().ActiveSelf());
}

TEST_F(ThemedWidgets, AdaptiveCanvasScaler_PicksTheLogoAndSnapsTheMatch) {
    // The logo and the match switch at different aspects: 1000x1000 gives the vertical logo and 0,
    // 1125x1000 the horizontal logo but still 0, and 1920x1080 the horizontal logo and 1.
    struct Case {
        int w, h;
        bool horizontal;
        float match;
    };
    // a = 0.5 at an aspect of 1.125: the horizontal logo, while the match stays 0.
    const Case cases[] = {{1080, 2340, false, 0.0f},
                          {1125, 1000, true, 0.0f},
                          {1920, 1080, true, 1.0f},
                          {1000, 1000, false, 0.0f}};
    for (const Case& c : cases) {
        engine::Screen::ReportSize(c.w, c.h);
        auto& scalerObject = rt.CreateObject("Scaled");
        auto& scaler = scalerObject.AddComponent<engine::CanvasScaler>();
        // Halfway is neither of the expected results, so a 0 or a 1 afterwards must have been
        // written by the component.
        scaler.matchWidthOrHeight = 0.5f;
        auto& h = rt.CreateObject("Horizontal");
        auto& v = rt.CreateObject("Vertical");
        {
            // The references are filled in while the batch is open. The checks follow right after
            // the block with no frame between, so they count on the component having done its work
            // once the batch closes.
            engine::Runtime::BuildBatch batch(rt);
            auto& adapt = rt.CreateObject("Adaptive").AddComponent<AdaptiveCanvasScaler>();
            adapt.canvasScalers = {&scaler};
            adapt.horizontalLogo = &h;
            adapt.verticalLogo = &v;
        }
        EXPECT_EQ(h.ActiveSelf(), c.horizontal) << c.w << "x" << c.h;
        EXPECT_EQ(v.ActiveSelf(), !c.horizontal) << c.w << "x" << c.h;
        EXPECT_EQ(scaler.matchWidthOrHeight, c.match) << c.w << "x" << c.h;
    }
    // The screen size is not part of the runtime, so it would outlast this test. Putting the
    // default back keeps later tests in the same process on the size they expect.
    engine::Screen::ReportSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
}

}  // namespace
}  // namespace themed_widgets_test
