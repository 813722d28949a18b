#pragma once
// The parts of the game scene that a win uses: the camera punch, the thank-you card's effects,
// the rate-us pop-up with its languages, and the store review.
class GameManager;

namespace GameScene {

// Adds them to a game scene whose controller, camera and thank-you text are built.
void BuildWinRoad(GameManager& gm);

}  // namespace GameScene
