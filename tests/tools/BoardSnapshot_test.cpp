// A board put back from its snapshot plays exactly as the board it was taken from: every shipped
// level's recorded solution, played once straight and once with the board sent elsewhere and put
// back between every two moves, gives the same boards and the win.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/BoardSnapshot.h"
#include "driver/Driver.h"
#include "driver/ShippedLevels.h"
#include "driver/Solver.h"
#include "engine/core/Runtime.h"

namespace board_snapshot_test {
namespace {

using nlohmann::json;
using torvy::drive::BoardKey;
using torvy::drive::BoardSnapshot;
using torvy::drive::BoardSnapshotter;
using torvy::drive::Driver;
using torvy::drive::ShippedLevel;

const std::string kContent = TORVY_SOURCE_DIR "/content";

// What a player could see of the board: every piece, ring and group where it stands, and every
// waypoint with its occupant and flags.
std::string Board(Driver& driver) {
    torvy::drive::RestBoard(*driver.GetRuntime(), 1.0f / 60.0f);
    return BoardKey(*driver.GetRuntime()) + driver.Execute({{"cmd", "waypoints"}}).dump();
}

int HighestLevelPassed(Driver& driver) {
    return driver.Execute({{"cmd", "store"}})["save"].value("HighestLevelPassed", -1);
}

class SnapshotReplay : public ::testing::TestWithParam<ShippedLevel> {};

TEST_P(SnapshotReplay, RestoredBoardsPlayAsTheOriginal) {
    const ShippedLevel& shipped = GetParam();
    auto recorded =
        torvy::drive::ReadRecordedSolution(kContent + "/solutions/" + shipped.File() + ".jsonl");
    ASSERT_TRUE(recorded.error.empty()) << recorded.error;
    ASSERT_FALSE(recorded.commands.empty());
    const json open = {{"cmd", "open"}, {"world", shipped.world}, {"level", shipped.level}};
    torvy::drive::DriverOptions options;
    options.contentDir = kContent;

    // Straight: the board after every move but the winning one, and the progress a win stores.
    std::vector<std::string> straight;
    int straightProgress = -1;
    {
        Driver driver(options);
        ASSERT_TRUE(driver.Execute(open)["ok"].get<bool>());
        for (const json& move : recorded.commands) {
            ASSERT_TRUE(driver.Execute(move)["ok"].get<bool>()) << move.dump();
            if (&move != &recorded.commands.back()) straight.push_back(Board(driver));
        }
        straightProgress = HighestLevelPassed(driver);
    }
    ASSERT_GE(straightProgress, 0) << "the recording does not win " << shipped.File();

    // Restored: after every move the board goes back to an earlier board it can take (the start,
    // or failing that the board before the move) and then to its own snapshot again.
    Driver driver(options);
    ASSERT_TRUE(driver.Execute(open)["ok"].get<bool>());
    BoardSnapshotter snapshotter;
    engine::Runtime& rt = *driver.GetRuntime();
    torvy::drive::RestBoard(rt, 1.0f / 60.0f);
    std::vector<BoardSnapshot> earlier = {snapshotter.Capture(rt)};
    std::vector<std::string> earlierBoards = {Board(driver)};
    int restoredElsewhere = 0;
    for (size_t i = 0; i < recorded.commands.size(); ++i) {
        ASSERT_TRUE(driver.Execute(recorded.commands[i])["ok"].get<bool>());
        if (i + 1 == recorded.commands.size()) break;
        std::string board = Board(driver);
        EXPECT_EQ(board, straight[i]) << "move " << i << " played differently after a restore";
        BoardSnapshot here = snapshotter.Capture(rt);
        for (size_t k = 0; k < earlier.size(); ++k) {
            if (snapshotter.Restore(rt, earlier[k])) {
                EXPECT_EQ(Board(driver), earlierBoards[k]) << "the board of move " << k;
                ++restoredElsewhere;
                break;
            }
        }
        ASSERT_TRUE(snapshotter.Restore(rt, here)) << "a board's own snapshot must go back";
        EXPECT_EQ(Board(driver), board) << "move " << i << " after a restore";
        earlier.push_back(std::move(here));
        earlierBoards.push_back(std::move(board));
    }
    EXPECT_EQ(HighestLevelPassed(driver), straightProgress) << "no win after the restores";
    if (recorded.commands.size() > 1) {
        EXPECT_GT(restoredElsewhere, 0);
    }
}

// A refused swipe leaves the board as it stood, so putting the board back skips the rebuild: the
// board must still play as before, up to the win.
TEST(BoardSnapshot, BoardPutBackAfterARefusedSwipePlaysOn) {
    auto recorded = torvy::drive::ReadRecordedSolution(kContent + "/solutions/0-0.jsonl");
    ASSERT_TRUE(recorded.error.empty()) << recorded.error;
    torvy::drive::DriverOptions options;
    options.contentDir = kContent;
    Driver driver(options);
    ASSERT_TRUE(driver.Execute({{"cmd", "open"}, {"world", 0}, {"level", 0}})["ok"].get<bool>());
    engine::Runtime& rt = *driver.GetRuntime();
    torvy::drive::RestBoard(rt, 1.0f / 60.0f);
    BoardSnapshotter snapshotter;
    BoardSnapshot start = snapshotter.Capture(rt);
    const std::string startBoard = Board(driver);
    int refused = 0;
    for (const json& piece : {json("ring"), json(0)}) {
        for (const char* dir : {"N", "E", "S", "W"}) {
            ASSERT_TRUE(driver.Execute({{"cmd", "swipe"}, {"piece", piece}, {"dir", dir}})["ok"]
                            .get<bool>());
            if (Board(driver) == startBoard) ++refused;
            ASSERT_TRUE(snapshotter.Restore(rt, start));
            EXPECT_EQ(Board(driver), startBoard) << piece.dump() << " " << dir;
        }
    }
    EXPECT_GT(refused, 0) << "no swipe of the first level is refused";
    for (const json& move : recorded.commands) ASSERT_TRUE(driver.Execute(move)["ok"].get<bool>());
    EXPECT_GE(HighestLevelPassed(driver), 0) << "no win after the restores";
}

INSTANTIATE_TEST_SUITE_P(Shipped, SnapshotReplay,
                         ::testing::ValuesIn(torvy::drive::ListShippedLevels(kContent)),
                         [](const ::testing::TestParamInfo<ShippedLevel>& info) {
                             std::string name = info.param.File();
                             for (char& c : name) c = c == '-' ? '_' : c;
                             return "Level_" + name;
                         });

}  // namespace
}  // namespace board_snapshot_test
