#pragma once
// A scenario played through the headless driver on the repository's content: every command
// must be answered ok, and a failing one says which it was and what came back.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "driver/Driver.h"

class DriverScenario : public ::testing::Test {
  protected:
    static torvy::drive::DriverOptions Options() {
        torvy::drive::DriverOptions o;
        o.contentDir = TORVY_SOURCE_DIR "/content";
        return o;
    }

    torvy::drive::Driver driver{Options()};

    nlohmann::json Do(const nlohmann::json& command) {
        nlohmann::json answer = driver.Execute(command);
        EXPECT_TRUE(answer["ok"].get<bool>()) << command.dump() << " -> " << answer.dump();
        return answer;
    }
    void Step(int frames) { Do({{"cmd", "step"}, {"frames", frames}}); }
    nlohmann::json State() { return Do({{"cmd", "state"}}); }
};
