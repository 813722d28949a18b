#pragma once
// Scenarios played through the headless driver: every command must be answered ok, and a failing
// one says which it was and what came back.
//
// DriverCommands sends the commands to whichever driver the scenario plays on. DriverScenario is
// the usual scenario: one driver for the whole test, on the repository's content unless it is
// given options of its own.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "driver/Driver.h"

class DriverCommands {
  public:
    virtual ~DriverCommands() = default;

  protected:
    // The driver the commands go to.
    virtual torvy::drive::Driver& CommandedDriver() = 0;

    nlohmann::json Do(const nlohmann::json& command) {
        nlohmann::json answer = CommandedDriver().Execute(command);
        EXPECT_TRUE(answer.value("ok", false)) << command.dump() << " -> " << answer.dump();
        return answer;
    }
    void Step(int frames) { Do({{"cmd", "step"}, {"frames", frames}}); }
    // Through a scene change or a move: until the board and the scene are at rest.
    void Settle() { Do({{"cmd", "settle"}}); }
    nlohmann::json State() { return Do({{"cmd", "state"}}); }
};

class DriverScenario : public ::testing::Test, protected DriverCommands {
  protected:
    static torvy::drive::DriverOptions Options() {
        torvy::drive::DriverOptions o;
        o.contentDir = TORVY_SOURCE_DIR "/content";
        return o;
    }

    explicit DriverScenario(const torvy::drive::DriverOptions& options = Options())
        : driver(options) {}

    torvy::drive::Driver& CommandedDriver() override { return driver; }

    torvy::drive::Driver driver;
};
