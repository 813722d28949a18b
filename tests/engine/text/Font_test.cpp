#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "TempDir.h"
#include "engine/log/Log.h"
#include "engine/text/Font.h"

namespace font_test {
namespace {

// A found font is measured at once but holds its face's tables only once text needs a glyph;
// what it then draws is what a font kept open draws.
TEST(FontFaces, AFontIsMeasuredWhenFoundAndOpensItsFaceForTheFirstGlyph) {
    auto installed = engine::Font::Find("Noto Sans CJK JP");
    ASSERT_NE(installed, nullptr);
    auto font = engine::Font::FromFile(installed->File(), 0);
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(font->FaceOpen());
    EXPECT_GT(font->LineHeight(), 0.0f);
    EXPECT_GT(font->Ascender(), 0.0f);
    EXPECT_LT(font->Descender(), 0.0f);
    EXPECT_FALSE(font->FaceOpen()) << "metrics were read again from the face";
    const engine::Glyph& g = font->GetGlyph(U'語');
    EXPECT_TRUE(font->FaceOpen());
    EXPECT_NE(g.index, 0u);
    EXPECT_GE(g.page, 0);
    EXPECT_GT(g.size.x, 10.0f);
    EXPECT_GT(g.advance, 30.0f);
}

// Regression guard for the late open: a font file gone after the font was found draws nothing
// and says so once, instead of crashing the frame that first needs a glyph.
TEST(FontFaces, AFontWhoseFileWentAwayDrawsNothingAndSaysSoOnce) {
    auto installed = engine::Font::Find("DejaVu Sans");
    ASSERT_NE(installed, nullptr);
    TempDir folder("torvy-font-gone");
    ASSERT_TRUE(folder.Made());
    std::filesystem::path copy = folder / "gone.ttf";
    std::filesystem::copy_file(installed->File(), copy,
                               std::filesystem::copy_options::overwrite_existing);
    auto font = engine::Font::FromFile(copy.string());
    ASSERT_NE(font, nullptr);
    std::filesystem::remove(copy);
    engine::LogCapture log;
    EXPECT_EQ(font->GetGlyph(U'A').page, -1);
    EXPECT_FALSE(font->HasGlyph(U'B'));
    EXPECT_EQ(font->Kerning(U'A', U'V'), 0.0f);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "could not be read"));
}

}  // namespace
}  // namespace font_test
