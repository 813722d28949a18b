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
    // How many review routines are waiting on the store.
    int RunningReviews() const { return running_; }

  private:
    engine::Routine RequestReviewRoutine();
    int running_ = 0;
};
