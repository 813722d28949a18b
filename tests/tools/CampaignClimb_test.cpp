// The campaign's climb, on campaigns of made-up grades: a campaign that climbs passes, and each
// way of breaking the climb is named at the level that breaks it, by the rule it breaks.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "driver/CampaignClimb.h"

namespace campaign_climb_test {
namespace {

using torvy::drive::ClimbBreak;
using torvy::drive::GradedLevel;

// Worlds of grades, then the bonus level's; every level recorded in its shortest three moves.
std::vector<GradedLevel> Campaign(const std::vector<std::vector<double>>& worlds, double bonus) {
    std::vector<GradedLevel> levels;
    for (size_t w = 0; w < worlds.size(); ++w) {
        for (size_t l = 0; l < worlds[w].size(); ++l) {
            levels.push_back(
                {{static_cast<int>(w), static_cast<int>(l), "level", l + 1 == worlds[w].size()},
                 3,
                 3,
                 true,
                 worlds[w][l]});
        }
    }
    levels.push_back({{99, 0, "bonus", true}, 3, 3, true, bonus});
    return levels;
}

using Breaks = std::vector<std::pair<std::string, std::string>>;

Breaks Broken(const std::vector<GradedLevel>& levels) {
    Breaks out;
    for (const ClimbBreak& b : torvy::drive::CheckClimb(levels)) {
        EXPECT_FALSE(b.detail.empty()) << b.level << ": " << b.rule;
        out.emplace_back(b.level, b.rule);
    }
    return out;
}

const char* const kRecording = "every recording is a shortest solution";
const char* const kGraded = "every level is graded";
const char* const kRises = "the grade rises through its world, one dip allowed";
const char* const kFinale = "a finale grades above every other level of its world";
const char* const kPreviousFinale = "a finale grades above the previous one";
const char* const kTutorialFinale =
    "a finale grades above the previous one (the tutorial's finale below world 1's)";
const char* const kBonus = "the bonus level grades above every other level";

TEST(CampaignClimb, NamesEveryRuleEachLevelBreaks) {
    struct Case {
        const char* name;
        std::vector<GradedLevel> levels;
        Breaks breaks;
    };
    std::vector<Case> cases;
    cases.push_back({"climbs", Campaign({{1, 2, 4}, {3, 5, 6}, {2, 6, 7}}, 9), {}});
    // A new mechanism's dip, at 1-1 and at 2-1, is allowed once a world.
    cases.push_back({"one dip a world", Campaign({{1, 2, 4}, {5, 3, 6}, {2, 1, 7}}, 9), {}});
    cases.push_back(
        {"a second dip", Campaign({{1, 2, 4}, {3, 2, 4, 3, 6}, {2, 6, 7}}, 9), {{"1-3", kRises}}});
    cases.push_back({"an equal grade is a dip",
                     Campaign({{1, 1, 4}, {3, 5, 6}, {2, 2, 2, 7}}, 9),
                     {{"2-2", kRises}}});
    cases.push_back({"a finale below a level of its world",
                     Campaign({{1, 2, 4}, {3, 7, 6}, {2, 6, 8}}, 9),
                     {{"1-2", kFinale}}});
    cases.push_back({"a finale below the previous finale",
                     Campaign({{1, 2, 4}, {3, 5, 6}, {2, 3, 5}}, 9),
                     {{"2-2", kPreviousFinale}}});
    cases.push_back({"the tutorial's finale above world 1's",
                     Campaign({{1, 2, 7}, {3, 5, 6}, {2, 6, 8}}, 9),
                     {{"1-2", kTutorialFinale}}});
    cases.push_back({"the bonus below a level",
                     Campaign({{1, 2, 4}, {3, 5, 6}, {2, 6, 8}}, 7),
                     {{"B-0", kBonus}}});
    {
        std::vector<GradedLevel> levels = Campaign({{1, 2, 4}, {3, 5, 6}}, 9);
        levels[0].recorded = 4;
        cases.push_back({"a recording longer than the shortest", levels, {{"0-0", kRecording}}});
    }
    {
        // An ungraded level takes no part in the comparisons: 1-2's finale compares with 1-0.
        std::vector<GradedLevel> levels = Campaign({{1, 2, 4}, {3, 5, 6}}, 9);
        levels[4].graded = false;
        levels[4].shortest = -1;
        cases.push_back({"an unsolved level", levels, {{"1-1", kRecording}, {"1-1", kGraded}}});
    }
    // Every rule a level breaks, each once a comparison: the last finale is below 2-0 and 2-1,
    // below the previous finale, and the second dip of its world; the bonus below all three.
    cases.push_back({"many breaks at once",
                     Campaign({{1, 2, 4}, {3, 5, 6}, {9, 8, 5}}, 8.5),
                     {{"2-2", kRises},
                      {"2-2", kFinale},
                      {"2-2", kFinale},
                      {"2-2", kPreviousFinale},
                      {"B-0", kBonus}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Broken(c.levels), c.breaks);
    }
}

}  // namespace
}  // namespace campaign_climb_test
