/*
 * Puts one driver on a shipped level, hands it review and press commands with bad arguments, and
 * checks that each answer has ok false and an error holding the expected fragment. The state is
 * read only after the whole table, so a pop-up, end card or punch started by a refused command
 * would still show there.
 */
#include <string>

#include <gtest/gtest.h>

#include "driver/Driver.h"

namespace driver_win_road_test {
namespace {

TEST(DriverWinRoad, BadReviewAndPopUpArguments_AnswerOkFalseWithTheReason) {
    torvy::drive::DriverOptions options;
    options.contentDir = TORVY_SOURCE_DIR "/content";
    torvy::drive::Driver driver(options);
    ASSERT_TRUE(driver.Handle(R"({"cmd": "open", "world": 0, "level": 0})")["ok"].get<bool>());
    struct Case {
        const char* line;
        const char* errorFragment;
    };
    // The last two rows fail for different reasons: popup:maybe names no button at all, while
    // popup:rate is a known name with no pop-up open to take it.
    const Case cases[] = {
        {R"({"cmd": "review", "request": "maybe"})", "\"request\" wants"},
        {R"({"cmd": "review", "launch": 2})", "\"launch\" wants"},
        {R"({"cmd": "review", "request_frames": -1})", "\"request_frames\" wants"},
        {R"({"cmd": "press", "button": "popup:maybe"})", "no pop-up button"},
        {R"({"cmd": "press", "button": "popup:rate"})", "no pop-up is open"},
    };
    for (const Case& c : cases) {
        auto answer = driver.Handle(c.line);
        EXPECT_FALSE(answer["ok"].get<bool>()) << c.line;
        EXPECT_NE(answer.value("error", std::string()).find(c.errorFragment), std::string::npos)
            << c.line << " -> " << answer.dump();
    }
    auto state = driver.Handle(R"({"cmd": "state"})");
    EXPECT_TRUE(state["popup"].is_null());
    EXPECT_EQ(state["end_card"]["phase"], "hidden");
    EXPECT_FALSE(state["punching"].get<bool>());
    EXPECT_TRUE(driver.Handle(R"({"cmd": "review", "request": "ok", "launch": "not_found"})")["ok"]
                    .get<bool>());
}

}  // namespace
}  // namespace driver_win_road_test
