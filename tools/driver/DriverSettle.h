#pragma once
// What the driver's `settle` waits for: everything a player would wait for before the next
// thing they do means something, found without a scene search a frame.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {
class Animator;
class Runtime;
}  // namespace engine
class CanvasFadeUtility;
class GameManager;
class PieceMover;
class PopUp;
class ReviewManagerTorvy;
class RotatableSplineGroup;
class SlidingSplineGroup;
class StartUpManager;

namespace torvy::drive {

// A pop-up whose answers still take a press (it is not closing).
bool PopUpAnswers(const PopUp& popUp);
// A pop-up that has slid fully in and waits for an answer.
bool PopUpWaits(const PopUp& popUp);

class SettleWatch {
  public:
    // Empty once the scene has come to rest: nothing runs that a player would wait for, and the
    // board is in play, or a pop-up waits for an answer, or the scene has no board (the menu).
    // Otherwise what is still under way ("a move", "a scene fade", ...).
    std::string WaitingFor(engine::Runtime& rt);

  private:
    // Finds the watched components again when the scene's objects changed. Inactive ones are
    // kept too and asked each frame: a piece shown later moves without a change of objects.
    void Refresh(engine::Runtime& rt);
    const char* Running();

    size_t objectCount_ = static_cast<size_t>(-1);
    engine::Ref<GameManager> game_;
    std::vector<engine::Ref<StartUpManager>> startUps_;
    std::vector<engine::Ref<PieceMover>> movers_;
    std::vector<engine::Ref<engine::Animator>> animators_;
    std::vector<engine::Ref<RotatableSplineGroup>> discs_;
    std::vector<engine::Ref<SlidingSplineGroup>> sliders_;
    std::vector<engine::Ref<ReviewManagerTorvy>> reviews_;
    std::vector<engine::Ref<CanvasFadeUtility>> panels_;
    std::vector<engine::Ref<PopUp>> popUps_;
};

}  // namespace torvy::drive
