// The review prompter's own rules, met where the game asks it: each time world 5 level 0 is set
// up. The level is reached by the previous button from world 5 level 1, on a fixed UTC clock and
// the driver's scripted store.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/Driver.h"
#include "driver/DriverWinRoad.h"
#include "engine/core/Runtime.h"
#include "engine/core/UtcClock.h"
#include "engine/review/ReviewService.h"
#include "engine/store/Preferences.h"
#include "game/PlayReviewPrompter.h"
#include "scenarios/DriverScenario.h"
#include "scenarios/SixWorldsContent.h"

namespace review_prompter_test {
namespace {

// 2026-06-01 00:00 UTC.
constexpr int64_t kNow = 639'158'688'000'000'000;

// It is a base and not a member because bases are built in the order listed, before any member,
// and destroyed in reverse.
struct FixedClock {
    FixedClock() { engine::SetUtcNowTicksForTesting(kNow); }
    // A test may move the clock and leave it so, since this clears whichever time was set last.
    ~FixedClock() { engine::SetUtcNowTicksForTesting(std::nullopt); }
};

// The clock is fixed before the driver starts and freed after it goes.
class ReviewPrompter : private FixedClock, public DriverScenario {
  protected:
    ReviewPrompter() : DriverScenario(SixBySixOptions()) {}
    // Opens world 5 level 1 with a talkative prompter, then goes back to world 5 level 0, whose
    // set-up asks it; returns what it said.
    std::vector<std::string> StepBackToWorldFive() {
        Do({{"cmd", "open"}, {"world", 5}, {"level", 1}});
        // Set before the press, because the lines the tests compare are logged during the set-up
        // that follows.
        PlayReviewPrompter::Instance().verboseLogging = true;
        // Reading the log uses it up, so lines from the open don't mix with those returned below.
        Do({{"cmd", "log"}});
        Do({{"cmd", "press"}, {"button", "previous"}});
        Do({{"cmd", "settle"}});
        // The review request is answered over frames. Ten more let an ordinary one finish, while
        // one slowed to 600 frames is still running afterwards.
        Do({{"cmd", "step"}, {"frames", 10}});
        return Said();
    }
    // Keeps the prompter's own lines, without their prefix, in the order logged. Each call returns
    // only what was logged since the last read, so a test must not call it just to look.
    std::vector<std::string> Said() {
        std::vector<std::string> said;
        json lines = Do({{"cmd", "log"}})["lines"];
        for (const json& line : lines) {
            std::string text = line["text"];
            const std::string prefix = "[PlayReviewPrompter] ";
            // Searching back from position 0 matches the prefix only at the very start of the
            // line.
            if (text.rfind(prefix, 0) == 0) said.push_back(text.substr(prefix.size()));
        }
        return said;
    }
    json Prefs() { return Do({{"cmd", "store"}})["prefs"]; }
};

// Three entries, as the last two literals join into one. The tests rely on the order: the last
// entry marks a completed launch, and the first can be skipped when it was already read.
const std::vector<std::string> kLaunched = {
    "RequestReviewFlow start.", "RequestReviewFlow success. LaunchReviewFlow start.",
    "LaunchReviewFlow completed (dialog may or may not have shown). Recording attempt "
    "timestamp."};

std::vector<std::string> Then(std::vector<std::string> first,
                              const std::vector<std::string>& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

// A stored time as the text the preference holds. The multiplication comes before the cast, so
// half days survive: 119.5 days are 103'248'000'000'000 ticks, giving 639055440000000000. A
// negative argument gives a time still to come.
std::string DaysAgo(double days) {
    return std::to_string(kNow - static_cast<int64_t>(days * engine::kTicksPerDay));
}

TEST_F(ReviewPrompter, LocalRules_DecideWhetherTheStoreIsAsked) {
    const std::string notEligible = "TryPromptReview: not eligible by local rules.";
    struct Case {
        const char* name;
        // Without a value the key stays absent, which is a different case from an empty text.
        std::optional<int> count;
        std::optional<std::string> stamp;
        std::vector<std::string> said;
    };
    // The limits are met from both sides: 9 and 119.5 are refused, 10 and 120 pass. The count is
    // judged first, so the row with 9 uses a time 400 days back, which the cooldown alone would
    // let through, and expects no cooldown line. Tick 0 is a valid time: kNow divided by
    // 864'000'000'000 ticks a day gives the 739767.0 days expected.
    const Case cases[] = {
        {"no count",
         std::nullopt,
         std::nullopt,
         {"Eligibility fail: completed 0 < min 10", notEligible}},
        {"count below the least",
         9,
         DaysAgo(400),
         {"Eligibility fail: completed 9 < min 10", notEligible}},
        {"no timestamp", 10, std::nullopt,
         Then({"Eligibility pass: no previous prompt recorded."}, kLaunched)},
        {"119.5 days",
         12,
         DaysAgo(119.5),
         {"Cooldown: 119.5 days since last prompt. Need >= 120. Pass=False", notEligible}},
        {"exactly 120 days", 10, DaysAgo(120),
         Then({"Cooldown: 120.0 days since last prompt. Need >= 120. Pass=True"}, kLaunched)},
        // Regression: a time still to come held the prompt back until 120 days after it.
        {"in the future",
         10,
         DaysAgo(-10),
         {"Last prompt ticks lie in the future: counted as now.",
          "Cooldown: 0.0 days since last prompt. Need >= 120. Pass=False", notEligible}},
        {"empty text", 10, "",
         Then({"Eligibility pass: last prompt ticks unreadable."}, kLaunched)},
        {"not a number", 10, "soon",
         Then({"Eligibility pass: last prompt ticks unreadable."}, kLaunched)},
        // Regression: counts that parse but name no time used to hold the cooldown (or open it)
        // on a meaningless difference.
        {"negative ticks", 10, "-3",
         Then({"Eligibility pass: last prompt ticks unreadable."}, kLaunched)},
        {"past the calendar's last tick", 10, "3155378976000000000",
         Then({"Eligibility pass: last prompt ticks unreadable."}, kLaunched)},
        {"the calendar's first tick", 10, "0",
         Then({"Cooldown: 739767.0 days since last prompt. Need >= 120. Pass=True"}, kLaunched)},
        {"the calendar's last tick",
         10,
         "3155378975999999999",
         {"Last prompt ticks lie in the future: counted as now.",
          "Cooldown: 0.0 days since last prompt. Need >= 120. Pass=False", notEligible}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one store, and a launch in an earlier row leaves a time behind, so both
        // keys are cleared before each row sets its own.
        engine::Preferences::DeleteKey("levels_completed");
        engine::Preferences::DeleteKey("review_last_prompt_utc_ticks");
        if (c.count) engine::Preferences::SetInt("levels_completed", *c.count);
        if (c.stamp) engine::Preferences::SetString("review_last_prompt_utc_ticks", *c.stamp);
        // The count runs on from row to row, so only the difference belongs to this one.
        int requestsBefore = torvy::drive::DriverReviewBackend().requests;

        EXPECT_EQ(StepBackToWorldFive(), c.said);
        // The expected lines decide which checks apply, so each row needs at least one line.
        bool launched = c.said.back() == kLaunched.back();
        EXPECT_EQ(torvy::drive::DriverReviewBackend().requests - requestsBefore, launched ? 1 : 0);
        // In the row with no count and no time this is null, and neither branch below checks it.
        json stamp = Prefs()["review_last_prompt_utc_ticks"];
        bool future = c.said.front().find("in the future") != std::string::npos;
        if (launched || future) {
            EXPECT_EQ(stamp, std::to_string(kNow))
                << "a completed launch records the time, a time to come counts as now";
        } else if (c.stamp) {
            EXPECT_EQ(stamp, *c.stamp) << "a refused prompt leaves the time alone";
        }
    }
}

// A time still to come counts as now: the prompt comes back 120 days from now, not 120 days
// after that time.
TEST_F(ReviewPrompter, TimeInTheFuture_CountsAsNowAndTheCooldownEndsFromNow) {
    engine::Preferences::SetInt("levels_completed", 10);
    // Were this time kept, the cooldown would end 1120 days from now. The first visit is refused
    // but must replace it with kNow, from which the later visits are measured.
    engine::Preferences::SetString("review_last_prompt_utc_ticks", DaysAgo(-1000));
    std::vector<std::string> said = StepBackToWorldFive();
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), "TryPromptReview: not eligible by local rules.");

    engine::SetUtcNowTicksForTesting(kNow + 119 * engine::kTicksPerDay);
    said = StepBackToWorldFive();
    // The whole list is compared, so a line about a time in the future would fail here and show
    // that the first visit had not stored kNow.
    EXPECT_EQ(said, (std::vector<std::string>{
                        "Cooldown: 119.0 days since last prompt. Need >= 120. Pass=False",
                        "TryPromptReview: not eligible by local rules."}));
    engine::SetUtcNowTicksForTesting(kNow + 120 * engine::kTicksPerDay);
    EXPECT_EQ(StepBackToWorldFive(),
              Then({"Cooldown: 120.0 days since last prompt. Need >= 120. Pass=True"}, kLaunched));
}

TEST_F(ReviewPrompter, FailedRequestOrLaunch_RecordsNoTimeAndAllowsTheNextPrompt) {
    struct Case {
        json review;
        std::string said;
        // How many launches the store sees: a failed request never gets as far as one, while a
        // failed launch still counts.
        int launches;
    };
    // The last row names only the launch, so it depends on the review command not keeping the
    // request failure set by the row before.
    const Case cases[] = {
        {{{"request", "fail"}}, "RequestReviewFlow failed: ErrorRequestingFlow", 0},
        {{{"request", "not_found"}}, "RequestReviewFlow failed: StoreAppNotFound", 0},
        {{{"launch", "fail"}}, "LaunchReviewFlow failed: ErrorLaunchingFlow", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        engine::Preferences::SetInt("levels_completed", 10);
        engine::Preferences::DeleteKey("review_last_prompt_utc_ticks");
        json review = c.review;
        review["cmd"] = "review";
        Do(review);
        int launchesBefore = torvy::drive::DriverReviewBackend().launches;
        std::vector<std::string> said = StepBackToWorldFive();
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said.back(), c.said);
        EXPECT_EQ(torvy::drive::DriverReviewBackend().launches - launchesBefore, c.launches);
        EXPECT_FALSE(Prefs().contains("review_last_prompt_utc_ticks"));
        // A flag left set after a failure would have every later prompt refused as already in
        // flight.
        EXPECT_FALSE(PlayReviewPrompter::Instance().RequestInFlight());
    }
}

TEST_F(ReviewPrompter, SecondPromptWhileOneRuns_IsRefused) {
    engine::Preferences::SetInt("levels_completed", 10);
    engine::Preferences::DeleteKey("review_last_prompt_utc_ticks");
    // Long enough to outlast the settling and the ten frames of the step back, so the second
    // prompt meets a running request.
    Do({{"cmd", "review"}, {"request_frames", 600}});
    StepBackToWorldFive();
    PlayReviewPrompter& prompter = PlayReviewPrompter::Instance();
    ASSERT_TRUE(prompter.RequestInFlight());
    prompter.TryPromptReview();
    EXPECT_EQ(Said(),
              std::vector<std::string>{"TryPromptReview ignored: request already in flight."});
    Do({{"cmd", "step"}, {"frames", 600}});
    EXPECT_FALSE(prompter.RequestInFlight());
    // The start line was already read during the step back, so only the last two are left. The
    // refused call neither stopped the running request nor began another.
    EXPECT_EQ(Said(), std::vector<std::string>(kLaunched.begin() + 1, kLaunched.end()));
}

TEST_F(ReviewPrompter, SecondPrompterObject_DestroysItselfAndTheFirstStays) {
    Do({{"cmd", "open"}, {"world", 5}, {"level", 1}});
    PlayReviewPrompter& first = PlayReviewPrompter::Instance();
    engine::Runtime& rt = *driver.GetRuntime();
    engine::Object& second = rt.CreateObject("Another PlayReviewPrompter");
    second.AddComponent<PlayReviewPrompter>();
    // Taken while the object still lives. After the step only this may be tested, as the plain
    // reference may then refer to a destroyed object.
    engine::Ref<engine::Object> secondRef(&second);
    Do({{"cmd", "step"}, {"frames", 1}});
    EXPECT_FALSE(secondRef) << "the second prompter's object is gone";
    EXPECT_EQ(&PlayReviewPrompter::Instance(), &first);
    EXPECT_EQ(rt.FindObjectsOfType<PlayReviewPrompter>().size(), 1u);
}

TEST_F(ReviewPrompter, IncrementLevelsCompleted_AddsOneByDefaultAndNothingNegative) {
    Do({{"cmd", "open"}, {"world", 5}, {"level", 1}});
    PlayReviewPrompter& prompter = PlayReviewPrompter::Instance();
    prompter.verboseLogging = true;
    engine::Preferences::SetInt("levels_completed", 4);
    // Drops what was logged so far, so the final comparison sees the three calls alone.
    Said();
    // A negative amount adds nothing but still logs the count, hence the line with 4 below. The
    // count then goes from 4 to 5 by default, and to 10 with the 5 added.
    prompter.IncrementLevelsCompleted(-3);
    EXPECT_EQ(Prefs()["levels_completed"], 4);
    prompter.IncrementLevelsCompleted();
    EXPECT_EQ(Prefs()["levels_completed"], 5);
    prompter.IncrementLevelsCompleted(5);
    EXPECT_EQ(Prefs()["levels_completed"], 10);
    EXPECT_EQ(Said(),
              (std::vector<std::string>{"Levels completed now: 4", "Levels completed now: 5",
                                        "Levels completed now: 10"}));
}

}  // namespace
}  // namespace review_prompter_test
