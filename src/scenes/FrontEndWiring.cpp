#include "scenes/FrontEndWiring.h"

#include <memory>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/input/InputActions.h"
#include "engine/text/Font.h"
#include "frontend/InputHandler.h"
#include "frontend/LanguageManager.h"
#include "scenes/Content.h"

namespace FrontEndWiring {

void AddInputHandler() {
    static std::string loadedFrom;
    static std::shared_ptr<engine::InputActionAsset> asset;
    std::string path = SceneContent::Folder() + "/input_actions.json";
    if (loadedFrom != path) {
        asset = engine::InputActionAsset::Load(path);
        loadedFrom = path;
    }
    engine::CreateObject("InputHandler").AddComponent<InputHandler>().inputActions = asset;
}

void AssignLanguages(LanguageManager& lm) {
    lm.Torvy = engine::Font::Find("DejaVu Sans");
    lm.Noto_TW = engine::Font::Find("Noto Sans CJK TC");
    lm.Noto_CH = engine::Font::Find("Noto Sans CJK SC");
    lm.Noto_KR = engine::Font::Find("Noto Sans CJK KR");
    lm.Noto_JP = engine::Font::Find("Noto Sans CJK JP");
    lm.languages = &SceneContent::Get().records.languages.languages;
}

}  // namespace FrontEndWiring
