// Every shipped level searched by the solver: it must be solvable, its recording no more than two
// moves longer than the shortest solution, and a world's last level no two-move affair. Where the
// bound on states stops the search first, the boards searched must still rule out every solution
// short enough to break those rules (the recording itself, which the solutions test replays,
// shows the level solvable).
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/ShippedLevels.h"
#include "driver/Solver.h"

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

// The search's shortcuts must find the boards the plain search finds: the same number of boards,
// the same solution, the same bound reached at the same depth. Its coarse pace against a player's
// sixty frames a second, on a level of each mechanism; and a search spread over processes against
// one, on a level whose boards change structure (a slot filled, so boards are replayed from
// the start), and on levels cut off by the bound.
TEST(Solver, ShortcutsFindTheBoardsThePlainSearchFinds) {
    using torvy::drive::Solver;
    struct Case {
        int world, level;
        size_t maxStates;
        Solver::Pace pace;  // the plain search's
        int workers;        // the shortcut's
    };
    constexpr Solver::Pace kPlayer = Solver::kPlayerPace, kSearch = Solver::kSearchPace;
    const Case cases[] = {
#if defined(__SANITIZE_ADDRESS__)
        // A crossing, a slot filled, a chain, a turning group.
        {0, 4, kMaxStates, kPlayer, 1},
        {2, 0, kMaxStates, kPlayer, 1},
        {3, 1, kMaxStates, kPlayer, 1},
        {4, 0, kMaxStates, kPlayer, 1},
        {0, 5, 120, kSearch, 4},
#else
        // Junctions, wide pieces, slots and minis, a chain, a bolted turning group, a slider.
        {0, 4, kMaxStates, kPlayer, 1},
        {1, 3, kMaxStates, kPlayer, 1},
        {2, 4, kMaxStates, kPlayer, 1},
        {3, 4, kMaxStates, kPlayer, 1},
        {4, 2, kMaxStates, kPlayer, 1},
        {5, 3, kMaxStates, kPlayer, 1},
        {3, 5, kMaxStates, kSearch, 4},
        {1, 5, 400, kSearch, 4},
        {2, 5, 300, kSearch, 4},
#endif
    };
    torvy::drive::DriverOptions options;
    options.contentDir = kContent;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.world) + "-" + std::to_string(c.level) + " at " +
                     std::to_string(c.pace.framesPerSecond) + " fps, " + std::to_string(c.workers) +
                     " workers");
        torvy::drive::SolveResult plain =
            Solver(options, c.pace).Solve(c.world, c.level, c.maxStates);
        torvy::drive::SolveResult shortcut =
            Solver(options, kSearch, c.workers).Solve(c.world, c.level, c.maxStates);
        ASSERT_TRUE(plain.error.empty()) << plain.error;
        ASSERT_TRUE(shortcut.error.empty()) << shortcut.error;
        EXPECT_EQ(shortcut.spreadDepths > 0, c.workers > 1);
        EXPECT_EQ(shortcut.solved, plain.solved);
        EXPECT_EQ(shortcut.ranOut, plain.ranOut);
        EXPECT_EQ(shortcut.states, plain.states);
        EXPECT_EQ(shortcut.depth, plain.depth);
        EXPECT_EQ(Moves(shortcut), Moves(plain));
    }
}

}  // namespace
