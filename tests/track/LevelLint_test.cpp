// The level checks: every shipped level passes them, and each check catches the fault it names,
// on a small level made to break it (and lets the level beside it that keeps the rule pass).
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "TempDir.h"
#include "driver/LevelLint.h"

namespace level_lint_test {
namespace {

using nlohmann::json;
using torvy::drive::LintFailure;

const std::filesystem::path kContent = TORVY_SOURCE_DIR "/content";

// Puts each failure on a line of its own, newline first, so the text can follow straight after a
// message; an empty list gives an empty string.
std::string Describe(const std::vector<LintFailure>& failures) {
    std::string text;
    for (const LintFailure& f : failures)
        text += "\n  " + f.level + ": " + f.rule + " (" + f.detail + ")";
    return text;
}

TEST(LevelLint, EveryShippedLevelPasses) {
    std::vector<LintFailure> failures = torvy::drive::LintLevels(kContent.string());
    EXPECT_TRUE(failures.empty()) << Describe(failures);
}

TEST(LevelLint, ShippedCampaignHoldsSixWorldsOfSixLevelsBesideOneBonusLevel) {
    std::vector<LintFailure> failures = torvy::drive::LintCampaignCounts(kContent.string());
    EXPECT_TRUE(failures.empty()) << Describe(failures);
}

// nlohmann/json reads a brace list as an object when each element is a pair that starts with a
// string, and as an array otherwise. The inner braces around each position therefore make one
// object per knot, and the two knots form an array.
json Straight(glm::ivec2 a, glm::ivec2 b, const char* group = "none") {
    return {{"knots", {{{"position", {a.x, a.y, 0}}}, {{"position", {b.x, b.y, 0}}}}},
            {"splineType", "Straight"},
            {"moveableSplineType", group}};
}

// The loc names the piece's left cell, with width counted towards +x: size {2, 1} at (2, 1) takes
// (2, 1) and (3, 1). The defaults give a loose single square, so a case spells out only what it
// changes.
json Piece(glm::ivec2 at, const char* shape = "square", glm::ivec2 size = {1, 1},
           const char* type = "normal", bool locked = false) {
    return {{"loc", {at.x, at.y, -0.08}},
            {"size", {size.x, size.y}},
            {"pieceType", type},
            {"pieceShape", shape},
            {"isLocked", locked}};
}

// The ring runs east along a straight to the goal; a spur goes north from (2, 0).
json Base() {
    // This level has to keep every rule, because the cases are made by editing it and
    // FillContentWith also puts it beside them and in the bonus world. json::array() is spelled
    // out for the moveables since empty braces would not make a JSON array.
    return {{"levelName", "Base"},
            {"ringLoc", {0, 0, 0}},
            {"goalLoc", {3, 0, -1}},
            {"splineInfoList", {Straight({0, 0}, {3, 0}), Straight({2, 0}, {2, 2})}},
            {"piecesList", {Piece({2, 0})}},
            {"moveablesList", json::array()}};
}

// A square loop of track from (4, 0) to (6, 2) beside the base's straight, joined to it by a
// straight from (3, 0), with the given pieces.
json WithLoop(json pieces) {
    // Four sides of length 2 meet at the corners, which gives eight grid points on the loop: the 3
    // by 3 block from (4, 0) to (6, 2) without its middle (5, 1). The goal moves to (2, 2), the
    // free end of the spur, away from the loop.
    json level = Base();
    for (json s : {Straight({3, 0}, {4, 0}), Straight({4, 0}, {6, 0}), Straight({6, 0}, {6, 2}),
                   Straight({6, 2}, {4, 2}), Straight({4, 2}, {4, 0})}) {
        level["splineInfoList"].push_back(s);
    }
    level["goalLoc"] = {2, 2, -1};
    level["piecesList"] = std::move(pieces);
    return level;
}

// One made level and the verdict expected for it. The name becomes part of the test's name, so it
// has to be unique and hold only letters, digits or underscores.
struct LintCase {
    const char* name;
    json level;
    bool first;        // stands as the first level of the campaign (else second)
    const char* rule;  // the rule it breaks, or null for a level that keeps every rule
    // Where the failure is told: the level, or the loader's message for the whole content when
    // the loader itself turns the level away.
    bool byLoader = false;
};

// push_back copies the level, so a block can go on editing l for its next case without touching
// the ones already stored. Edits add up within a block, while a new block starts from a fresh
// Base().
std::vector<LintCase> Cases() {
    std::vector<LintCase> cases;
    cases.push_back({"Base", Base(), true, nullptr});
    {
        // The loader itself refuses a piece with a cell off every waypoint.
        json l = Base();
        l["piecesList"] = {Piece({5, 5})};
        cases.push_back({"PieceOffTrack", l, false, "the content loads", true});
    }
    {
        json l = Base();
        l["piecesList"] = {Piece({2, 1}, "square", {2, 1})};  // (3, 1) has no track
        cases.push_back({"WidePieceHalfOff", l, false, "the content loads", true});
    }
    {
        json l = Base();
        // The nearest track is the straight at y = 0, a full unit below, far outside the 0.1.
        l["ringLoc"] = {0.5, 1, 0};
        cases.push_back({"RingOffTrack", l, false, "the ring stands within 0.1 of a waypoint"});
    }
    {
        json l = Base();
        l["goalLoc"] = {5, 5, -1};
        cases.push_back({"GoalOffTrack", l, false, "the goal lies within 0.1 of a waypoint"});
    }
    {
        json l = Base();
        // The goal stays at (3, 0); it is the added curve, whose first knot lands there, that
        // breaks the rule. The goal still lies on a waypoint, so the distance rule holds.
        l["splineInfoList"].push_back({{"knots",
                                        {{{"position", {3, 0, 0}},
                                          {"tangentIn", {-0.5, 0, 0}},
                                          {"tangentOut", {0.5, 0, 0}},
                                          {"rotation", {0, 0, 0.707107, 0.707107}}},
                                         {{"position", {4, 1, 0}},
                                          {"tangentIn", {0, 0.5, 0}},
                                          {"tangentOut", {0, -0.5, 0}},
                                          {"rotation", {0, 0, 0.707107, 0.707107}}}}},
                                       {"splineType", "RightAngle"},
                                       {"turnDirection", 0}});
        cases.push_back({"GoalAtCurveEnd", l, false, "the goal is not at the end of a curve"});
    }
    {
        json l = Base();
        l["splineInfoList"].push_back(Straight({3, 0}, {4, 0}, "rotatable"));
        // (4, 0) is reached only by the rotatable straight. Back at (3, 0) the goal also lies on
        // the end of the static straight, and the level passes although the turning track touches
        // the same point.
        l["goalLoc"] = {4, 0, -1};
        l["moveablesList"] = {
            {{"loc", {3.5, 0.5, 0}}, {"size", {2, 2}}, {"splineGroupType", "rotatable"}}};
        cases.push_back({"GoalOnTurningGroup", l, false, "the goal lies on a static track"});
        l["goalLoc"] = {3, 0, -1};
        cases.push_back({"GoalBesideTurningGroup", l, false, nullptr});
        // A counter-clockwise quarter turn about (3.5, 0.5) takes (3, 0) to (4, 0), one grid point
        // to another. About (3.5, 0) the same point goes to (3.5, -0.5), off the grid.
        l["moveablesList"][0]["loc"] = {3.5, 0, 0};
        cases.push_back(
            {"TurningCentreOffGrid", l, false, "a turning group's centre is a grid point"});
    }
    {
        json l = Base();
        l["splineInfoList"].push_back(Straight({3, 0}, {5, 0}, "slideable"));
        l["moveablesList"] = {{{"loc", {4, 0, 0}},
                               {"size", {3, 1}},
                               {"splineGroupType", "slideable"},
                               {"isHorizontal", false},
                               {"slideDistanceNegative", 0},
                               {"slideDistancePositive", 9}}};
        cases.push_back({"SlideOfNine", l, false, nullptr});
        // A slide of nine passes; at ten the loader rejects the content, so the failure is told
        // for the campaign and not for the level.
        l["moveablesList"][0]["slideDistancePositive"] = 10;
        cases.push_back({"SlideOfTen", l, false, "the content loads", true});
    }
    {
        json beads = json::array();
        for (glm::ivec2 at :
             {glm::ivec2{4, 0}, {5, 0}, {6, 0}, {6, 1}, {6, 2}, {5, 2}, {4, 2}, {4, 1}}) {
            // The bead at (6, 2) is locked, which gives the loop a piece that stays, so being full
            // is the rule left to break.
            beads.push_back(Piece(at, "circle", {1, 1}, "bead", at == glm::ivec2{6, 2}));
        }
        cases.push_back(
            {"LoopFullOfBeads", WithLoop(beads), false, "no closed loop is full of beads"});
        // The loose piece at (5, 0) can go through (4, 0) and out along the joining straight,
        // which would leave the loop empty.
        cases.push_back({"LoopWithLoosePiece", WithLoop({Piece({5, 0})}), false,
                         "every closed loop holds a piece that cannot leave it"});
        cases.push_back({"LoopWithLockedPiece",
                         WithLoop({Piece({5, 2}, "square", {1, 1}, "normal", true)}), false,
                         nullptr});
    }
    {
        json l = Base();
        l["splineInfoList"] = {Straight({0, 0}, {9, 0})};
        l["goalLoc"] = {9, 0, -1};
        l["piecesList"] = {Piece({1, 0}, "square"),    Piece({2, 0}, "pentagon"),
                           Piece({3, 0}, "triangle"),  Piece({4, 0}, "circle"),
                           Piece({5, 0}, "hexagon"),   Piece({6, 0}, "octogon"),
                           Piece({7, 0}, "halfcircle")};
        cases.push_back({"SevenKinds", l, false, nullptr});
        // A kind is shape and size together: this square is 2 wide, so it counts as new beside the
        // 1 by 1 square and makes eight. Its cells (8, 0) and (9, 0) both have track, so the count
        // is what turns the level away.
        l["piecesList"].push_back(Piece({8, 0}, "square", {2, 1}));
        cases.push_back({"EightKinds", l, false, "the content loads", true});
    }
    {
        json l = Base();
        // (1, 0) is on the track, so the ring keeps the distance rule and only the rule for the
        // first level rejects it. The same level passes when it stands second.
        l["ringLoc"] = {1, 0, 0};
        cases.push_back({"FirstRingAway", l, true, "the first level's ring stands at (0, 0)"});
        cases.push_back({"SecondRingAway", l, false, nullptr});
        l = Base();
        // The spur grows to (2, 4) so that four pieces, one more than allowed, each have track
        // under them.
        l["splineInfoList"][1] = Straight({2, 0}, {2, 4});
        l["piecesList"] = {Piece({2, 1}), Piece({2, 2}), Piece({2, 3}), Piece({2, 4})};
        cases.push_back(
            {"FirstWithFourPieces", l, true, "the first level has at most three pieces"});
    }
    return cases;
}

class LintCatches : public ::testing::TestWithParam<LintCase> {};

// A content folder of the shipped one's files but worlds.json: the base level and the case.
void FillContentWith(const LintCase& c, const std::filesystem::path& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(kContent)) {
        std::string name = entry.path().filename().string();
        if (name == "worlds.json" || name == "solutions") continue;
        std::filesystem::copy(entry.path(), dir / name, std::filesystem::copy_options::recursive);
    }
    // World and level are counted from zero in a failure's level, so the case is 0-0 when it
    // stands alone and 0-1 when Base() comes before it.
    json levels = c.first ? json::array({c.level}) : json::array({Base(), c.level});
    json worlds = {{"worlds", {{{"levels", levels}}}}, {"bonusWorld", {{"levels", {Base()}}}}};
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the lint reads it.
    std::ofstream(dir / "worlds.json") << worlds.dump();
}

TEST_P(LintCatches, TheRuleItNames) {
    const LintCase& c = GetParam();
    TempDir dir("torvy-lint");
    ASSERT_TRUE(dir.Made());
    FillContentWith(c, dir.Path());
    std::vector<LintFailure> failures = torvy::drive::LintLevels(dir.Path().string());
    const std::string level = c.byLoader ? "campaign" : c.first ? "0-0" : "0-1";
    if (c.rule == nullptr) {
        EXPECT_TRUE(failures.empty()) << Describe(failures);
        return;
    }
    bool named = false;
    for (const LintFailure& f : failures) named = named || (f.level == level && f.rule == c.rule);
    EXPECT_TRUE(named) << "expected " << level << ": " << c.rule << "; got" << Describe(failures);
    // Further broken rules on the same level are let through; a failure told for any other level
    // is not.
    for (const LintFailure& f : failures) {
        EXPECT_EQ(f.level, level) << "the base level beside it fails: " << f.rule;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LintCatches, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<LintCase>& info) {
                             return info.param.name;
                         });

TEST(LevelLint, CountsTheCampaign) {
    // The shipped content is not yet the full campaign; the counts are checked on made ones.
    TempDir made("torvy-lint-counts");
    ASSERT_TRUE(made.Made());
    const std::filesystem::path& dir = made.Path();
    std::filesystem::copy(kContent / "palettes.json", dir / "palettes.json");
    // Writes a campaign of the given shape over the previous one and returns the rules it breaks,
    // in the order reported.
    auto counts = [&dir](int worlds, int levels, int bonus) {
        json w = json::array();
        for (int i = 0; i < worlds; ++i) {
            json list = json::array();
            for (int l = 0; l < levels; ++l) list.push_back(Base());
            w.push_back({{"levels", list}});
        }
        json bonusLevels = json::array();
        for (int i = 0; i < bonus; ++i) bonusLevels.push_back(Base());
        std::ofstream(dir / "worlds.json")
            << json{{"worlds", w}, {"bonusWorld", {{"levels", bonusLevels}}}}.dump();
        std::vector<std::string> rules;
        for (const LintFailure& f : torvy::drive::LintCampaignCounts(dir.string()))
            rules.push_back(f.rule);
        return rules;
    };
    EXPECT_TRUE(counts(6, 6, 1).empty());
    EXPECT_EQ(counts(5, 6, 1), std::vector<std::string>{"at least six worlds"});
    EXPECT_EQ(counts(6, 6, 2), std::vector<std::string>{"one bonus world of exactly one level"});
    // The rule is reported once a world, so six worlds of five levels give six failures.
    std::vector<std::string> uneven = counts(6, 5, 1);
    EXPECT_EQ(uneven.size(), 6u);
    EXPECT_EQ(uneven.front(), "six levels a world");
    // 17 worlds of six make 102 levels. Having more than six worlds is no failure in itself, so
    // the upper limit is the only rule named.
    EXPECT_EQ(counts(17, 6, 1), std::vector<std::string>{"at most 100 levels"});
}

}  // namespace
}  // namespace level_lint_test
