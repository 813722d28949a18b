#include "game/GameManager.h"

GameManager* GameManager::Instance = nullptr;

// TODO: the level flow comes with the game scene.
void GameManager::Awake() {
    Instance = this;
}
void GameManager::Start() {}
void GameManager::Update() {}
