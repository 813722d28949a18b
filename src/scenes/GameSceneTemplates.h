#pragma once
// Templates and assets of the game scene that no other scene shares: plain stand-ins for the
// board pieces until their own templates exist, the track end cap, the tutorial hint, the
// interface icons and the sorting layers.
#include <memory>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/render/Sprite.h"

namespace GameSceneTemplates {

void DefineSortingLayers();

// The track end cap and the first level's hint; the pieces' templates are in PieceTemplates.
engine::Prefab Aglet();
engine::Prefab TutorialDot();

// An interface icon by name ("soundOn", "musicOff", "sun", "icon_home", ...), made on first use.
std::shared_ptr<const engine::Sprite> Icon(const std::string& name);

}  // namespace GameSceneTemplates
