#pragma once
// The game's current language: its index in the language list, kept in the save store under
// "Language". It gives texts the font that suits the language, writes the language's strings
// into the menu's labels and the credits, and steps to the next language on the language
// button. The game scene's instance (isGameScene) only sets the fonts and the thank-you text.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/text/Font.h"
#include "engine/text/Text.h"
#include "engine/ui/Graphic.h"
#include "track/ColorSet.h"
#include "track/Language.h"

class UI_Tab;
struct CreditsContent;

class LanguageManager : public engine::Component {
  public:
    std::shared_ptr<engine::Font> Torvy;
    std::shared_ptr<engine::Font> Noto_JP;
    std::shared_ptr<engine::Font> Noto_KR;
    std::shared_ptr<engine::Font> Noto_CH;
    std::shared_ptr<engine::Font> Noto_TW;
    // The index in this list is the language number. The records are shared with the content
    // they come from, which they keep alive.
    std::shared_ptr<const std::vector<Language>> languages;
    engine::Ref<engine::Image> buttonImage;
    std::shared_ptr<const ColorSet> colorSet;
    std::vector<engine::Ref<engine::Text>> uiElementsList;

    engine::Ref<engine::Text> language;
    engine::Ref<engine::Text> resume;
    engine::Ref<engine::Text> levels;
    engine::Ref<engine::Text> options;
    engine::Ref<engine::Text> credits;
    engine::Ref<engine::Text> quit;
    engine::Ref<engine::Text> sound;
    engine::Ref<engine::Text> darkMode;
    engine::Ref<engine::Text> options_Menu;
    engine::Ref<engine::Text> unlock_Button;
    engine::Ref<engine::Text> clear_Button;
    engine::Ref<engine::Text> applyChanges_Button;
    engine::Ref<engine::Text> thanksforplaying;
    engine::Ref<engine::Text> testers;
    engine::Ref<engine::Text> soundDesign;
    engine::Ref<engine::Text> thanksMomDad;
    engine::Ref<engine::Text> specialThanks;
    engine::Ref<UI_Tab> screenTab;

    // The credits' own lines: the team in this language's words and the libraries.
    std::shared_ptr<const CreditsContent> creditsContent;
    engine::Ref<engine::Text> creditsDesign;
    std::vector<engine::Ref<engine::Text>> creditsTeam;
    engine::Ref<engine::Text> creditsBuiltWith;
    engine::Ref<engine::Text> creditsLibraries;

    int currentLanguage = 0;
    bool isGameScene = false;

    // A label of the menu and the string of the record it shows, named as the field.
    struct MenuLabel {
        std::string_view name;
        engine::Ref<engine::Text> LanguageManager::*label;
        std::string Language::*text;
    };
    // Every label UpdateMenuText writes, in its order: the one list of them, which whatever
    // reads the labels by name walks too.
    static const std::array<MenuLabel, 17>& MenuLabels();

    // The current record, or null when the list is empty.
    const Language* Current() const;
    // The font of a language number: 7 to 10 have their own, every other one the game's font.
    const std::shared_ptr<engine::Font>& FontFor(int languageIndex) const;

    void SetLanguage(const std::vector<engine::Ref<engine::Text>>& elementsList);
    void UpdateUI(const std::vector<engine::Ref<engine::Text>>& elements,
                  const std::shared_ptr<engine::Font>& fontAsset);
    void UpdateMenuText();
    void LanguageButton();

  protected:
    void Start() override;

  private:
    int LanguageCount() const;
};
