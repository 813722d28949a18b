#pragma once
// Runs the store review behind the rate-us pop-up's rate answer, then steps the game on.
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/routine/Routine.h"

class GameManager;

class ReviewManagerTorvy : public engine::Component {
  public:
    engine::Ref<GameManager> gameManager;

    // Starts a review routine of its own on every call and returns at once.
    void RequestReview();

  private:
    engine::Routine RequestReviewRoutine();
};
