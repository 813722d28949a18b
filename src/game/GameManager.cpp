#include "game/GameManager.h"

GameManager* GameManager::Instance = nullptr;

// TODO: the level flow comes with the game scene.
void GameManager::Awake() {
    Instance = this;
}
void GameManager::Start() {}
void GameManager::Update() {}

// TODO: progress, level stepping and going home come with the level flow; until then a win
// hands over to these and nothing follows.
void GameManager::SaveProgress() {}
void GameManager::IncrementLevel(int, float, bool) {}
void GameManager::HomeButton() {}
int GameManager::CalculateLinearIndex() const {
    return 0;
}
int GameManager::CalculateLevelTotal() const {
    return 0;
}
