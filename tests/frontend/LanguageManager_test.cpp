// The language manager on its own: fonts by language number, start-up from the save store, the
// language button, and the game scene's instance.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "engine/core/Runtime.h"
#include "engine/store/DataFolder.h"
#include "engine/store/SaveStore.h"
#include "engine/text/Font.h"
#include "engine/text/Text.h"
#include "engine/ui/Graphic.h"
#include "frontend/LanguageManager.h"

namespace language_manager_test {
namespace {

// Builds a record whose strings name their own place: Named("L3") has the resume text "L3.resume",
// so a failed check shows which record and field a label was filled from.
Language Named(const std::string& name) {
    Language l;
    for (const LanguageField& f : kLanguageFields) l.*f.member = name + "." + std::string(f.name);
    // Set after the loop, so that language is the bare "L3" whatever the loop wrote there.
    l.language = name;
    return l;
}

// A manager wired by hand to two labels, an image and eleven records. The constructor takes no
// step, so start-up has not run yet: a test first fills the save store or sets flags, then calls
// rt.Step to start the manager.
class LanguageManagerTest : public ::testing::Test {
  protected:
    LanguageManagerTest() {
        // A save store of its own, empty: each case starts as a first start.
        engine::SetDataFolder(stores.Path());
        auto& o = rt.CreateObject("Labels");
        resume = &o.AddComponent<engine::Text>();
        thanks = &rt.CreateObject("Thanks").AddComponent<engine::Text>();
        image = &rt.CreateObject("Button").AddComponent<engine::Image>();
        lm = &rt.CreateObject("LanguageManager").AddComponent<LanguageManager>();
        lm->Torvy = engine::Font::Find("DejaVu Sans");
        lm->Noto_TW = engine::Font::Find("Noto Sans CJK TC");
        lm->Noto_CH = engine::Font::Find("Noto Sans CJK SC");
        lm->Noto_KR = engine::Font::Find("Noto Sans CJK KR");
        lm->Noto_JP = engine::Font::Find("Noto Sans CJK JP");
        for (int i = 0; i < 11; ++i) list->push_back(Named("L" + std::to_string(i)));
        // The vector is shared, so a test that shortens list changes what the manager sees.
        lm->languages = list;
        lm->resume = resume;
        lm->thanksforplaying = thanks;
        lm->uiElementsList = {resume, thanks};
        lm->buttonImage = image;
    }

    // The body runs before members are destroyed, so the data folder is switched back while the
    // temporary one still exists.
    ~LanguageManagerTest() override { engine::SetDataFolder(previousStores); }

    // Initialised before the constructor body switches folders, so it holds the path to return to.
    std::filesystem::path previousStores = engine::DataFolder();
    TempDir stores{"torvy-languages"};
    engine::Runtime rt;
    std::shared_ptr<std::vector<Language>> list = std::make_shared<std::vector<Language>>();
    engine::Text* resume;
    engine::Text* thanks;
    engine::Image* image;
    LanguageManager* lm;
};

TEST_F(LanguageManagerTest, FontByNumber_SevenToTenHaveTheirOwn_EveryOtherTheGamesFont) {
    // The second item points at the manager's own font field. -1 and 11 lie just outside the
    // eleven records and still have to give a font.
    const std::pair<int, std::shared_ptr<engine::Font>*> cases[] = {
        {-1, &lm->Torvy},  {0, &lm->Torvy},   {6, &lm->Torvy},    {7, &lm->Noto_TW},
        {8, &lm->Noto_CH}, {9, &lm->Noto_KR}, {10, &lm->Noto_JP}, {11, &lm->Torvy}};
    for (auto [index, font] : cases) {
        lm->currentLanguage = index;
        lm->SetLanguage(lm->uiElementsList);
        EXPECT_EQ(resume->font, *font) << index;
        EXPECT_EQ(thanks->font, *font) << index;
    }
}

TEST_F(LanguageManagerTest, FirstStart_SavesZeroAndGivesTheGamesFont) {
    resume->font = lm->Noto_JP;
    rt.Step();
    // The fallback of -5 differs from 0, so reading 0 shows that start-up stored it.
    EXPECT_EQ(engine::SaveStore::LoadInt("Language", -5), 0);
    EXPECT_EQ(resume->font, lm->Torvy);
    EXPECT_EQ(resume->text, "L0.resume");
}

TEST_F(LanguageManagerTest, Button_StepsAndWraps_ForElevenAndForThree) {
    engine::SaveStore::Save("Language", 9);
    rt.Step();
    EXPECT_EQ(resume->font, lm->Noto_KR);
    lm->LanguageButton();
    EXPECT_EQ(lm->currentLanguage, 10);
    EXPECT_EQ(resume->font, lm->Noto_JP);
    EXPECT_EQ(resume->text, "L10.resume");
    // (10 + 1) % 11 = 0, and the new number is saved within the same call.
    lm->LanguageButton();
    EXPECT_EQ(lm->currentLanguage, 0);
    EXPECT_EQ(engine::SaveStore::LoadInt("Language", -1), 0);
    EXPECT_EQ(resume->font, lm->Torvy);

    // With three records left, 2 is the last and wraps to 0: the step goes by the list's present
    // size, not by a fixed eleven.
    list->resize(3);
    lm->currentLanguage = 2;
    lm->LanguageButton();
    EXPECT_EQ(lm->currentLanguage, 0);
}

// Regression: a palette of fewer than two entries had no entry to draw from but one was drawn.
TEST_F(LanguageManagerTest, Button_DrawsAnAccentPastEntryZero_TooSmallAPaletteKeepsTheColour) {
    rt.Step();
    // Red is the only entry past zero, so the colour expected from a random draw is certain. The
    // ten presses below give a draw that allowed black many chances to show.
    auto two = std::make_shared<const ColorSet>(ColorSet{{{0, 0, 0, 1}, {1, 0, 0, 1}}});
    lm->colorSet = two;
    for (int i = 0; i < 10; ++i) {
        lm->LanguageButton();
        EXPECT_EQ(image->color, two->colorList[1]);
    }
    for (ColorSet small : {ColorSet{}, ColorSet{{{0, 1, 0, 1}}}}) {
        // This colour is in neither small palette, so a write from one of them would be noticed.
        image->color = {0.2f, 0.3f, 0.4f, 1.0f};
        lm->colorSet = std::make_shared<const ColorSet>(small);
        // The ten presses above ended on 10, so these two go to 0 and then to 1.
        int before = lm->currentLanguage;
        lm->LanguageButton();
        EXPECT_EQ(image->color, engine::Color(0.2f, 0.3f, 0.4f, 1.0f));
        EXPECT_EQ(lm->currentLanguage, (before + 1) % 11) << "the language still steps";
    }
}

TEST_F(LanguageManagerTest, GameSceneInstance_WritesOnlyTheThankYouText) {
    engine::SaveStore::Save("Language", 8);
    // Set before the step, because start-up goes by this flag when it fills the labels.
    lm->isGameScene = true;
    resume->text = "untouched";
    rt.Step();
    EXPECT_EQ(resume->text, "untouched");
    EXPECT_EQ(resume->font, lm->Noto_CH) << "fonts are set in both scenes";
    EXPECT_EQ(thanks->text, "L8.thanksForPlaying");
}

// The menu's labels and the strings they show, as the language switch fills them; the manager's
// list of labels, which the driver reads too, must say the same.
TEST_F(LanguageManagerTest, MenuText_EachLabelShowsItsStringOfTheRecord) {
    using LM = LanguageManager;
    // One row ties a label's name in MenuLabels to the manager's field and to the record's string
    // it shows. options and options_Menu share one string, Language::options.
    struct Case {
        const char* label;
        engine::Ref<engine::Text> LM::*field;
        std::string Language::*string;
    };
    const Case cases[] = {
        {"language", &LM::language, &Language::language},
        {"resume", &LM::resume, &Language::resume},
        {"levels", &LM::levels, &Language::levels},
        {"options", &LM::options, &Language::options},
        {"quit", &LM::quit, &Language::quit},
        {"options_Menu", &LM::options_Menu, &Language::options},
        {"credits", &LM::credits, &Language::credits},
        {"sound", &LM::sound, &Language::sound},
        {"darkMode", &LM::darkMode, &Language::darkMode},
        {"unlock_Button", &LM::unlock_Button, &Language::unlock},
        {"clear_Button", &LM::clear_Button, &Language::clear},
        {"applyChanges_Button", &LM::applyChanges_Button, &Language::applyChanges},
        {"thanksforplaying", &LM::thanksforplaying, &Language::thanksForPlaying},
        {"soundDesign", &LM::soundDesign, &Language::soundDesign},
        {"testers", &LM::testers, &Language::testers},
        {"specialThanks", &LM::specialThanks, &Language::specialThanks},
        {"thanksMomDad", &LM::thanksMomDad, &Language::thanksMomDad},
    };
    // Gives each field in the table a text of its own, so that none is unset when it is read back.
    for (const Case& c : cases)
        lm->*c.field = &rt.CreateObject(c.label).AddComponent<engine::Text>();
    lm->currentLanguage = 3;
    lm->UpdateMenuText();
    for (const Case& c : cases) {
        EXPECT_EQ((lm->*c.field)->text, (*list)[3].*c.string) << c.label;
    }

    // Equal sizes, together with each name being found exactly once, rule out both a missing entry
    // and an extra one.
    ASSERT_EQ(LM::MenuLabels().size(), std::size(cases));
    for (const Case& c : cases) {
        int named = 0;
        for (const LM::MenuLabel& m : LM::MenuLabels()) {
            if (m.name != c.label) continue;
            ++named;
            EXPECT_EQ(m.label, c.field) << c.label;
            EXPECT_EQ(m.text, c.string) << c.label;
        }
        EXPECT_EQ(named, 1) << c.label;
    }
}

}  // namespace
}  // namespace language_manager_test
