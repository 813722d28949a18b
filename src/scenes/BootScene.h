#pragma once
// The boot scene, the first scene of a launch: the start-up controller, the game's logo, the
// studio's mark, the loading bar and the scene fader that lives on after the scene is gone.
// Nothing here needs fonts, sounds or content, so its first frame shows at once.
#include "engine/render/Color.h"
#include "engine/scene/SceneManager.h"

namespace BootScene {

inline constexpr const char* kName = "Boot";

void Register(engine::SceneManager& scenes);
void Build();
// The colour behind the logos, which the window shows before the scene's first frame is drawn.
engine::Color BackgroundColor();
// The scene fader's object as the boot scene holds it; it makes itself the run's fader. For
// runs that open a later scene without the boot scene (tools, tests).
void BuildSceneFader();

}  // namespace BootScene
