/*
 * Draws a whole UI through the real renderer into an offscreen window and checks the pixels that
 * come back. The fixture builds the world and both canvases and connects the render backend; a
 * test then steps a frame, reads the image and probes points or measures the ink of a text. Canvas
 * units equal screen pixels and the canvas centre is (240, 180), so a probe's coordinates can be
 * worked out from the layout numbers. Redraw counts are checked as well, since an unchanged UI
 * must not be drawn again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "OffscreenWindow.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/text/Text.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/UiKit.h"
#include "engine/ui/UiRenderBridge.h"

namespace engine {
namespace ui_pixels_test {
namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 360;

struct Rgb {
    int r = 0, g = 0, b = 0;
    // Whole-number average, rounded down.
    int Brightness() const { return (r + g + b) / 3; }
};

// A settings-like screen drawn offscreen over a world sprite: a panel with texts in three
// scripts, a button, a slider, a drop-down and a masked strip on one canvas, and a second
// canvas (made first, sorted higher) with an opaque square and a half-faded one.
class UiPixelsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        window = OpenOffscreenWindow(kWidth, kHeight, error);
        // Skipping here leaves the test body out, but TearDown still runs and has to cope with a
        // null window.
        if (!window) GTEST_SKIP() << "no offscreen GL here: " << error;
        latin = Font::Find("DejaVu Sans");
        japanese = Font::Find("Noto Sans CJK JP");
        ASSERT_TRUE(latin && japanese);

        camera =
            &AddMainCamera(rt, {0, 0}, 3.0f, Color(0.0f, 0.0f, 0.0f, 1.0f));  // 60 pixels a unit
        // Screen x 300..420, y 120..240: its left edge runs under the panel.
        Object& world = rt.CreateObject("World Square");
        // The view is 6 units high over 360 pixels. Two units right of the centre is 240 + 120 =
        // 360, and a width of 2 units is 120 pixels.
        world.GetTransform().SetPosition({2, 0, 0});
        world.GetTransform().SetLocalScale(glm::vec3(2.0f));
        auto& sr = world.AddComponent<SpriteRenderer>();
        sr.sprite = SpriteLibrary::Get("square");
        sr.color = Color(1, 0, 0, 1);

        // Made first yet given the higher order, so drawing in order of creation would put it
        // under the panel and fail the test.
        Canvas& top = uikit::MakeCanvas(rt, {kWidth, kHeight}, 1);
        // Centred at (300, 300) and spanning x 280..320, it lies across the panel's right edge at
        // 310.
        Image& square = uikit::MakeImage(rt, top.GetObject(), "Opaque", {40, 40}, {60, 120});
        square.color = Color(1, 0, 1, 1);
        Image& faded = uikit::MakeImage(rt, top.GetObject(), "Faded", {40, 40}, {110, 120});
        faded.color = Color(0, 1, 0, 1);
        // The fade comes from the group while the image's own colour stays opaque, so the group's
        // alpha has to reach the pixels.
        faded.GetObject().AddComponent<PanelGroup>().alpha = 0.5f;

        Canvas& canvas = uikit::MakeCanvas(rt, {kWidth, kHeight}, 0);
        Object& root = canvas.GetObject();
        // Screen x 10..310, y 20..340.
        Image& panel = uikit::MakeImage(rt, root, "Panel", {300, 320}, {-80, 0});
        panel.sprite = "roundedRect";
        panel.type = Image::Type::Sliced;
        panel.pixelsPerUnitMultiplier = 0.5f;
        panel.color = kPanel;
        latinText = &MakeText(panel.GetObject(), "Latin", "Torvy: slide & play", latin, {0, 120});
        // Uses the same font as the Latin line; only the Japanese line needs another.
        cyrillicText = &MakeText(panel.GetObject(), "Cyrillic", "Привет, мир", latin, {0, 75});
        japaneseText =
            &MakeText(panel.GetObject(), "Japanese", "こんにちは世界", japanese, {0, 30});

        // Centred at (160, 150) and spanning x 80..240, which leaves room beside the centred label
        // for a probe at x 100.
        Image& button = uikit::MakeImage(rt, panel.GetObject(), "Button", {160, 44}, {0, -30});
        button.sprite = "roundedRect";
        button.type = Image::Type::Sliced;
        button.color = Color(0.9f, 0.6f, 0.1f, 1.0f);
        button.GetObject().AddComponent<Button>().targetGraphic = Ref<Graphic>(&button);
        Text& play = MakeText(button.GetObject(), "Label", "Play", latin, {0, 0});
        play.GetObject().GetComponent<RectTransform>()->SetSizeDelta({160, 44});
        play.alignH = TextAlignH::Center;
        play.alignV = TextAlignV::Middle;
        play.color = Color(0, 0, 0, 1);

        auto& sliderRect = uikit::MakeRect(rt, panel.GetObject(), "Slider", {220, 16}, {0, -85});
        auto& slider = sliderRect.GetObject().AddComponent<Slider>();
        uikit::MakeImage(rt, sliderRect.GetObject(), "Track", {220, 16}).color =
            Color(0.5f, 0.5f, 0.5f, 1);
        // Made with no size, because the slider stretches it to the value.
        Image& fill = uikit::MakeImage(rt, sliderRect.GetObject(), "Fill", {0, 0});
        fill.color = Color(0.2f, 0.8f, 0.3f, 1);
        Image& handle = uikit::MakeImage(rt, sliderRect.GetObject(), "Handle", {24, 8});
        handle.sprite = "circle";
        slider.fillRect = Ref<RectTransform>(fill.GetObject().GetComponent<RectTransform>());
        slider.handleRect = Ref<RectTransform>(handle.GetObject().GetComponent<RectTransform>());
        // Set once both rects are assigned. The track spans x 50..270, so 0.6 ends the fill at 50
        // + 132 = 182, between the two slider probes at 120 and 240.
        slider.SetValue(0.6f);

        Image& drop = uikit::MakeImage(rt, panel.GetObject(), "Dropdown", {220, 40}, {0, -135});
        drop.color = Color(0.9f, 0.9f, 0.95f, 1);
        auto& dropdown = drop.GetObject().AddComponent<Dropdown>();
        Text& caption = MakeText(drop.GetObject(), "Caption", "", latin, {0, 0});
        // The caption covers x 60..260 of a drop-down reaching 270, which leaves a bare strip for
        // the probe at 265.
        caption.GetObject().GetComponent<RectTransform>()->SetSizeDelta({200, 40});
        caption.alignV = TextAlignV::Middle;
        caption.color = Color(0.1f, 0.1f, 0.1f, 1);
        dropdown.captionText = Ref<Text>(&caption);
        dropdown.options = {"English", "Русский", "日本語"};
        // Comes after the caption and the options are in place, as it puts the chosen option's
        // text into the caption.
        dropdown.RefreshShownValue();

        // Screen x 360..420, y 290..330; the strip inside it is far wider.
        Image& view = uikit::MakeImage(rt, root, "View", {60, 40}, {150, 130});
        view.color = Color(0, 0, 0.5f, 1);
        view.GetObject().AddComponent<RectMask>();
        // Spans x 290..490 against the view's 360..420, so without the mask it would show at x
        // 440.
        uikit::MakeImage(rt, view.GetObject(), "Strip", {200, 20}).color = Color(1, 1, 0, 1);

        // The same size as both canvases, which keeps one canvas unit at one pixel.
        rt.Service<UiSystem>().SetScreenSize({kWidth, kHeight});
        rt.Service<RenderSystem>().SetBackend(window);
        rt.Service<UiRenderBridge>();
    }
    void TearDown() override {
        // The renderer lets go of the window before it is closed, because the runtime lives on
        // until the fixture is destroyed.
        rt.Service<RenderSystem>().SetBackend(nullptr);
        window.reset();
        // The screen size is shared by the whole process, so the default is put back for the tests
        // that follow.
        Screen::ReportSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
    }

    Text& MakeText(Object& parent, const char* name, const char* value,
                   const std::shared_ptr<Font>& font, glm::vec2 at) {
        auto& rect = uikit::MakeRect(rt, parent, name, {280, 40}, at);
        Text& t = rect.GetObject().AddComponent<Text>();
        t.text = value;
        t.font = font;
        t.fontSize = 28;
        // Keeps the text on one line, which the ink height check relies on.
        t.wrapping = false;
        return t;
    }

    // Returns nothing because the ASSERT macros need a void function. It steps exactly one frame,
    // which matters to a test that counts redraws.
    void RenderAndRead() {
        rt.Step(1);
        ASSERT_TRUE(window->ReadPixels(image));
        ASSERT_EQ(image.width, kWidth);
        ASSERT_EQ(image.height, kHeight);
    }
    Rgb At(int x, int y) const {
        // Rows are stored from the top while y counts from the bottom, at four bytes a pixel: y 20
        // is row 339. There is no bounds check, so the point must lie inside an image already
        // read.
        size_t at = (static_cast<size_t>(image.height - 1 - y) * image.width + x) * 4;
        return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2]};
    }

    // Over the text's rectangle: how many pixels stand out from the panel, the brightest, and
    // the box they fill (screen pixels).
    struct Ink {
        int count = 0;
        int brightest = 0;
        // Starts inside out, so the first inked pixel sets all four; with no ink, count is 0 and
        // the box stays inverted.
        int minX = kWidth, maxX = -1, minY = kHeight, maxY = -1;
    };
    Ink InkOf(const Text& text) const {
        auto corners = text.GetObject().GetComponent<RectTransform>()->WorldCorners();
        Ink ink;
        // Whitish only: the squares of the canvas above are bright but not white.
        int panel = Byte(std::max({kPanel.x, kPanel.y, kPanel.z}));
        // Corners 0, 1 and 2 are bottom left, top left and top right. The upper ends are left out,
        // so rectangles that touch do not share pixels.
        for (int y = static_cast<int>(corners[0].y); y < static_cast<int>(corners[1].y); ++y) {
            for (int x = static_cast<int>(corners[0].x); x < static_cast<int>(corners[2].x); ++x) {
                Rgb c = At(x, y);
                // The weakest channel tells white from bright colours. The Latin text's rectangle
                // reaches x 300 and overlaps the magenta square from 280, whose green of 0 keeps
                // it from counting as ink.
                int b = std::min({c.r, c.g, c.b});
                ink.brightest = std::max(ink.brightest, b);
                // The panel's strongest channel is 115, so ink starts at 175, which also drops the
                // faint edges of letters.
                if (b < panel + 60) continue;
                ++ink.count;
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxY = std::max(ink.maxY, y);
            }
        }
        return ink;
    }
    // Rounds to the nearest: the panel's 0.45 is 114.75 and becomes 115. Expects values from 0 to
    // 1.
    static int Byte(float v) { return static_cast<int>(v * 255.0f + 0.5f); }

    static constexpr Color kPanel{0.15f, 0.2f, 0.45f, 1.0f};
    std::shared_ptr<Window> window;
    Runtime rt;
    Camera* camera = nullptr;
    std::shared_ptr<Font> latin, japanese;
    Text* latinText = nullptr;
    Text* cyrillicText = nullptr;
    Text* japaneseText = nullptr;
    PixelImage image;
};

// A few steps of tolerance per channel absorb rounding in blending and in the conversion to bytes.
void ExpectColor(Rgb got, Rgb want, const char* where, int tolerance = 3) {
    EXPECT_NEAR(got.r, want.r, tolerance) << where;
    EXPECT_NEAR(got.g, want.g, tolerance) << where;
    EXPECT_NEAR(got.b, want.b, tolerance) << where;
}

TEST_F(UiPixelsTest, CanvasesDrawOverTheWorldInSortOrderWithAlphaAndClips) {
    RenderAndRead();
    // Left on disk for a person to look at; no check here reads it back.
    WritePng(image, TORVY_BINARY_DIR "/ui_pixels.png");
    struct Probe {
        const char* where;
        int x, y;
        Rgb color;
    };
    // Points are chosen where one layer decides the colour. At (305, 180) both the panel, which
    // ends at x 310, and the world square, which starts at 300, are present, so the panel's colour
    // there proves the order.
    const Probe probes[] = {
        {"panel", 30, 200, {38, 51, 115}},
        {"panel over the world square", 305, 180, {38, 51, 115}},
        {"world square beside the panel", 380, 180, {255, 0, 0}},
        {"background", 450, 30, {0, 0, 0}},
        {"button", 100, 150, {230, 153, 26}},
        {"slider fill", 120, 100, {51, 204, 77}},
        {"slider track past the value", 240, 100, {128, 128, 128}},
        {"drop-down past its caption", 265, 45, {230, 230, 242}},
        {"higher canvas over the panel", 300, 300, {255, 0, 255}},
        // Half of the green group's square over black.
        {"faded square", 350, 300, {0, 128, 0}},
        {"strip inside its mask", 390, 310, {255, 255, 0}},
        {"strip cut off by its mask", 440, 310, {0, 0, 0}},
    };
    for (const Probe& p : probes) ExpectColor(At(p.x, p.y), p.color, p.where);
    // Sliced corners keep their size: the panel's corner is cut, the button's side is straight.
    ExpectColor(At(11, 21), {0, 0, 0}, "panel's rounded corner");

    for (const Text* text : {latinText, cyrillicText, japaneseText}) {
        SCOPED_TRACE(text->text);
        Ink ink = InkOf(*text);
        EXPECT_GT(ink.count, 150);
        // Stems fully covered: letters drawn near their rasterised size stay crisp.
        EXPECT_GE(ink.brightest, 245);
        // Laid out from the top left of the rectangle, on one line of about the font's size.
        auto corners = text->GetObject().GetComponent<RectTransform>()->WorldCorners();
        // Ink may start a few pixels in, because a glyph has some space on its left.
        EXPECT_LE(ink.minX - corners[0].x, 6);
        EXPECT_LE(corners[1].y - ink.maxY, 12);
        // Two lines at size 28 would stand taller than 34, and ink under 16 would mean the letters
        // came out too small.
        EXPECT_LE(ink.maxY - ink.minY, 34);
        EXPECT_GE(ink.maxY - ink.minY, 16);
    }
    // The caption shows the chosen option, dark on the light drop-down.
    int dark = 0;
    // This covers the left part of the caption. Its text averages about 26 and the drop-down
    // behind it 234, so 100 separates them clearly.
    for (int x = 60; x < 140; ++x) {
        for (int y = 30; y < 60; ++y) dark += At(x, y).Brightness() < 100 ? 1 : 0;
    }
    EXPECT_GT(dark, 60);
}

TEST_F(UiPixelsTest, AnUnchangedUiAddsNoRedrawAndAChangedTextDoes) {
    RenderAndRead();
    RenderSystem& render = rt.Service<RenderSystem>();
    // Taken after the first frame, so building the screen is not counted.
    uint64_t drawn = render.RasterisedFrames();
    rt.Step(3);
    EXPECT_EQ(render.RasterisedFrames(), drawn);

    // New glyphs grow the atlas page; the page goes up again and the text shows.
    latinText->text = "Quiz: jumbo wafts";
    // Exactly one step, so that the count can be pinned to a single redraw.
    rt.Step(1);
    EXPECT_EQ(render.RasterisedFrames(), drawn + 1);
    // Reads the window again without stepping, as image still holds the frame with the old text.
    ASSERT_TRUE(window->ReadPixels(image));
    EXPECT_GT(InkOf(*latinText).count, 150);
    // The changed text must settle after its one redraw and not keep the UI drawing.
    rt.Step(2);
    EXPECT_EQ(render.RasterisedFrames(), drawn + 1);
}

}  // namespace
}  // namespace ui_pixels_test
}  // namespace engine
