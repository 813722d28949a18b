#pragma once
// Asks the store for a review only when its own rules allow it: enough completed levels and a
// cooldown since the last launched review. One instance lives for the whole run.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/review/ReviewService.h"
#include "engine/routine/Routine.h"

class PlayReviewPrompter : public engine::Component {
  public:
    int minLevelsCompleted = 10;
    int daysBetweenPrompts = 120;
    bool verboseLogging = false;

    // The single instance; made on a new object "PlayReviewPrompter" when none exists.
    static PlayReviewPrompter& Instance();

    void TryPromptReview();
    void IncrementLevelsCompleted(int amount = 1);

    // A request-and-launch routine runs.
    bool RequestInFlight() const { return _requestInFlight; }

  protected:
    void Awake() override;

  private:
    bool IsEligibleByLocalRules();
    engine::Routine RequestAndLaunch();
    void RecordPromptAttemptUtc();
    void Log(const std::string& msg) const;

    std::unique_ptr<engine::ReviewClient> _reviewManager;
    std::optional<engine::ReviewInfo> _playReviewInfo;
    bool _requestInFlight = false;
    static engine::Ref<PlayReviewPrompter> _instance;
};
