#include <gtest/gtest.h>

#include "driver/Driver.h"

namespace {

using torvy::drive::Driver;

TEST(Driver, BadLines_AnswerOkFalseAndTheDriverGoesOn) {
    Driver driver({});
    struct Case {
        const char* line;
        const char* errorFragment;
    };
    const Case cases[] = {
        {"{not json", "malformed"},
        {"[1, 2]", "malformed"},
        {R"({"frames": 3})", "missing \"cmd\""},
        {R"({"cmd": 7})", "missing \"cmd\""},
        {R"({"cmd": "fly"})", "unknown command \"fly\""},
    };
    for (const Case& c : cases) {
        auto answer = driver.Handle(c.line);
        EXPECT_FALSE(answer["ok"].get<bool>()) << c.line;
        EXPECT_NE(answer["error"].get<std::string>().find(c.errorFragment), std::string::npos)
            << c.line << " -> " << answer.dump();
    }
    EXPECT_TRUE(driver.Handle(R"({"cmd": "quit"})")["ok"].get<bool>());
    EXPECT_TRUE(driver.QuitRequested());
}

TEST(Driver, Options_RejectBadValues) {
    const std::vector<std::vector<const char*>> bad = {{"drive", "--fps", "0"},
                                                       {"drive", "--screen", "1080"},
                                                       {"drive", "--seed", "x"},
                                                       {"drive", "--bogus", "1"},
                                                       {"drive", "--content"}};
    for (auto args : bad) {
        torvy::drive::DriverOptions o;
        EXPECT_TRUE(torvy::drive::ParseOptions(static_cast<int>(args.size()),
                                               const_cast<char**>(args.data()), o))
            << args[1];
    }
    std::vector<const char*> good = {"drive", "--screen", "720x1280", "--seed", "7"};
    torvy::drive::DriverOptions o;
    EXPECT_FALSE(torvy::drive::ParseOptions(5, const_cast<char**>(good.data()), o));
    EXPECT_EQ(o.screenWidth, 720);
    EXPECT_EQ(o.screenHeight, 1280);
    EXPECT_EQ(o.seed, 7u);
}

}  // namespace
