#include "game/LevelDesigner.h"

// TODO: level building comes with the game scene.
void LevelDesigner::Start() {}
