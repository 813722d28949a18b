/*
 * Checks that a goal placed near a waypoint snaps to it and marks it, and that one placed too far
 * away stays put and logs a warning. The fixture links three waypoints on spline 0 and registers
 * them with the master. Each case clears the marks, starts the log capture, places a goal and runs
 * its initialization, then counts the marks over all waypoints.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/log/Log.h"
#include "scenes/PieceTemplates.h"
#include "track/Goal.h"
#include "track/SplineObject.h"
#include "track/WaypointMaster.h"

namespace goal_test {
namespace {

class GoalTest : public ::testing::Test {
  protected:
    GoalTest() : master(rt.CreateObject("Waypoints").AddComponent<WaypointMaster>()) {
        SplineObject& track = rt.CreateObject("Spline").AddComponent<SplineObject>();
        master.RegisterSpline(&track);
        std::vector<WaypointPtr> chain = MakeWaypointChain({{1, 3, 0}, {2, 3, 0}, {3, 3, 0}}, 0);
        for (size_t k = 0; k < chain.size(); ++k) {
            chain[k]->SetNeighbors(k > 0 ? chain[k - 1] : nullptr,
                                   k + 1 < chain.size() ? chain[k + 1] : nullptr);
        }
        master.RegisterWaypoints(chain);
    }

    Goal& Place(glm::vec3 at) {
        engine::Object* o = engine::Instantiate(PieceTemplates::Goal(), at, glm::quat(1, 0, 0, 0));
        return *o->GetComponent<Goal>();
    }

    engine::Runtime rt;
    // Refers to a component on an object of rt, so rt must stay declared above it: members are
    // built in declaration order.
    WaypointMaster& master;
};

TEST_F(GoalTest, SnapsInFrontOfTheWaypointWithinATenthAndMarksIt) {
    struct Case {
        glm::vec3 at;
        bool found;
    };
    // Distance counts in x and y: (2.07, 2.95) is about 0.086 from (2, 3) and snaps, while 0.2
    // along either axis does not.
    const Case cases[] = {
        {{2, 3, -1}, true},
        {{2.07f, 2.95f, -1}, true},
        // Depth does not count: the goal stands in front of the track.
        {{2, 3, -4}, true},
        {{2.2f, 3, -1}, false},
        {{2, 3.2f, 0}, false},
    };
    for (const Case& c : cases) {
        // The cases share the waypoints, so a mark left by the previous goal would spoil the
        // count.
        for (const WaypointPtr& wp : master.GetAllWaypoints()) wp->isGoal = false;
        engine::LogCapture log;
        Goal& goal = Place(c.at);
        goal.InitializeGoal();
        const std::string at = std::to_string(c.at.x) + ", " + std::to_string(c.at.y);
        const WaypointPtr middle = master.GetWaypointsForSpline(0).at(1);
        int goals = 0;
        for (const WaypointPtr& wp : master.GetAllWaypoints()) goals += wp->isGoal ? 1 : 0;
        if (c.found) {
            EXPECT_EQ(goal.currentWaypoint, middle) << at;
            EXPECT_TRUE(middle->isGoal) << at;
            EXPECT_EQ(goals, 1) << at;
            // Snapping sets z to -1 as well, even for the goal placed at -4.
            EXPECT_EQ(goal.GetTransform().Position(), glm::vec3(2, 3, -1)) << at;
            EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "valid waypoint")) << at;
        } else {
            EXPECT_EQ(goal.currentWaypoint, nullptr) << at;
            EXPECT_EQ(goals, 0) << at;
            EXPECT_EQ(goal.GetTransform().Position(), c.at) << at << ": the marker stays";
            EXPECT_TRUE(
                log.Contains(engine::LogLevel::Warning, "Piece could not find a valid waypoint!"))
                << at;
        }
    }
}

}  // namespace
}  // namespace goal_test
