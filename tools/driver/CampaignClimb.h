#pragma once
// The campaign's climb: the rules the solver's grades of the shipped levels must follow, so that
// the campaign gets harder as a player goes through it. Every break names the level and the rule.
//   - Every recording is a shortest solution.
//   - Within a world the grade rises from its first level to its last, with one dip allowed
//     (where a new mechanism or a twist arrives).
//   - A world's last level, its finale, grades above every other level of its world.
//   - Each finale grades above the previous world's finale (so the tutorial world's finale grades
//     below world 1's).
//   - The bonus level grades above every other level.
#include <string>
#include <vector>

#include "driver/ShippedLevels.h"

namespace torvy::drive {

struct GradedLevel {
    ShippedLevel level;
    int shortest = -1;  // -1 when the search found no solution
    int recorded = -1;  // -1 when the level has no readable recording
    bool graded = false;
    double grade = 0.0;
};

struct ClimbBreak {
    std::string level;  // "W-L" or "B-0"
    std::string rule;
    std::string detail;
};

// The levels in play order, the bonus level last, as ListShippedLevels gives them.
std::vector<ClimbBreak> CheckClimb(const std::vector<GradedLevel>& levels);

}  // namespace torvy::drive
