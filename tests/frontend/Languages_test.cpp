// The shipped languages as a player meets them: every string present, every character drawn by
// its language's font (no missing-glyph boxes), and every menu label inside its box at the
// phone sizes the menu is laid out for.
#include <gtest/gtest.h>

#include "driver/Driver.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"
#include "engine/store/SaveStore.h"
#include "engine/text/Font.h"
#include "engine/text/Text.h"
#include "frontend/Credits.h"
#include "frontend/LanguageManager.h"
#include "frontend/PopUp.h"
#include "frontend/PopUpManager.h"
#include "track/ContentLoader.h"

namespace languages_test {
namespace {

// The index is a language's place in content.languages.languages, the same number the menu test
// saves under "Language". Index 8 gives "Noto Sans CJK SC"; an index outside 7 to 10 gets DejaVu
// Sans. Reordering the languages means changing these cases too.
const char* FontFamilyFor(int index) {
    switch (index) {
        case 7:
            return "Noto Sans CJK TC";
        case 8:
            return "Noto Sans CJK SC";
        case 9:
            return "Noto Sans CJK KR";
        case 10:
            return "Noto Sans CJK JP";
        default:
            return "DejaVu Sans";
    }
}

void ExpectDrawable(engine::Font& font, const std::string& text, const std::string& where) {
    // Decoding to code points first makes a character of several UTF-8 bytes one lookup instead of
    // several meaningless ones.
    for (char32_t c : engine::DecodeUtf8(text)) {
        // Space, line break and no-break space (0xA0) put no ink on the screen, so a font without
        // a glyph for them does not fail the test.
        if (c == U' ' || c == U'\n' || c == 0xA0) continue;
        // EXPECT rather than ASSERT, so one run lists each character the font lacks. The code
        // point is printed in hex: é shows as U+e9.
        EXPECT_TRUE(font.HasGlyph(c)) << where << ": U+" << std::hex << static_cast<int>(c)
                                      << " in \"" << text << "\" has no glyph in " << font.Family();
    }
}

TEST(Languages, EachFileHoldsEveryStringAndItsFontDrawsEveryCharacter) {
    Content content = ContentLoader::LoadContent(TORVY_SOURCE_DIR "/content");
    EXPECT_TRUE(content.languages.errors.empty());
    // Fatal on a mismatch, because the loop below ties each position to a font family through
    // FontFamilyFor.
    ASSERT_EQ(content.languages.languages.size(), 11u);
    CreditsContent credits = CreditsContent::Load(TORVY_SOURCE_DIR "/content/credits.json");
    EXPECT_TRUE(credits.errors.empty());
    EXPECT_EQ(credits.libraries.size(), 12u);
    for (size_t i = 0; i < content.languages.languages.size(); ++i) {
        const Language& l = content.languages.languages[i];
        // The font is looked up by the family expected for this position, and a null result ends
        // the test before the pointer is used.
        auto font = engine::Font::Find(FontFamilyFor(static_cast<int>(i)));
        ASSERT_TRUE(font);
        // Ties the content's own family name to the font in hand, so the glyph checks below speak
        // for the font that the content names for this language.
        EXPECT_EQ(content.languages.fontFamilies[i], font->Family()) << l.language;
        // Each table entry pairs a name with a pointer to a Language member, so a string added to
        // kLanguageFields is checked here without a change to the test.
        for (const LanguageField& f : kLanguageFields) {
            const std::string& s = l.*f.member;
            EXPECT_FALSE(s.empty()) << l.language << "." << f.name;
            ExpectDrawable(*font, s, l.language + "." + std::string(f.name));
        }
        // The credits speak every language in its own words, not English by default.
        auto words = credits.words.find(l.language);
        // Fatal, because the iterator is dereferenced right after; an end iterator must not get
        // that far.
        ASSERT_NE(words, credits.words.end()) << l.language;
        for (const std::string* s :
             {&words->second.design, &words->second.team, &words->second.builtWith}) {
            ExpectDrawable(*font, *s, l.language + " credits");
        }
        // LibraryLines takes no language, so the same text has to be drawable in each of the
        // fonts, the CJK ones included.
        ExpectDrawable(*font, credits.LibraryLines(), l.language + " libraries");
    }
}

TEST(Languages, CreditsFileFaults_AreReportedAndLeaveNothingHalfRead) {
    struct Case {
        const char* text;
        const char* fragment;
    };
    // Each text carries one fault. In the third, "English" already has two of its three strings
    // when "builtWith" turns out to be missing; in the last, the JSON breaks off, and the expected
    // fragment is the name handed to Parse.
    const Case cases[] = {
        {"[1]", "not a JSON object"},
        {R"({"libraries": []})", "missing \"team\""},
        {R"({"team": {"English": {"design": "D", "team": "T"}}, "libraries": []})",
         "team.English: missing \"builtWith\""},
        {R"({"team": {}, "libraries": [{"name": 3, "licence": "MIT"}]})",
         "libraries[0]: \"name\" is not a string"},
        {"{", "credits.json"},
    };
    for (const Case& c : cases) {
        CreditsContent parsed = CreditsContent::Parse(c.text, "credits.json");
        // Exactly one error is expected for each text, and the check is fatal because errors[0] is
        // read next.
        ASSERT_EQ(parsed.errors.size(), 1u) << c.text;
        EXPECT_NE(parsed.errors[0].find(c.fragment), std::string::npos) << parsed.errors[0];
        // A fault empties the whole result: the third case must not keep the "English" entry it
        // had begun, and so For finds nothing either.
        EXPECT_TRUE(parsed.words.empty() && parsed.libraries.empty()) << c.text;
        EXPECT_EQ(parsed.For("English"), nullptr);
    }
}

// Every character a label draws lies inside the label's box (with a hair for glyph overhang).
void ExpectInside(engine::Text& t, const std::string& where) {
    // The mesh is rebuilt before measuring, since the vertices and the line count below are read
    // from it and the text may have been set without a frame in between.
    t.ForceMeshUpdate(true);
    engine::RectTransform* rect = t.Rect();
    ASSERT_NE(rect, nullptr);
    engine::UiRect box = rect->Rect();
    // Vertical slack grows with the size the text was really drawn at: at size 40 it is 0.2 * 40 +
    // 2 = 10 units. Sideways the allowance stays at 2.
    float slackY = 0.2f * t.FontSizeUsed() + 2.0f;
    const engine::TextInfo& info = t.GetTextInfo();
    for (const engine::TextCharacterInfo& c : info.characterInfo) {
        if (!c.isVisible) continue;
        // Characters are grouped into one vertex array per material, so the material index picks
        // the array and vertexIndex is the first of the character's four corners in it.
        const auto& vertices = info.meshInfo[static_cast<size_t>(c.materialIndex)].vertices;
        for (int k = 0; k < 4; ++k) {
            glm::vec3 v = vertices[static_cast<size_t>(c.vertexIndex + k)];
            EXPECT_GE(v.x, box.min.x - 2.0f) << where << " \"" << t.text << "\"";
            EXPECT_LE(v.x, box.Max().x + 2.0f) << where << " \"" << t.text << "\"";
            EXPECT_GE(v.y, box.min.y - slackY) << where << " \"" << t.text << "\"";
            EXPECT_LE(v.y, box.Max().y + slackY) << where << " \"" << t.text << "\"";
        }
    }
    // A label that does not wrap has to stay on one line. The box check alone would miss a second
    // line that happens to fit a tall box.
    if (!t.wrapping) {
        EXPECT_LE(info.lineCount, 1) << where << " \"" << t.text << "\"";
    }
}

TEST(Languages, EveryMenuLabelAndPopUpFitsItsBoxInEveryLanguageAtPhoneSizes) {
    Content content = ContentLoader::LoadContent(TORVY_SOURCE_DIR "/content");
    // A tall, narrow screen (height 2.17 times the width) and a smaller, squatter one (1.78
    // times). Each pairing of size and language gets its own driver, so with 11 languages the menu
    // is opened 22 times.
    for (auto [w, h] : {std::pair{1080, 2340}, std::pair{540, 960}}) {
        for (int i = 0; i < static_cast<int>(content.languages.languages.size()); ++i) {
            const Language& l = content.languages.languages[static_cast<size_t>(i)];
            SCOPED_TRACE(l.language + " at " + std::to_string(w) + "x" + std::to_string(h));
            torvy::drive::DriverOptions o;
            o.contentDir = TORVY_SOURCE_DIR "/content";
            o.screenWidth = w;
            o.screenHeight = h;
            torvy::drive::Driver driver(o);
            // The language has to be saved before the menu scene opens, so that the labels come up
            // in it; the family check below shows whether that worked.
            engine::SaveStore::Save("Language", i);
            ASSERT_TRUE(driver.Execute({{"cmd", "open"}, {"scene", "menu"}})["ok"].get<bool>());
            engine::Runtime& rt = *driver.GetRuntime();
            LanguageManager* lm = rt.FindObjectOfType<LanguageManager>();
            ASSERT_NE(lm, nullptr);
            for (const auto& ref : lm->uiElementsList) {
                // Entries whose object is gone and labels without text have nothing to measure and
                // are passed over.
                if (engine::Text* t = ref.Get(); t != nullptr && !t->text.empty()) {
                    // A label without a font compares as an empty name, which matches no family,
                    // so it is reported instead of being dereferenced.
                    EXPECT_EQ(t->font ? t->font->Family() : "", FontFamilyFor(i));
                    ExpectInside(*t, "label");
                }
            }
            // The three questions and their answers, as the pop-ups show them.
            PopUpManager* popUps = rt.FindObjectOfType<PopUpManager>();
            ASSERT_NE(popUps, nullptr);
            for (const std::string* q :
                 {&l.unlock_question, &l.clear_question, &l.quit_question, &l.rate_us}) {
                // The question and answers come straight from the language data, so the pop-up is
                // measured with the shipped strings, before any frame of its slide has run.
                PopUp* p = popUps->GeneratePopUp(*q, l.yes, l.no);
                ASSERT_NE(p, nullptr);
                for (const auto* part : {&p->message, &p->yes, &p->no}) {
                    if (engine::Text* t = part->Get()) ExpectInside(*t, "pop-up");
                }
                // Removed at once rather than through ClosePopUp, whose slide-out would need
                // frames; the next question then starts without this one beside it.
                rt.DestroyImmediate(&p->GetObject());
            }
        }
    }
}

}  // namespace
}  // namespace languages_test
