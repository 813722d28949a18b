#pragma once
// The menu scene "Menu", as an editor would author it: the main panel with its piece buttons,
// the level grid, settings, credits, the dark overlay and the pop-up template, wired to the
// menu controller, the language manager and the themed widgets.
#include "engine/scene/SceneManager.h"

namespace MenuScene {

inline constexpr const char* kName = "Menu";

// Registers the scene's builder under its name.
void Register(engine::SceneManager& scenes);
// Builds the scene's objects into the current runtime.
void Build();

}  // namespace MenuScene
