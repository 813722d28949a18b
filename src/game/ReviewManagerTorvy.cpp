/*
 * Runs the store's request and launch steps in a routine and then moves the game to the next
 * level, whether or not the store reported an error. Each routine has its own client and results,
 * so overlapping calls share only the running count, and each one steps the game forward.
 */
#include "game/ReviewManagerTorvy.h"

#include <memory>

#include "engine/log/Log.h"
#include "engine/review/ReviewService.h"
#include "game/GameManager.h"

void ReviewManagerTorvy::RequestReview() {
    StartRoutine(RequestReviewRoutine());
}

engine::Routine ReviewManagerTorvy::RequestReviewRoutine() {
    ++running_;
    std::unique_ptr<engine::ReviewClient> client = engine::ReviewService::MakeClient();
    engine::ReviewOperation request = client->RequestReviewFlow();
    co_await engine::WaitUntil{[&request] { return request.IsDone(); }};
    if (request.Error() != engine::ReviewErrorCode::NoError) {
        engine::Log::Warning("Review request failed: {0}",
                             engine::ReviewErrorCodeName(request.Error()));
    } else {
        std::optional<engine::ReviewInfo> info = request.GetResult();
        engine::ReviewOperation launch =
            client->LaunchReviewFlow(info.value_or(engine::ReviewInfo{}));
        co_await engine::WaitUntil{[&launch] { return launch.IsDone(); }};
        if (launch.Error() != engine::ReviewErrorCode::NoError) {
            engine::Log::Warning("Review launch failed: {0}",
                                 engine::ReviewErrorCodeName(launch.Error()));
        } else {
            engine::Log::Info("Review flow finished.");
        }
    }
    // Both error branches rejoin here instead of returning early, which keeps the count balanced
    // and the step forward certain to be reached when a game manager exists.
    --running_;
    // Whatever the store answered, the player goes on to the next level, as after "later".
    if (GameManager* gm = gameManager.Get()) gm->IncrementLevelForward();
}
