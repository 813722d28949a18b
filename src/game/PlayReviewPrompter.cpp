#include "game/PlayReviewPrompter.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "engine/core/UtcClock.h"
#include "engine/log/Log.h"
#include "engine/store/Preferences.h"
#include "shared/SaveKeys.h"

namespace {

// The last instant the calendar holds: 9999-12-31 23:59:59.9999999 UTC.
constexpr int64_t kMaxValidTicks = 3'155'378'975'999'999'999;

// The stored time, when the text is a decimal integer that names a time the calendar holds.
std::optional<int64_t> ParseTicks(const std::string& text) {
    int64_t ticks = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // std::from_chars does not accept a leading plus sign, so it is skipped by hand.
    if (first != last && *first == '+') ++first;
    auto [end, error] = std::from_chars(first, last, ticks);
    // Demanding that parsing ends at the last character refuses text such as "123abc", which
    // from_chars alone would read as 123.
    if (error != std::errc() || end != last || first == last) return std::nullopt;
    // A count before the calendar's first day or after its last is no time at all; reading it
    // as one would hold the cooldown shut for ever (or open it by an overflow).
    if (ticks < 0 || ticks > kMaxValidTicks) return std::nullopt;
    return ticks;
}

}  // namespace

engine::Ref<PlayReviewPrompter> PlayReviewPrompter::_instance;

// Looks for the remembered instance, then for one already in the scene, and creates one only when
// both fail.
PlayReviewPrompter& PlayReviewPrompter::Instance() {
    if (PlayReviewPrompter* p = _instance.Get()) return *p;
    engine::Runtime& rt = engine::Runtime::Current();
    if (PlayReviewPrompter* found = rt.FindObjectOfType<PlayReviewPrompter>()) {
        _instance = found;
        return *found;
    }
    engine::Object& object = rt.CreateObject("PlayReviewPrompter");
    PlayReviewPrompter& made = object.AddComponent<PlayReviewPrompter>();
    _instance = &made;
    return made;
}

void PlayReviewPrompter::Awake() {
    // Instance() may have recorded this very component before Awake runs, so only a different live
    // instance makes this one a duplicate. The duplicate leaves before it touches _instance or
    // makes a client.
    if (PlayReviewPrompter* other = _instance.Get(); other != nullptr && other != this) {
        engine::Destroy(&GetObject());
        return;
    }
    _instance = this;
    engine::DontDestroyOnLoad(&GetObject());
    _reviewManager = engine::ReviewService::MakeClient();
}

void PlayReviewPrompter::TryPromptReview() {
    if (_requestInFlight) {
        Log("TryPromptReview ignored: request already in flight.");
        return;
    }
    if (IsEligibleByLocalRules()) {
        StartRoutine(RequestAndLaunch());
    } else {
        Log("TryPromptReview: not eligible by local rules.");
    }
}

bool PlayReviewPrompter::IsEligibleByLocalRules() {
    int count = engine::Preferences::GetInt(SaveKeys::kLevelsCompleted, 0);
    if (count < minLevelsCompleted) {
        Log(fmt::format("Eligibility fail: completed {0} < min {1}", count, minLevelsCompleted));
        return false;
    }
    if (!engine::Preferences::HasKey(SaveKeys::kLastReviewPrompt)) {
        Log("Eligibility pass: no previous prompt recorded.");
        return true;
    }
    std::optional<int64_t> last =
        ParseTicks(engine::Preferences::GetString(SaveKeys::kLastReviewPrompt, ""));
    if (!last) {
        Log("Eligibility pass: last prompt ticks unreadable.");
        return true;
    }
    const int64_t now = engine::UtcNowTicks();
    if (*last > now) {
        // A clock that once ran ahead left a time still to come, which would hold the prompt back
        // until long after that date: it counts as now, and the cooldown runs from here.
        Log("Last prompt ticks lie in the future: counted as now.");
        engine::Preferences::SetString(SaveKeys::kLastReviewPrompt, std::to_string(now));
        engine::Preferences::Save();
        last = now;
    }
    double days = engine::DaysBetweenTicks(*last, now);
    bool pass = days >= static_cast<double>(daysBetweenPrompts);
    Log(fmt::format("Cooldown: {0:.1f} days since last prompt. Need >= {1}. Pass={2}", days,
                    daysBetweenPrompts, pass ? "True" : "False"));
    return pass;
}

engine::Routine PlayReviewPrompter::RequestAndLaunch() {
    // Every way out of this routine must clear the flag again, or all later prompts would be
    // ignored.
    _requestInFlight = true;
    Log("RequestReviewFlow start.");
    if (!_reviewManager) _reviewManager = engine::ReviewService::MakeClient();
    engine::ReviewOperation request = _reviewManager->RequestReviewFlow();
    // The lambda refers to a local of this routine, which stays alive in the coroutine frame
    // across the wait.
    co_await engine::WaitUntil{[&request] { return request.IsDone(); }};
    if (request.Error() != engine::ReviewErrorCode::NoError) {
        Log(fmt::format("RequestReviewFlow failed: {0}",
                        engine::ReviewErrorCodeName(request.Error())));
        _requestInFlight = false;
        co_return;
    }
    _playReviewInfo = request.GetResult();
    Log("RequestReviewFlow success. LaunchReviewFlow start.");
    engine::ReviewOperation launch =
        _reviewManager->LaunchReviewFlow(_playReviewInfo.value_or(engine::ReviewInfo{}));
    co_await engine::WaitUntil{[&launch] { return launch.IsDone(); }};
    _playReviewInfo.reset();
    if (launch.Error() != engine::ReviewErrorCode::NoError) {
        Log(fmt::format("LaunchReviewFlow failed: {0}",
                        engine::ReviewErrorCodeName(launch.Error())));
    } else {
        Log("LaunchReviewFlow completed (dialog may or may not have shown). Recording attempt "
            "timestamp.");
        // Only a launch without error starts the cooldown; after a failure the player can be asked
        // again at the next call.
        RecordPromptAttemptUtc();
    }
    _requestInFlight = false;
}

void PlayReviewPrompter::RecordPromptAttemptUtc() {
    engine::Preferences::SetString(SaveKeys::kLastReviewPrompt,
                                   std::to_string(engine::UtcNowTicks()));
    engine::Preferences::Save();
}

void PlayReviewPrompter::IncrementLevelsCompleted(int amount) {
    // The stored count is outside input: a negative one counts as none, and the sum stops at the
    // largest int rather than wrapping round to a negative count.
    int stored = std::max(0, engine::Preferences::GetInt(SaveKeys::kLevelsCompleted, 0));
    int count = stored > std::numeric_limits<int>::max() - std::max(0, amount)
                    ? std::numeric_limits<int>::max()
                    : stored + std::max(0, amount);
    engine::Preferences::SetInt(SaveKeys::kLevelsCompleted, count);
    engine::Preferences::Save();
    Log(fmt::format("Levels completed now: {0}", count));
}

void PlayReviewPrompter::Log(const std::string& msg) const {
    if (verboseLogging) engine::Log::Info("[PlayReviewPrompter] {0}", msg);
}
