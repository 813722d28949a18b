// What follows a win, played through the driver on a content set of six worlds of six levels,
// each a ring one swipe from its goal: the review prompt at linear index 30, the last level, the
// bonus world, a reset while the next level counts down, and a chain that cannot move.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/Driver.h"
#include "driver/DriverWinRoad.h"
#include "engine/anim/Animator.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/review/ReviewService.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "frontend/PopUp.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "scenarios/BoardInvariants.h"
#include "scenarios/DriverScenario.h"
#include "scenarios/SixWorldsContent.h"
#include "scenarios/UnsettledSwipe.h"

namespace win_road_test {
namespace {

using nlohmann::json;

class WinRoad : public DriverScenario {
  protected:
    WinRoad() : DriverScenario(SixBySixOptions()) {}
    void Seconds(float s) { Do({{"cmd", "step"}, {"frames", static_cast<int>(s * 60.0f)}}); }
    json Save() { return Do({{"cmd", "store"}})["save"]; }
    std::pair<int, int> Position() {
        json state = Do({{"cmd", "state"}});
        return {state["world"].get<int>(), state["level"].get<int>()};
    }
    // The ring swiped east by hand, without waiting for what follows the win.
    void SwipeRingByHand() {
        for (auto [phase, x] :
             {std::pair{"down", 0.0}, {"drag", 0.4}, {"drag", 1.0}, {"up", 1.0}}) {
            Do({{"cmd", "pointer"}, {"phase", phase}, {"x", x}, {"y", 0}, {"space", "world"}});
        }
    }
    // Steps frame by frame and counts the times the board opened for play.
    int OpeningsFor(float seconds, int* firstAt = nullptr) {
        int openings = 0;
        bool wasPlay = false;
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            Do({{"cmd", "step"}, {"frames", 1}});
            GameManager* gm = driver.GetRuntime()->FindObjectOfType<GameManager>();
            bool play = gm != nullptr && gm->currentBoardState == BoardState::play;
            if (play && !wasPlay && openings++ == 0 && firstAt != nullptr) *firstAt = i + 1;
            wasPlay = play;
        }
        return openings;
    }
};

TEST_F(WinRoad, NextLevelOrReviewPrompt_ByLinearIndexAndReviewAsked) {
    struct Case {
        int world, level;
        std::pair<int, int> after;  // where the board stands 3 s after the win
        bool askedAfter;
    };
    // In order, on one save store: the first win at index 30 asks (and stays), the second steps.
    const Case cases[] = {
        {4, 5, {5, 0}, false},
        {5, 0, {5, 0}, true},
        {5, 0, {5, 1}, true},
        {5, 1, {5, 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.world) + "-" + std::to_string(c.level));
        Do({{"cmd", "open"}, {"world", c.world}, {"level", c.level}});
        SwipeRingByHand();
        Seconds(3.0f);
        EXPECT_EQ(Position(), c.after);
        json save = Save();
        EXPECT_EQ(save["ReviewAsked"], c.askedAfter);
        EXPECT_EQ(save["Current Level"], c.world * 6 + c.level + 1);
    }
}

TEST_F(WinRoad, LastLevel_SavesAndStepsToNoLaterLevel) {
    Do({{"cmd", "open"}, {"world", 5}, {"level", 5}});
    ASSERT_TRUE(unsettled::Swipe(driver, "ring", "E")["win"].get<bool>());
    // Past the celebration, which the progress follows.
    Seconds(0.45f);
    EXPECT_EQ(Save()["HighestLevelPassed"], 35);
    // The plain next-level step would have loaded world 0 level 0 within 2 s; the end of the
    // game takes over instead.
    Seconds(2.0f);
    EXPECT_EQ(Position(), std::make_pair(5, 5));
    EXPECT_TRUE(Do({{"cmd", "state"}})["win"].get<bool>());
}

TEST_F(WinRoad, BonusWorld_StoresTheWholeGridAndGoesHomeAfterASecondAndAHalf) {
    Do({{"cmd", "open"}, {"world", 99}, {"level", 0}});
    ASSERT_TRUE(unsettled::Swipe(driver, "ring", "E")["win"].get<bool>());
    // Past the celebration, which the progress and the wait for home follow.
    Seconds(0.4f);
    EXPECT_EQ(Save()["HighestLevelPassed"], 594);
    engine::Runtime* rt = driver.GetRuntime();
    engine::Ref<GameManager> before(rt->FindObjectOfType<GameManager>());
    Seconds(1.4f);
    EXPECT_TRUE(Do({{"cmd", "state"}})["fader"].is_null()) << "went home before 1.5 s";
    Seconds(0.2f);
    EXPECT_EQ(Do({{"cmd", "state"}})["fader"]["phase"], "out") << "not fading home after 1.5 s";
    // The scene goes once the fader's 0.35 s fade-out has covered it.
    Seconds(0.4f);
    EXPECT_FALSE(before) << "still in the same game scene after the fade-out";
}

// Regression test: a bonus position with a level index other than 0 played level 0 but stored
// world x 6 + that index as the highest level passed.
TEST_F(WinRoad, BonusWorldAtAnyLevelIndex_PlaysAndStoresItsLevelZero) {
    Do({{"cmd", "open"}, {"world", 99}, {"level", 12345}});
    EXPECT_EQ(Position(), std::make_pair(99, 0));
    EXPECT_EQ(Save()["CurrentLevel"], 9900);
    Do({{"cmd", "swipe"}, {"piece", "ring"}, {"dir", "E"}});
    EXPECT_EQ(Save()["HighestLevelPassed"], 594);
    EXPECT_EQ(Save()["Current Level"], 595);
}

// Frames from a level change to play on these boards: 1 s of wait and the draw-on of one track.
constexpr int kOneLevelBegin = 160;

TEST_F(WinRoad, ResetDuringTheNextLevelCountdown_MeetsTheOverlayAndTheLevelLoadsOnce) {
    Do({{"cmd", "open"}, {"world", 1}, {"level", 2}});
    SwipeRingByHand();
    // Past the celebration's 0.4 s, inside the countdown that follows it.
    Seconds(1.0f);
    ASSERT_TRUE(Do({{"cmd", "state"}})["win"].get<bool>());
    // The celebration has raised the new-level overlay over the whole screen: the tap lands on
    // it, and the countdown alone loads the next level.
    Do({{"cmd", "press"}, {"button", "reset"}});
    EXPECT_EQ(Position(), std::make_pair(1, 3));
    int openedAt = 0;
    EXPECT_EQ(OpeningsFor(5.0f, &openedAt), 1) << "one level begin, no second load";
    EXPECT_GT(openedAt, kOneLevelBegin) << "a reset that got through loads at once";
    EXPECT_EQ(Position(), std::make_pair(1, 3));
    EXPECT_EQ(Do({{"cmd", "state"}})["board_state"], "play");
}

TEST_F(WinRoad, ChainWithoutATrackUnderEveryBead_JigglesEveryBeadAndStays) {
    // Two beads up a column; only the upper one has a track to the east.
    json level = json::parse(R"({
        "levelName": "Broken", "ringLoc": [0, 3, 0], "goalLoc": [3, 3, -1],
        "splineInfoList": [
            {"knots": [{"position": [0, 3]}, {"position": [3, 3]}]},
            {"knots": [{"position": [1, 0]}, {"position": [1, 2]}]},
            {"knots": [{"position": [1, 1]}, {"position": [3, 1]}]}],
        "piecesList": [
            {"loc": [1, 0, -0.08], "size": [1, 1], "pieceType": "bead", "pieceShape": "circle"},
            {"loc": [1, 1, -0.08], "size": [1, 1], "pieceType": "bead", "pieceShape": "circle"}]})");
    for (json& track : level["splineInfoList"]) {
        for (json& knot : track["knots"]) knot["position"].push_back(0);
    }
    Do({{"cmd", "level"}, {"level", level}});
    ASSERT_EQ(Do({{"cmd", "state"}})["pieces"][0]["chain"], 2);
    // The jiggle is looked at while it plays: a settle waits until it ends.
    json pieces = unsettled::Swipe(driver, 1, "E")["pieces"];
    EXPECT_EQ(pieces[0]["pos"][0], 1.0);
    EXPECT_EQ(pieces[1]["pos"][0], 1.0);
    LevelDesigner* ld = driver.GetRuntime()->FindObjectOfType<LevelDesigner>();
    for (const engine::Ref<Piece>& bead : ld->_currentPieces) {
        ASSERT_TRUE(bead && bead->animator);
        EXPECT_EQ(bead->animator->PlayingClip(), "Jiggle") << bead->GetObject().name;
    }
    EXPECT_EQ(board_invariants::SettledFault(driver), "");
}

// --- The rate-us pop-up after the win of linear index 30 (world 5, level 0)

// Opens world 5 level 0 on fresh stores, wins it by hand and steps until the pop-up has slid in.
json OpenRateUs(torvy::drive::Driver& d) {
    auto run = [&d](const json& command) {
        json answer = d.Execute(command);
        EXPECT_TRUE(answer["ok"].get<bool>()) << command.dump() << " -> " << answer.dump();
        return answer;
    };
    run({{"cmd", "open"}, {"world", 5}, {"level", 0}});
    for (auto [phase, x] : {std::pair{"down", 0.0}, {"drag", 0.4}, {"drag", 1.0}, {"up", 1.0}}) {
        run({{"cmd", "pointer"}, {"phase", phase}, {"x", x}, {"y", 0}, {"space", "world"}});
    }
    for (int i = 0; i < 120 && !run({{"cmd", "state"}})["win"].get<bool>(); ++i) {
        run({{"cmd", "step"}, {"frames", 1}});
    }
    // 0.4 s of celebration and 1 s of wait; the pop-up is not there a frame before.
    run({{"cmd", "step"}, {"frames", 83}});
    EXPECT_TRUE(run({{"cmd", "state"}})["popup"].is_null()) << "opened before 1.4 s";
    run({{"cmd", "step"}, {"frames", 2 + 20}});
    run({{"cmd", "log"}});
    return run({{"cmd", "state"}});
}

// Lines of the log that tell what the review did.
std::vector<std::string> ReviewLines(torvy::drive::Driver& d) {
    std::vector<std::string> lines;
    json log = d.Execute({{"cmd", "log"}})["lines"];
    for (const json& line : log) {
        std::string text = line["text"];
        if (text.rfind("Review ", 0) == 0) lines.push_back(text);
    }
    return lines;
}

TEST(RateUs, OpensOnceASecondAfterTheCelebrationWithTheLanguagesTexts) {
    torvy::drive::Driver d(SixBySixOptions());
    json state = OpenRateUs(d);
    ASSERT_FALSE(state["popup"].is_null());
    ASSERT_EQ(state["popup"]["popups"].size(), 1u);
    json popUp = state["popup"]["popups"][0];
    EXPECT_EQ(popUp["message"], "Would you rate us?");
    EXPECT_EQ(popUp["yes"], "Rate");
    EXPECT_EQ(popUp["no"], "Later");
    EXPECT_EQ(state["world"], 5);
    EXPECT_EQ(state["level"], 0);
    EXPECT_EQ(d.Execute({{"cmd", "store"}})["save"]["ReviewAsked"], true);
    // Open, the pop-up waits for its answer: no level change comes.
    d.Execute({{"cmd", "step"}, {"frames", 300}});
    state = d.Execute({{"cmd", "state"}});
    EXPECT_FALSE(state["popup"].is_null());
    EXPECT_EQ(state["level"], 0);
}

TEST(RateUs, EveryAnswerAndReviewOutcome_StepsToTheNextLevelOnce) {
    struct Case {
        const char* answer;
        json review;  // the scripted store's answers; null: not asked
        std::vector<std::string> logged;
        int requests, launches;
    };
    const Case cases[] = {
        {"popup:later", nullptr, {}, 0, 0},
        {"popup:rate", {{"request", "ok"}, {"launch", "ok"}}, {"Review flow finished."}, 1, 1},
        {"popup:rate", {{"request", "fail"}}, {"Review request failed: ErrorRequestingFlow"}, 1, 0},
        {"popup:rate",
         {{"request", "ok"}, {"launch", "fail"}, {"launch_frames", 30}},
         {"Review launch failed: ErrorLaunchingFlow"},
         1,
         1},
        {"popup:rate",
         {{"request", "not_found"}, {"request_frames", 20}},
         {"Review request failed: StoreAppNotFound"},
         1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + " " + c.review.dump());
        torvy::drive::Driver d(SixBySixOptions());
        OpenRateUs(d);
        if (!c.review.is_null()) {
            json review = c.review;
            review["cmd"] = "review";
            ASSERT_TRUE(d.Execute(review)["ok"].get<bool>());
        }
        ASSERT_TRUE(d.Execute({{"cmd", "press"}, {"button", c.answer}})["ok"].get<bool>());
        d.Execute({{"cmd", "step"}, {"frames", 20}});
        EXPECT_TRUE(d.Execute({{"cmd", "state"}})["popup"].is_null()) << "still open";
        json settled = d.Execute({{"cmd", "settle"}});
        ASSERT_TRUE(settled["ok"].get<bool>()) << settled.dump();
        json state = d.Execute({{"cmd", "state"}});
        EXPECT_EQ(state["world"], 5);
        EXPECT_EQ(state["level"], 1);
        EXPECT_EQ(state["board_state"], "play");
        EXPECT_EQ(ReviewLines(d), c.logged);
        EXPECT_EQ(torvy::drive::DriverReviewBackend().requests, c.requests);
        EXPECT_EQ(torvy::drive::DriverReviewBackend().launches, c.launches);
        // The interface answers again: the next button steps on.
        d.Execute({{"cmd", "press"}, {"button", "next"}});
        d.Execute({{"cmd", "settle"}});
        EXPECT_EQ(d.Execute({{"cmd", "state"}})["level"], 2);
    }
}

// Regression: a second tap on an answer must not reach the game again and skip a level.
TEST(RateUs, DoubleTapOnAnAnswer_StepsOnlyOnce) {
    for (const char* answer : {"popup:later", "popup:rate"}) {
        for (bool sameFrame : {true, false}) {
            SCOPED_TRACE(std::string(answer) + (sameFrame ? " in one frame" : " in two presses"));
            torvy::drive::Driver d(SixBySixOptions());
            OpenRateUs(d);
            engine::Runtime& rt = *d.GetRuntime();
            if (sameFrame) {
                // Both taps land on the button where it stands, before the pop-up slides away.
                PopUp* p = rt.FindObjectOfType<PopUp>();
                ASSERT_NE(p, nullptr);
                engine::Button* b =
                    std::string(answer) == "popup:rate" ? p->yesButton.Get() : p->noButton.Get();
                rt.Service<engine::UiSystem>().UpdateLayout();
                auto corners = b->GetObject().GetComponent<engine::RectTransform>()->WorldCorners();
                glm::vec2 at = (corners[0] + corners[2]) * 0.5f;
                auto& input = rt.Service<engine::InputSystem>();
                for (int tap = 0; tap < 2; ++tap) {
                    input.FeedPointerDown(at);
                    input.FeedPointerUp(at);
                }
                d.Execute({{"cmd", "step"}, {"frames", 1}});
            } else {
                d.Execute({{"cmd", "press"}, {"button", answer}});
                d.Execute({{"cmd", "press"}, {"button", answer}});
            }
            d.Execute({{"cmd", "settle"}});
            json state = d.Execute({{"cmd", "state"}});
            EXPECT_EQ(state["world"], 5);
            EXPECT_EQ(state["level"], 1) << "a level was skipped";
            EXPECT_LE(torvy::drive::DriverReviewBackend().requests, 1);
        }
    }
}

}  // namespace
}  // namespace win_road_test
