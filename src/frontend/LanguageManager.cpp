#include "frontend/LanguageManager.h"

void LanguageManager::SetLanguage(const std::vector<engine::Ref<engine::Text>>& elementsList) {
    switch (currentLanguage) {
        case 7:
            UpdateUI(elementsList, Noto_TW);
            break;
        case 8:
            UpdateUI(elementsList, Noto_CH);
            break;
        case 9:
            UpdateUI(elementsList, Noto_KR);
            break;
        case 10:
            UpdateUI(elementsList, Noto_JP);
            break;
        default:
            UpdateUI(elementsList, Torvy);
            break;
    }
}

void LanguageManager::UpdateUI(const std::vector<engine::Ref<engine::Text>>& elements,
                               const std::shared_ptr<engine::Font>& fontAsset) {
    for (const auto& text : elements) {
        if (engine::Text* t = text.Get()) t->font = fontAsset;
    }
}
