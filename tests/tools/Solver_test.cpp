// Every shipped level searched by the solver: it must be solvable, its recording no more than two
// moves longer than the shortest solution, and a world's last level no two-move affair. Where the
// bound on states stops the search first, the boards searched must still rule out every solution
// short enough to break those rules (the recording itself, which the solutions test replays,
// shows the level solvable).
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "FixtureContent.h"
#include "driver/BoardSnapshot.h"
#include "driver/Driver.h"
#include "driver/ShippedLevels.h"
#include "driver/Solver.h"

namespace solver_test {
namespace {

using torvy::drive::ShippedLevel;

const std::string kContent = TORVY_SOURCE_DIR "/content";

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runs the game many times slower: it searches only the short levels.
constexpr size_t kMaxStates = 1000;
constexpr size_t kMaxRecorded = 4;
#else
constexpr size_t kMaxStates = 6000;
constexpr size_t kMaxRecorded = 1000;
#endif

std::vector<ShippedLevel> SearchedLevels() {
    std::vector<ShippedLevel> levels;
    for (const ShippedLevel& level : torvy::drive::ListShippedLevels(kContent)) {
        auto recorded =
            torvy::drive::ReadRecordedSolution(kContent + "/solutions/" + level.File() + ".jsonl");
        if (recorded.commands.size() <= kMaxRecorded) levels.push_back(level);
    }
    return levels;
}

std::string Moves(const torvy::drive::SolveResult& r) {
    std::string text;
    for (const torvy::drive::SolverMove& m : r.moves) text += "\n  " + m.Command().dump();
    return text;
}

class ShippedLevelSearch : public ::testing::TestWithParam<ShippedLevel> {};

TEST_P(ShippedLevelSearch, HasNoMuchShorterSolution) {
    const ShippedLevel& shipped = GetParam();
    auto recorded =
        torvy::drive::ReadRecordedSolution(kContent + "/solutions/" + shipped.File() + ".jsonl");
    ASSERT_TRUE(recorded.error.empty()) << recorded.error;
    const int length = static_cast<int>(recorded.commands.size());
    // The bonus world's only level is its last, but the bonus stands apart from the worlds.
    const bool lastOfWorld = shipped.lastOfWorld && shipped.world != 99;
    // No solution may be this short or shorter.
    const int tooShort = std::max(length - 3, lastOfWorld ? 2 : 0);

    torvy::drive::DriverOptions options;
    options.contentDir = kContent;
    torvy::drive::Solver solver(options);
    // Only as far as the first win: the grade is the campaign table's.
    torvy::drive::SolveResult r =
        solver.Solve(shipped.world, shipped.level, {kMaxStates, length, 0.0, false});
    ASSERT_TRUE(r.error.empty()) << r.error;
    if (r.solved) {
        const int shortest = static_cast<int>(r.moves.size());
        EXPECT_GE(shortest, length - 2)
            << shipped.File() << " is recorded in " << length << " moves but solved in " << shortest
            << "; record the shorter one:" << Moves(r);
        if (lastOfWorld) {
            EXPECT_GE(shortest, 3) << shipped.File() << " ends its world but takes only "
                                   << shortest << " moves:" << Moves(r);
        }
    } else {
        ASSERT_TRUE(r.ranOut) << shipped.File() << ": no solution within the " << length
                              << " moves of its recording";
        EXPECT_GE(r.depth, tooShort)
            << shipped.File() << ": " << kMaxStates << " boards rule out solutions of only "
            << r.depth << " moves, not of " << tooShort;
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLevelSearch, ::testing::ValuesIn(SearchedLevels()),
                         [](const ::testing::TestParamInfo<ShippedLevel>& info) {
                             std::string name = info.param.File();
                             for (char& c : name) c = c == '-' ? '_' : c;
                             return "Level_" + name;
                         });

// The search itself, on a level made for it: the shortest of its solutions, the moves it needs
// in driver lines, and the bound and the depth honoured.
TEST(Solver, FindsTheShortestSolutionAndHonoursItsBounds) {
    torvy::drive::DriverOptions options;
    options.contentDir = kContent;
    torvy::drive::Solver solver(options);
    // The first level: the ring goes east until the square stops it at the crossing, then north.
    torvy::drive::SolveResult r = solver.Solve(0, 0, 1000);
    ASSERT_TRUE(r.solved) << r.error;
    ASSERT_EQ(r.moves.size(), 2u) << Moves(r);
    EXPECT_EQ(r.moves[0].Command().dump(), R"({"cmd":"swipe","dir":"E","piece":"ring"})");
    EXPECT_EQ(r.moves[1].Command().dump(), R"({"cmd":"swipe","dir":"N","piece":"ring"})");

    torvy::drive::SolveResult shallow = solver.Solve(0, 0, 1000, 1);
    EXPECT_FALSE(shallow.solved);
    EXPECT_FALSE(shallow.ranOut);
    EXPECT_EQ(shallow.depth, 1);

    torvy::drive::SolveResult bounded = solver.Solve(0, 0, 2);
    EXPECT_FALSE(bounded.solved);
    EXPECT_TRUE(bounded.ranOut);
    EXPECT_EQ(bounded.states, 2u);
}

// A search with shortcuts against a plainer one: both must find the same number of boards, the
// same solution and grade, the same bound reached at the same depth.
struct SearchPair {
    int world, level;
    size_t maxStates;
    torvy::drive::Solver::Pace pace;             // the plain search's
    torvy::drive::Solver::Shortcuts plainTakes;  // the plain search's
    int workers;                                 // the shortcut's
    torvy::drive::Solver::Shortcuts takes;       // the shortcut's
};

constexpr torvy::drive::Solver::Pace kPlayer = torvy::drive::Solver::kPlayerPace;
constexpr torvy::drive::Solver::Pace kSearch = torvy::drive::Solver::kSearchPace;
constexpr torvy::drive::Solver::Shortcuts kUsual{};
constexpr torvy::drive::Solver::Shortcuts kEverySwipe{false, false};
constexpr torvy::drive::Solver::Shortcuts kScrambled{true, true};

void ExpectSameSearch(const SearchPair& c) {
    using torvy::drive::Solver;
    SCOPED_TRACE(std::to_string(c.world) + "-" + std::to_string(c.level) + " at " +
                 std::to_string(c.pace.framesPerSecond) + " fps, " + std::to_string(c.workers) +
                 " workers" + (c.plainTakes.skipDiagonalsThatCannotDiffer ? "" : ", every swipe") +
                 (c.takes.scrambleMemoryLeftOutOfTheKey ? ", memory scrambled" : ""));
    torvy::drive::DriverOptions options;
    options.contentDir = kContent;
    torvy::drive::SolveResult plain =
        Solver(options, c.pace, 1, c.plainTakes).Solve(c.world, c.level, c.maxStates);
    torvy::drive::SolveResult shortcut =
        Solver(options, kSearch, c.workers, c.takes).Solve(c.world, c.level, c.maxStates);
    ASSERT_TRUE(plain.error.empty()) << plain.error;
    ASSERT_TRUE(shortcut.error.empty()) << shortcut.error;
    EXPECT_EQ(shortcut.spreadDepths > 0, c.workers > 1);
    EXPECT_EQ(shortcut.solved, plain.solved);
    EXPECT_EQ(shortcut.ranOut, plain.ranOut);
    EXPECT_EQ(shortcut.states, plain.states);
    EXPECT_EQ(shortcut.depth, plain.depth);
    EXPECT_EQ(Moves(shortcut), Moves(plain));
    EXPECT_EQ(shortcut.grade.graded, plain.grade.graded);
    EXPECT_EQ(shortcut.grade.solutions, plain.grade.solutions);
    EXPECT_EQ(shortcut.grade.forcedSteps, plain.grade.forcedSteps);
    EXPECT_EQ(shortcut.grade.deadEnds, plain.grade.deadEnds);
    EXPECT_EQ(shortcut.grade.grade, plain.grade.grade);
}

// The search's coarse pace against a player's sixty frames a second, on a level of each
// mechanism; and a search spread over processes against one, on a level whose boards change
// structure (a slot filled, so boards are replayed from the start), and on levels cut off by
// the bound.
TEST(Solver, ShortcutsFindTheBoardsThePlainSearchFinds) {
    const SearchPair cases[] = {
#if defined(__SANITIZE_ADDRESS__)
        // A crossing, a slot filled, a chain, a turning group.
        {0, 4, kMaxStates, kPlayer, kUsual, 1, kUsual},
        {2, 0, kMaxStates, kPlayer, kUsual, 1, kUsual},
        {3, 1, kMaxStates, kPlayer, kUsual, 1, kUsual},
        {4, 0, kMaxStates, kPlayer, kUsual, 1, kUsual},
        {0, 5, 120, kSearch, kUsual, 4, kUsual},
#else
        // Junctions, wide pieces, slots and minis, a chain, a bolted turning group, a slider.
        {0, 4, kMaxStates, kPlayer, kUsual, 1, kUsual},
        {1, 3, kMaxStates, kPlayer, kUsual, 1, kUsual},
        {2, 4, kMaxStates, kPlayer, kUsual, 1, kUsual},
        {3, 4, kMaxStates, kPlayer, kUsual, 1, kUsual},
        {4, 2, kMaxStates, kPlayer, kUsual, 1, kUsual},
        {5, 3, kMaxStates, kPlayer, kUsual, 1, kUsual},
        {3, 5, kMaxStates, kSearch, kUsual, 4, kUsual},
        {1, 5, 400, kSearch, kUsual, 4, kUsual},
        {2, 5, 300, kSearch, kUsual, 4, kUsual},
#endif
    };
    for (const SearchPair& c : cases) ExpectSameSearch(c);
}

// The swipes with a secondary direction tried only where they can differ from a plain swipe,
// against every one of them tried everywhere: on U-turns and junctions, wide pieces at junctions,
// slots, beads and a bolt.
TEST(Solver, SkippedDiagonalSwipesFindTheBoardsEverySwipeFinds) {
    const SearchPair cases[] = {
#if defined(__SANITIZE_ADDRESS__)
        {0, 2, 100, kSearch, kEverySwipe, 1, kUsual},
#else
        {0, 2, kMaxStates, kSearch, kEverySwipe, 1, kUsual},
        {0, 4, kMaxStates, kSearch, kEverySwipe, 1, kUsual},
        {1, 5, 250, kSearch, kEverySwipe, 1, kUsual},
        {2, 3, 300, kSearch, kEverySwipe, 1, kUsual},
        {3, 4, kMaxStates, kSearch, kEverySwipe, 1, kUsual},
        {4, 5, 100, kSearch, kEverySwipe, 1, kUsual},
#endif
    };
    for (const SearchPair& c : cases) ExpectSameSearch(c);
}

// The board key leaves out each mover's last heading and momentum, which of the tracks through a
// point each corner stands on, and the chain its last move collected. Scrambled before every
// move, they must leave the search as it was: on junctions and U-turns, wide pieces whose corners
// stand where tracks meet, beads, slots, bolts and both kinds of group.
TEST(Solver, MemoryLeftOutOfTheBoardKeyNeverChangesAMove) {
    const SearchPair cases[] = {
#if defined(__SANITIZE_ADDRESS__)
        {3, 2, 100, kSearch, kUsual, 1, kScrambled},
#else
        {0, 5, 200, kSearch, kUsual, 1, kScrambled},
        {1, 5, 200, kSearch, kUsual, 1, kScrambled},
        {2, 5, 200, kSearch, kUsual, 1, kScrambled},
        {3, 5, kMaxStates, kSearch, kUsual, 1, kScrambled},
        {4, 5, 150, kSearch, kUsual, 1, kScrambled},
        {5, 5, 200, kSearch, kUsual, 1, kScrambled},
        {99, 0, 150, kSearch, kUsual, 1, kScrambled},
#endif
    };
    for (const SearchPair& c : cases) ExpectSameSearch(c);
}

// The grade on levels made to show what it measures, each worked out by hand from the rules.
// The boards that count from a board are those its moves make, but for the ones nearer the start.
TEST(SolverGrade, MeasuresWhatAPlayerMustWorkOut) {
    using fixture::Piece;
    using fixture::Straight;
    struct Case {
        const char* name;
        nlohmann::json level;
        size_t moves;
        double solutions;
        int forcedSteps;
        double deadEnds;
        double odds;
        size_t boards;  // 0 where left uncounted by hand
        double grade;   // -1 likewise
    };
    // A right angle from (0, 0) north round to (1, 1) east, then a straight on east to the goal.
    nlohmann::json curve = {{"knots",
                             {{{"position", {0, 0, 0}},
                               {"tangentIn", {-0.5, 0, 0}},
                               {"tangentOut", {0.5, 0, 0}},
                               {"rotation", {0, 0, 0.707107, 0.707107}}},
                              {{"position", {1, 1, 0}},
                               {"tangentIn", {0, 0.5, 0}},
                               {"tangentOut", {0, -0.5, 0}},
                               {"rotation", {0, 0, 0.707107, 0.707107}}}}},
                            {"splineType", "RightAngle"},
                            {"turnDirection", 0}};
    const Case cases[] = {
        // A staircase of four L bends: each swipe runs the ring to the next bend, where the one
        // move that does not go back is the next swipe. Long and forced: nothing to work out,
        // four boards in all.
        {"forced staircase",
         fixture::Level("Stairs", {0, 0}, {4, 4},
                        {Straight({0, 0}, {2, 0}), Straight({2, 0}, {2, 2}),
                         Straight({2, 2}, {4, 2}), Straight({4, 2}, {4, 4})},
                        nlohmann::json::array()),
         4, 1, 4, 0.0, 0.0, 4, (0.0 + 2.0) / 2},
        // A square on the ring's way to the goal, on a spur north: of the four first moves (the
        // square north, east or west, the ring east up against it) only the square north goes
        // on, and then the ring's swipe east is the one move left: odds of 2 bits, 3 of 5 moves
        // lead nowhere; the start, those four boards and three more after them make eight.
        {"one tempting spur",
         fixture::Level("Spur", {0, 0}, {3, 0},
                        {Straight({0, 0}, {3, 0}), Straight({2, 0}, {2, 2})}, {Piece({2, 0})}),
         2, 1, 1, 3.0 / 5.0, 2.0, 8, (2.0 + 3.0) / 2},
        // Two squares on spurs north, cleared in either order: two solutions. First the near one
        // north or the far one north, among five moves; after the near one the far one north
        // among four (the far one east or west, the ring east); after the far one the near one
        // north among two (or east, all the way); then the ring, forced. The chance is
        // (1/4 + 1/2) / 5, and 7 of the 12 moves lead nowhere.
        {"two blockers in either order",
         fixture::Level(
             "Two", {0, 0}, {4, 0},
             {Straight({0, 0}, {4, 0}), Straight({1, 0}, {1, 1}), Straight({3, 0}, {3, 1})},
             {Piece({1, 0}), Piece({3, 0})}),
         3, 2, 1, 7.0 / 12.0, -std::log2(0.75 / 5.0), 0, -1},
        // The ring at the start of a right angle: north runs it round and on to the goal; west,
        // south and east are refused, and leave the ring remembering the curve it stands on. The
        // search keeps that board apart, but a player sees no move: one board, one move, forced.
        {"refused swipes that only read a curve",
         fixture::Level("Curve", {0, 0}, {3, 1}, {curve, Straight({1, 1}, {3, 1})},
                        nlohmann::json::array()),
         1, 1, 1, 0.0, 0.0, 1, 0.0},
    };
    std::vector<nlohmann::json> levels;
    for (const Case& c : cases) levels.push_back(c.level);
    fixture::Content content(levels);
    ASSERT_TRUE(content.Made());
    torvy::drive::DriverOptions options;
    options.contentDir = content.Folder();
    std::vector<double> grades;
    for (size_t w = 0; w < std::size(cases); ++w) {
        const Case& c = cases[w];
        SCOPED_TRACE(c.name);
        torvy::drive::SolveResult r =
            torvy::drive::Solver(options).Solve(static_cast<int>(w), 0, 10000);
        ASSERT_TRUE(r.solved) << r.error;
        ASSERT_TRUE(r.grade.graded);
        EXPECT_EQ(r.moves.size(), c.moves) << Moves(r);
        EXPECT_EQ(r.grade.solutions, c.solutions);
        EXPECT_EQ(r.grade.forcedSteps, c.forcedSteps);
        EXPECT_NEAR(r.grade.deadEnds, c.deadEnds, 1e-9);
        EXPECT_NEAR(r.grade.odds, c.odds, 1e-9);
        EXPECT_LE(r.grade.boards, r.states);
        if (c.boards > 0) {
            EXPECT_EQ(r.grade.boards, c.boards);
        }
        if (c.grade >= 0) {
            EXPECT_NEAR(r.grade.grade, c.grade, 1e-9);
        }
        grades.push_back(r.grade.grade);
    }
    // The long forced chain below the short puzzle with a tempting move, below the one with more
    // to clear.
    EXPECT_LT(grades[0], grades[1]);
    EXPECT_LT(grades[1], grades[2]);
}

// A square standing where a U-turn's end meets a right angle's start, with another square west of
// it. Swiped west, it runs into its neighbour; but the west swipe has read the U-turn's end, and
// with that the secondary south takes the right angle, which a plain swipe south refuses (no
// curve came before it). The shortest solution needs that diagonal drag.
nlohmann::json DiagonalTurnLevel() {
    using nlohmann::json;
    auto knot = [](double x, double y, json in, json out, json rotation) {
        return json{{"position", {x, y, 0}},
                    {"tangentIn", std::move(in)},
                    {"tangentOut", std::move(out)},
                    {"rotation", std::move(rotation)}};
    };
    const json upright = {0, 0, 0, 1};
    json uTurn = {{"knots",
                   {knot(2, 2, {-0.5, 0, 0}, {0.5, 0, 0}, upright),
                    knot(3, 2.5, {0, 0.5, 0}, {0, -0.5, 0}, {0, 0, 1, 0}),
                    knot(2, 3, {0.5, 0, 0}, {-0.5, 0, 0}, upright)}},
                  {"splineType", "UTurn"},
                  {"turnDirection", 2}};
    json rightAngle = {{"knots",
                        {knot(2, 3, {-0.5, 0, 0}, {0.5, 0, 0}, upright),
                         knot(3, 2, {0, 0.5, 0}, {0, -0.5, 0}, upright)}},
                       {"splineType", "RightAngle"},
                       {"turnDirection", 2}};
    return fixture::Level("Diagonal", {2, 2}, {3, 3},
                          {fixture::Straight({1, 3}, {2, 3}), fixture::Straight({2, 3}, {3, 3}),
                           fixture::Straight({2, 0}, {2, 2}), uTurn, rightAngle},
                          {fixture::Piece({1, 3}, "hexagon"), fixture::Piece({2, 3}, "hexagon")});
}

TEST(Solver, TriesTheSwipesWithASecondaryDirection) {
    fixture::Content content(std::vector<nlohmann::json>{DiagonalTurnLevel()});
    ASSERT_TRUE(content.Made());
    torvy::drive::DriverOptions options;
    options.contentDir = content.Folder();

    // As a player drags: west with a little south goes round the right angle; no straight drag
    // does.
    auto placeAfter = [&options](const nlohmann::json& dir) {
        torvy::drive::Driver driver(options);
        EXPECT_TRUE(driver.Execute({{"cmd", "open"}, {"world", 0}, {"level", 0}})["ok"]);
        driver.Execute({{"cmd", "swipe"}, {"piece", 1}, {"dir", dir}});
        torvy::drive::RestBoard(*driver.GetRuntime(), 1.0f / 60.0f);
        nlohmann::json at = driver.Execute({{"cmd", "state"}})["pieces"][1]["pos"];
        return glm::vec2(at[0].get<float>(), at[1].get<float>());
    };
    for (const char* straight : {"N", "E", "S", "W"}) {
        EXPECT_GT(glm::distance(placeAfter(straight), glm::vec2(3, 2)), 0.5f) << straight;
    }
    torvy::drive::SolveResult r = torvy::drive::Solver(options).Solve(0, 0, 10000);
    ASSERT_TRUE(r.solved) << r.error;
    ASSERT_EQ(r.moves.size(), 3u) << Moves(r);
    // The only shortest solution, so no plain swipe would do in its place.
    EXPECT_EQ(r.grade.solutions, 1) << Moves(r);
    const nlohmann::json first = r.moves[0].Command();
    EXPECT_EQ(first["piece"], 1) << Moves(r);
    ASSERT_TRUE(first["dir"].is_array()) << Moves(r);
    EXPECT_LT(glm::distance(placeAfter(first["dir"]), glm::vec2(3, 2)), 0.05f) << Moves(r);
}

// A board far larger than any search can keep: the bound on states stops the search at once, and
// the time limit stops it however many states it may keep.
TEST(Solver, StopsAtTheBoundOrTheTimeLimitOnALargeBoard) {
    fixture::Content content(std::vector<nlohmann::json>{fixture::LargeGrid()});
    ASSERT_TRUE(content.Made());
    torvy::drive::DriverOptions options;
    options.contentDir = content.Folder();
    torvy::drive::Solver solver(options, torvy::drive::Solver::kSearchPace, 2);

    torvy::drive::SolveResult bounded = solver.Solve(0, 0, 40);
    ASSERT_TRUE(bounded.error.empty()) << bounded.error;
    EXPECT_FALSE(bounded.solved);
    EXPECT_TRUE(bounded.ranOut);
    EXPECT_EQ(bounded.states, 40u);

    torvy::drive::SolveResult late = solver.Solve(0, 0, 200000, 1 << 20, 1.0);
    ASSERT_TRUE(late.error.empty()) << late.error;
    EXPECT_FALSE(late.solved);
    EXPECT_FALSE(late.ranOut);
    EXPECT_TRUE(late.timedOut);
    EXPECT_GT(late.states, 1u);
}

}  // namespace
}  // namespace solver_test
