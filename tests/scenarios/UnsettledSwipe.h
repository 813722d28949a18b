#pragma once
// A swipe as a player's finger makes it, through the driver's raw pointer events, that returns
// as soon as the move is over: the board back in play, or a win begun. The driver's own swipe
// settles, and after a winning move settling runs the whole win road (to the next level, the
// end card or home); a test that looks at the won board or along the win road swipes with this.
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "driver/Driver.h"

namespace unsettled {

// `piece` is "ring" or the index of a one-cell piece; `dir` a compass name or, as a recording
// writes a swipe between two directions, a vector [x, y]. Returns the state when the move is over.
inline nlohmann::json Swipe(torvy::drive::Driver& driver, const nlohmann::json& piece,
                            const nlohmann::json& dir, float distance = 1.5f, int steps = 4) {
    using nlohmann::json;
    auto run = [&driver](const json& command) {
        json answer = driver.Execute(command);
        EXPECT_TRUE(answer["ok"].get<bool>()) << command.dump() << " -> " << answer.dump();
        return answer;
    };
    static const std::map<std::string, glm::vec2> compass = {
        {"N", {0, 1}},  {"NE", {1, 1}},   {"E", {1, 0}},  {"SE", {1, -1}},
        {"S", {0, -1}}, {"SW", {-1, -1}}, {"W", {-1, 0}}, {"NW", {-1, 1}}};
    json state = run({{"cmd", "state"}});
    const json& at =
        piece.is_string() ? state["ring"]["pos"] : state["pieces"][piece.get<size_t>()]["pos"];
    const glm::vec2 start(at[0].get<float>(), at[1].get<float>());
    const glm::vec2 heading = dir.is_string()
                                  ? compass.at(dir.get<std::string>())
                                  : glm::vec2(dir.at(0).get<float>(), dir.at(1).get<float>());
    const glm::vec2 end = start + glm::normalize(heading) * distance;
    auto point = [&run](const char* phase, glm::vec2 p) {
        run({{"cmd", "pointer"}, {"phase", phase}, {"x", p.x}, {"y", p.y}, {"space", "world"}});
    };
    point("down", start);
    for (int i = 1; i <= steps; ++i) {
        point("drag", start + (end - start) * (static_cast<float>(i) / static_cast<float>(steps)));
    }
    point("up", end);
    for (int frame = 0; frame < 10 * 60; ++frame) {
        state = run({{"cmd", "state"}});
        if (state["win"].get<bool>() || state["board_state"] == "play") return state;
        run({{"cmd", "step"}, {"frames", 1}});
    }
    ADD_FAILURE() << "the move did not end within 10 s";
    return state;
}

}  // namespace unsettled
