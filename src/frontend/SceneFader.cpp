#include "frontend/SceneFader.h"

#include "engine/scene/SceneManager.h"

// TODO: the fade itself; until the overlay exists the scene changes at once.
void SceneFader::FadeToScene(const std::string& sceneName, float, float,
                             const engine::AnimationCurve*, std::optional<engine::Color>, bool) {
    engine::SceneManager::Get().LoadScene(sceneName);
}
