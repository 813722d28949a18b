/*
 * Holds one index into the language list and drives both fonts and strings from it. Start settles
 * the index from the save store and LanguageButton steps it; each then sets the fonts of
 * uiElementsList before any strings are written from the record that Current returns. Menu labels
 * are filled by walking a table of member pointers, the screen tab and the credits by their own
 * steps after it. Label references that resolve to nothing are skipped, so a scene may leave
 * widgets out.
 */
#include "frontend/LanguageManager.h"

#include "engine/core/Random.h"
#include "engine/log/Log.h"
#include "engine/store/SaveStore.h"
#include "frontend/Credits.h"
#include "frontend/UI_Tab.h"
#include "shared/SaveKeys.h"

namespace {

void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.Get()) t->text = text;
}

}  // namespace

int LanguageManager::LanguageCount() const {
    return languages ? static_cast<int>(languages->size()) : 0;
}

const Language* LanguageManager::Current() const {
    if (currentLanguage < 0 || currentLanguage >= LanguageCount()) return nullptr;
    return &(*languages)[static_cast<size_t>(currentLanguage)];
}

const std::shared_ptr<engine::Font>& LanguageManager::FontFor(int languageIndex) const {
    // The cases are positions in the languages list, so moving a record there without changing
    // them gives its texts another language's font.
    switch (languageIndex) {
        case 7:
            return Noto_TW;
        case 8:
            return Noto_CH;
        case 9:
            return Noto_KR;
        case 10:
            return Noto_JP;
        default:
            return Torvy;
    }
}

void LanguageManager::SetLanguage(const std::vector<engine::Ref<engine::Text>>& elementsList) {
    UpdateUI(elementsList, FontFor(currentLanguage));
}

void LanguageManager::UpdateUI(const std::vector<engine::Ref<engine::Text>>& elements,
                               const std::shared_ptr<engine::Font>& fontAsset) {
    for (const auto& text : elements) {
        if (engine::Text* t = text.Get()) t->font = fontAsset;
    }
}

void LanguageManager::Start() {
    if (engine::SaveStore::Exists(SaveKeys::kLanguage)) {
        currentLanguage = engine::SaveStore::LoadInt(SaveKeys::kLanguage, 0);
        // A saved number the list does not hold (a language removed, a damaged store) would
        // leave every label without a record: fall back to the first language and keep that.
        if (currentLanguage < 0 || currentLanguage >= LanguageCount()) {
            engine::Log::Warning("The saved language {0} is not one of the {1} languages; using 0",
                                 currentLanguage, LanguageCount());
            currentLanguage = 0;
            engine::SaveStore::Save(SaveKeys::kLanguage, 0);
        }
        SetLanguage(uiElementsList);
    } else {
        // With nothing saved yet, 0 is stored at once, so the next start takes the branch above.
        // Torvy is also what FontFor gives for 0.
        engine::SaveStore::Save(SaveKeys::kLanguage, 0);
        currentLanguage = 0;
        UpdateUI(uiElementsList, Torvy);
    }
    if (!isGameScene) {
        UpdateMenuText();
    } else if (const Language* l = Current()) {
        SetText(thanksforplaying, l->thanksForPlaying);
    }
}

const std::array<LanguageManager::MenuLabel, 17>& LanguageManager::MenuLabels() {
    using LM = LanguageManager;
    // The row count must match the array size: an extra row does not compile, but a missing one
    // leaves null member pointers that UpdateMenuText would follow. Two labels, options and
    // options_Menu, show the same string.
    static const std::array<MenuLabel, 17> labels{{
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
    }};
    return labels;
}

void LanguageManager::UpdateMenuText() {
    const Language* l = Current();
    if (l == nullptr) return;
    for (const MenuLabel& m : MenuLabels()) SetText(this->*m.label, l->*m.text);

    if (UI_Tab* tab = screenTab.Get()) {
        // This runs again at every language change, so the old entries must go first or the list
        // would grow by two each time. The order matters as well: index 0 is full screen and 1 is
        // windowed, which is how optionNum is read below.
        tab->optionsList.clear();
        tab->optionsList.push_back(l->fullscreen);
        tab->optionsList.push_back(l->windowed);
        SetText(tab->displayText, tab->optionNum != 0 ? l->windowed : l->fullscreen);
    }

    if (creditsContent) {
        // The key is the record's own language name, not its index. When no words are found, the
        // team lines keep the text they had.
        if (const CreditsContent::Words* w = creditsContent->For(l->language)) {
            SetText(creditsDesign, w->design);
            for (const auto& line : creditsTeam) SetText(line, w->team);
            SetText(creditsBuiltWith, w->builtWith);
        }
        // Outside the check on the words, because names and licences are the same in every
        // language.
        SetText(creditsLibraries, creditsContent->LibraryLines());
    }
}

void LanguageManager::LanguageButton() {
    int count = LanguageCount();
    // With an empty list, neither the index nor the saved number is touched.
    if (count == 0) return;
    currentLanguage += 1;
    // Wraps past the end: with 11 languages, a press at 10 goes to 11 and then back to 0. The wrap
    // comes before the save, so the stored number is always a valid index.
    if (currentLanguage >= count) currentLanguage = 0;
    engine::SaveStore::Save(SaveKeys::kLanguage, currentLanguage);
    // Entry 0 is never drawn; a palette of fewer than two entries has nothing to draw from.
    if (engine::Image* image = buttonImage.Get(); image != nullptr && colorSet) {
        int entries = static_cast<int>(colorSet->colorList.size());
        if (entries >= 2) {
            image->color =
                colorSet->colorList[static_cast<size_t>(engine::Random::Range(1, entries))];
        }
    }
    // Fonts reach only the texts in uiElementsList, while the strings go to the labels of
    // MenuLabels. A new label has to be in both, or it shows new text in its old font.
    SetLanguage(uiElementsList);
    UpdateMenuText();
}
