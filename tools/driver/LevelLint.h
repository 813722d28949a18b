#pragma once
// The checks every shipped level must pass, each failure naming the level and the rule. The
// board-level rules look at the level as the game lays it out (through the driver); the count
// rules look at the campaign as a whole.
#include <string>
#include <vector>

namespace torvy::drive {

struct LintFailure {
    std::string level;  // "W-L" ("B-0" for the bonus level), or "campaign"
    std::string rule;
    std::string detail;
};

// The rules of one board, for every shipped level of the content folder.
std::vector<LintFailure> LintLevels(const std::string& contentDir);
// Six levels a world, at least six worlds, a bonus world of exactly one level, at most 100 levels.
std::vector<LintFailure> LintCampaignCounts(const std::string& contentDir);

}  // namespace torvy::drive
