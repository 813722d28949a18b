/*
 * Looks up installed fonts by family name and checks the glyph quads that a text component lays
 * out from them. The fixture builds one runtime with a canvas and a 400 by 100 label, and the
 * tests change the label's fields and then call ForceMeshUpdate before they read the result. Quad
 * leads from a character through its mesh to its four corners, measured from the middle of the
 * label. The last test also follows an edited quad into the draw lists of the UI system.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Runtime.h"
#include "engine/log/Log.h"
#include "engine/text/Font.h"
#include "engine/text/Text.h"
#include "engine/ui/UiKit.h"

namespace text_test {
namespace {

TEST(Fonts, EveryScriptHasAnInstalledFont) {
    struct Case {
        const char* family;
        const char* sample;
    } cases[] = {
        {"DejaVu Sans", "Torvy"},         {"DejaVu Sans", "Ελληνικά"},
        {"DejaVu Sans", "Русский"},       {"Noto Sans CJK SC", "简体中文"},
        {"Noto Sans CJK TC", "繁體中文"}, {"Noto Sans CJK JP", "日本語ひらがな"},
        {"Noto Sans CJK KR", "한국어"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        auto font = engine::Font::Find(c.family);
        ASSERT_NE(font, nullptr);
        // The sample is decoded to code points first, so a miss is reported by its code point and
        // not by a byte of its UTF-8 form.
        for (char32_t cp : engine::DecodeUtf8(c.sample)) EXPECT_TRUE(font->HasGlyph(cp)) << int(cp);
    }
    // Capture starts only after the lookups above, so the error it is asked for comes from the
    // unknown family.
    engine::LogCapture log;
    EXPECT_EQ(engine::Font::Find("No Such Family Anywhere"), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "No Such Family Anywhere"));
}

class TextQuads : public ::testing::Test {
  protected:
    TextQuads() {
        canvas = &uikit::MakeCanvas(rt);
        rect = &uikit::MakeRect(rt, canvas->GetObject(), "Label", {400, 100});
        text = &rect->GetObject().AddComponent<engine::Text>();
        text->font = engine::Font::Find("DejaVu Sans");
        text->fontSize = 32;
        text->wrapping = false;
    }
    // Copies the four corners out, so the result stays valid when a later rebuild changes the
    // mesh. The index is not range checked, and callers pass visible characters only, since a
    // space or a line break has no quad of its own.
    std::vector<glm::vec3> Quad(int character) {
        auto& info = text->GetTextInfo();
        const auto& ci = info.characterInfo[static_cast<size_t>(character)];
        auto& v = info.meshInfo[static_cast<size_t>(ci.materialIndex)].vertices;
        auto first = v.begin() + ci.vertexIndex;
        return {first, first + 4};
    }
    engine::Runtime rt;
    engine::Canvas* canvas;
    engine::RectTransform* rect;
    engine::Text* text;
};

TEST_F(TextQuads, OneQuadPerVisibleCharacterInReadingOrder) {
    text->text = "Ab c\nd";
    text->ForceMeshUpdate();
    auto& info = text->GetTextInfo();
    // The space and the line break count as characters too: A, b, space, c, break, d make 6. Only
    // four of them are visible, which gives 4 x 4 = 16 vertices and as many colours below.
    ASSERT_EQ(info.characterCount, 6);
    EXPECT_EQ(info.lineCount, 2);
    std::vector<bool> visible;
    for (const auto& ci : info.characterInfo) visible.push_back(ci.isVisible);
    EXPECT_EQ(visible, (std::vector<bool>{true, true, false, true, false, true}));
    EXPECT_EQ(info.meshInfo[0].vertices.size(), 16u);
    EXPECT_EQ(info.meshInfo[0].colors32.size(), 16u);
    // Corners: bottom left, top left, top right, bottom right; the first starts at the left
    // edge (plus its bearing), the next lies to its right, the second line lies lower.
    auto a = Quad(0), b = Quad(1), d = Quad(5);
    EXPECT_EQ(a[0].x, a[1].x);
    EXPECT_GT(a[1].y, a[0].y);
    EXPECT_EQ(a[1].y, a[2].y);
    EXPECT_EQ(a[2].x, a[3].x);
    // The label is 400 wide and positions run from its middle, so its left edge is at -200; the 5
    // units up to -195 leave room for the bearing of the A.
    EXPECT_GE(a[0].x, -200.0f);
    EXPECT_LT(a[0].x, -195.0f);
    EXPECT_GT(b[0].x, a[0].x);
    EXPECT_LT(d[0].y, a[0].y - 20.0f);
    EXPECT_EQ(info.characterInfo[5].lineNumber, 1);
    EXPECT_EQ(info.meshInfo[0].colors32[0], glm::u8vec4(255));
}

TEST_F(TextQuads, KerningPullsPairsTogether) {
    auto font = text->font;
    EXPECT_LT(font->Kerning(U'A', U'V'), 0.0f);
    text->text = "AV";
    text->ForceMeshUpdate();
    float kerned = Quad(1)[0].x - Quad(0)[0].x;
    // The V's bearing differs from the A's; compare pens through the glyph metrics.
    float scale = 32.0f / engine::Font::kSamplingSize;
    float plain = font->GetGlyph(U'A').advance * scale +
                  (font->GetGlyph(U'V').bearing.x - font->GetGlyph(U'A').bearing.x) * scale;
    EXPECT_NEAR(kerned, plain + font->Kerning(U'A', U'V') * scale, 1e-3f);
}

TEST_F(TextQuads, AlignmentWrappingAndAutoSize) {
    text->text = "iii";
    text->alignH = engine::TextAlignH::Right;
    text->ForceMeshUpdate();
    // Corner 2 is the top right one. Right alignment must bring it within 10 units of the label's
    // right edge at 400 / 2 = 200, but not past it.
    EXPECT_LE(Quad(2)[2].x, 200.0f);
    EXPECT_GT(Quad(2)[2].x, 190.0f);

    text->text = "one two three four five six seven";
    text->alignH = engine::TextAlignH::Left;
    text->wrapping = true;
    // A width of 150 puts the right edge at 75; the check below allows half a unit more. The
    // height of 400 leaves room for the extra lines.
    rect->SetSizeDelta({150, 400});
    text->ForceMeshUpdate();
    EXPECT_GT(text->GetTextInfo().lineCount, 2);
    for (int i = 0; i < text->GetTextInfo().characterCount; ++i) {
        if (text->GetTextInfo().characterInfo[static_cast<size_t>(i)].isVisible) {
            EXPECT_LE(Quad(i)[2].x, 75.5f) << i;
        }
    }

    // Chinese has no spaces yet wraps between characters.
    text->font = engine::Font::Find("Noto Sans CJK SC");
    text->text = "你好世界你好世界你好世界";
    text->ForceMeshUpdate();
    EXPECT_GT(text->GetTextInfo().lineCount, 1);

    text->font = engine::Font::Find("DejaVu Sans");
    text->text = "A rather long title";
    text->wrapping = false;
    text->autoSize = true;
    text->fontSizeMin = 10;
    text->fontSizeMax = 80;
    rect->SetSizeDelta({100, 100});
    text->ForceMeshUpdate();
    EXPECT_LT(text->FontSizeUsed(), 80.0f);
    EXPECT_GT(text->FontSizeUsed(), 10.0f);
    // The preferred size is measured at fontSize, so it is rescaled to the size in use: a title
    // 320 wide at size 32 would be 100 wide at size 10.
    EXPECT_LE(text->PreferredSize().x * text->FontSizeUsed() / text->fontSize, 100.5f);
    // The title cannot fit into 10 units even at the smallest size, so the search must stop at
    // fontSizeMin and let the text overflow.
    rect->SetSizeDelta({10, 10});
    text->ForceMeshUpdate();
    EXPECT_EQ(text->FontSizeUsed(), 10.0f);
}

TEST_F(TextQuads, EditsSurviveAScaleChangeUntilTheTextChanges) {
    text->text = "Hi!";
    text->ForceMeshUpdate();
    auto& info = text->GetTextInfo();
    const auto& h = info.characterInfo[0];
    auto& mesh = info.meshInfo[static_cast<size_t>(h.materialIndex)];
    // Taken by value before the edit, while mesh stays a reference and shows whatever the
    // component holds later.
    glm::vec3 original = mesh.vertices[static_cast<size_t>(h.vertexIndex)];
    for (int k = 0; k < 4; ++k) {
        mesh.vertices[static_cast<size_t>(h.vertexIndex + k)] += glm::vec3(50, 0, 0);
        mesh.colors32[static_cast<size_t>(h.vertexIndex + k)].w = 7;
    }
    text->UpdateVertexData();

    rect->GetTransform().SetLocalScale({2, 2, 1});
    rt.Step();
    // Forces an update with the text unchanged; a rebuild from the glyphs here would wipe out the
    // shifted corners.
    text->ForceMeshUpdate();
    EXPECT_EQ(mesh.vertices[static_cast<size_t>(h.vertexIndex)], original + glm::vec3(50, 0, 0));
    // The drawing shows the edit, scaled by the object.
    const auto& lists = rt.Service<engine::UiSystem>().BuildDrawLists();
    const auto& item = lists[0].items.back();
    EXPECT_EQ(item.vertices[0].color.w, 7);
    // The label's middle is drawn at x = 400 and the scale doubles distances from it. A corner at
    // -198 would be edited to -148 and drawn at 400 - 296 = 104.
    EXPECT_NEAR(item.vertices[0].position.x, 400 + 2 * (original.x + 50), 1e-3f);
    ASSERT_TRUE(item.glyphs);
    EXPECT_EQ(item.glyphs->width, engine::Font::kPageSize);

    // The H is the same glyph in the same place as before, so its first corner must be back at the
    // original position once the new text has rebuilt the mesh.
    text->text = "Hi?";
    text->ForceMeshUpdate();
    EXPECT_EQ(text->GetTextInfo().meshInfo[0].vertices[0], original);
    EXPECT_EQ(text->GetTextInfo().meshInfo[0].colors32[0].w, 255);
}

}  // namespace
}  // namespace text_test
