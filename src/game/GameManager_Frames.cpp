// Kept apart: the application's header brings the pixel image type, which the interface's
// image would clash with.
#include "engine/platform/Application.h"
#include "game/GameManager.h"

void GameManager::AskForFrameRate() {
    engine::Application::SetTargetFrameRate(60);
    engine::Application::SetVSync(false);
}
