#pragma once
// The game scene "Game", as an editor would author it: camera, registries, controller, level
// builder with its group parents, audio, overlays and the game-screen interface.
#include "engine/scene/SceneManager.h"

namespace GameScene {

inline constexpr const char* kName = "Game";

// Registers the scene's builder under its name.
void Register(engine::SceneManager& scenes);
// Builds the scene's objects into the current runtime.
void Build();

}  // namespace GameScene
