#pragma once
// The current language's font for texts. Only the font choice lives here so far.
// TODO: the language list, start-up, menu texts and the language button are still to come.
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/text/Font.h"
#include "engine/text/Text.h"
#include "track/Language.h"

class LanguageManager : public engine::Component {
  public:
    std::shared_ptr<engine::Font> Torvy;
    std::shared_ptr<engine::Font> Noto_JP;
    std::shared_ptr<engine::Font> Noto_KR;
    std::shared_ptr<engine::Font> Noto_CH;
    std::shared_ptr<engine::Font> Noto_TW;
    int currentLanguage = 0;
    // The languages' records, by language index.
    const std::vector<Language>* languages = nullptr;

    void SetLanguage(const std::vector<engine::Ref<engine::Text>>& elementsList);
    void UpdateUI(const std::vector<engine::Ref<engine::Text>>& elements,
                  const std::shared_ptr<engine::Font>& fontAsset);
};
