#include "scenes/FrontEndWiring.h"

#include "engine/core/Runtime.h"
#include "engine/input/InputActions.h"
#include "engine/text/Font.h"
#include "frontend/InputHandler.h"
#include "frontend/LanguageManager.h"
#include "scenes/Content.h"

namespace FrontEndWiring {

void AddInputHandler() {
    // Each scene brings its own asset, as it would from the editor: the handler that lives on
    // keeps the one it came with, and no action is shared between runs.
    engine::CreateObject("InputHandler").AddComponent<InputHandler>().inputActions =
        engine::InputActionAsset::Load(SceneContent::Folder() + "/input_actions.json");
}

void AssignLanguages(LanguageManager& lm) {
    lm.Torvy = engine::Font::Find("DejaVu Sans");
    lm.Noto_TW = engine::Font::Find("Noto Sans CJK TC");
    lm.Noto_CH = engine::Font::Find("Noto Sans CJK SC");
    lm.Noto_KR = engine::Font::Find("Noto Sans CJK KR");
    lm.Noto_JP = engine::Font::Find("Noto Sans CJK JP");
    SceneContent& content = SceneContent::Get();
    lm.languages = content.Hold(content.records.languages.languages);
}

}  // namespace FrontEndWiring
