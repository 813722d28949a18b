#pragma once
// Every scene of the game, registered under its name; the program and the tools that run the
// game call this one list.
#include "engine/scene/SceneManager.h"

namespace Scenes {

void RegisterAll(engine::SceneManager& scenes);

}  // namespace Scenes
