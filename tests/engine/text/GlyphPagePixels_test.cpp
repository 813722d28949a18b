#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "OffscreenWindow.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"
#include "engine/text/Font.h"
#include "engine/text/Text.h"
#include "engine/ui/UiKit.h"
#include "engine/ui/UiRenderBridge.h"

namespace engine {
namespace glyph_page_pixels_test {
namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 120;

// A glyph page keeps its glyphs, not itself, once the renderer has it. Text drawn after that,
// with glyphs added to the uploaded page, or by a renderer that never saw the page, must look
// exactly as text drawn from a page that was never let go.
class GlyphPagePixelsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Open();
        if (!window) GTEST_SKIP() << "no offscreen GL here: " << error;
        auto installed = Font::Find("DejaVu Sans");
        ASSERT_NE(installed, nullptr);
        // Fonts of their own, so that no other test has placed glyphs on their pages.
        used = Font::FromFile(installed->File());
        fresh = Font::FromFile(installed->File());
        ASSERT_TRUE(used && fresh);
        Canvas& canvas = uikit::MakeCanvas(rt, {kWidth, kHeight});
        usedText = &MakeText(canvas.GetObject(), "Used", used);
        freshText = &MakeText(canvas.GetObject(), "Fresh", fresh);
    }
    void TearDown() override { Close(); }

    void Open() {
        window = OpenOffscreenWindow(kWidth, kHeight, error);
        if (!window) return;
        rt.Service<UiSystem>().SetScreenSize({kWidth, kHeight});
        rt.Service<RenderSystem>().SetBackend(window);
        rt.Service<UiRenderBridge>();
    }
    void Close() {
        rt.Service<RenderSystem>().SetBackend(nullptr);
        window.reset();
        Screen::ReportSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
    }

    Text& MakeText(Object& parent, const char* name, const std::shared_ptr<Font>& font) {
        auto& rect = uikit::MakeRect(rt, parent, name, {340, 100});
        Text& t = rect.GetObject().AddComponent<Text>();
        t.font = font;
        t.fontSize = 30;
        t.wrapping = false;
        t.color = Color(1, 1, 1, 1);
        return t;
    }

    // Shows one of the two texts, alone, and reads the frame.
    PixelImage Show(Text& text, const std::string& value) {
        usedText->GetObject().SetActive(&text == usedText);
        freshText->GetObject().SetActive(&text == freshText);
        text.text = value;
        rt.Step(1);
        PixelImage image;
        EXPECT_TRUE(window->ReadPixels(image));
        return image;
    }

    static int Differing(const PixelImage& a, const PixelImage& b) {
        if (a.rgba.size() != b.rgba.size()) return -1;
        int count = 0;
        for (size_t i = 0; i < a.rgba.size(); ++i) count += a.rgba[i] != b.rgba[i];
        return count;
    }
    static int Lit(const PixelImage& image) {
        int count = 0;
        for (size_t i = 0; i < image.rgba.size(); i += 4) count += image.rgba[i] > 128;
        return count;
    }

    std::string error;
    std::shared_ptr<Window> window;
    Runtime rt;
    std::shared_ptr<Font> used, fresh;
    Text* usedText = nullptr;
    Text* freshText = nullptr;
};

TEST_F(GlyphPagePixelsTest, GlyphsAddedAfterTheUploadDrawAsOnAPageNeverLetGo) {
    const std::string kLater = "Quiz: jumbo wafts";
    // The page goes up with four glyphs and is let go; the rest join it afterwards.
    Show(*usedText, "Quiz");
    ASSERT_FALSE(used->Pages().empty());
    EXPECT_FALSE(used->Pages()[0]->HoldsPage()) << "the uploaded page is still held";
    PixelImage later = Show(*usedText, kLater);
    // The same glyphs in the same order, all on the page before its first upload.
    PixelImage once = Show(*freshText, kLater);
    EXPECT_GT(Lit(once), 500) << "the text did not draw";
    EXPECT_EQ(Differing(later, once), 0);
}

TEST_F(GlyphPagePixelsTest, ARendererThatNeverSawThePageDrawsItFromItsGlyphs) {
    const std::string kWords = "Level 12: slide & play";
    PixelImage first = Show(*usedText, kWords);
    EXPECT_GT(Lit(first), 500) << "the text did not draw";
    // A new window has its own GL textures: it asks the page, which no longer holds itself.
    Close();
    Open();
    ASSERT_TRUE(window);
    EXPECT_EQ(Differing(Show(*usedText, kWords), first), 0);
}

}  // namespace
}  // namespace glyph_page_pixels_test
}  // namespace engine
