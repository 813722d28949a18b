/*
 * Sends the driver commands, mostly bad ones, and checks both the answer and what is left of the
 * open level afterwards. Handle takes a line of text, so it also covers lines that are not JSON,
 * while Execute takes a command already built as JSON. The bad-argument tests run a table through
 * a single driver, so a command that broke it would spoil the rows and the state checks that
 * follow. The pointer tests share one small board and read a swipe's result back through the state
 * command.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TempDir.h"
#include "driver/Driver.h"
#include "scenarios/DriverScenario.h"

namespace driver_test {
namespace {

// Declared ahead because the hostile-argument test builds its levels from this board before the
// definition further down.
nlohmann::json PointerLevel();

using torvy::drive::Driver;

TEST(Driver, BadLines_AnswerOkFalseAndTheDriverGoesOn) {
    Driver driver({});
    struct Case {
        const char* line;
        const char* errorFragment;
    };
    // Valid JSON is not enough: an array counts as malformed because a command must be an object,
    // and a cmd that is a number is reported like one that is absent.
    const Case cases[] = {
        {"{not json", "malformed"},
        {"[1, 2]", "malformed"},
        {R"({"frames": 3})", "missing \"cmd\""},
        {R"({"cmd": 7})", "missing \"cmd\""},
        {R"({"cmd": "fly"})", "unknown command \"fly\""},
    };
    for (const Case& c : cases) {
        auto answer = driver.Handle(c.line);
        EXPECT_FALSE(answer["ok"].get<bool>()) << c.line;
        EXPECT_NE(answer["error"].get<std::string>().find(c.errorFragment), std::string::npos)
            << c.line << " -> " << answer.dump();
    }
    EXPECT_TRUE(driver.Handle(R"({"cmd": "quit"})")["ok"].get<bool>());
    EXPECT_TRUE(driver.QuitRequested());
}

// Regression test: a level file that was a folder, an inline level nested very deep and 2^32
// (read as 0) crashed the driver or slipped through; steps and waits took any size.
TEST(Driver, HostileArguments_AnswerAnErrorAndTheDriverGoesOn) {
    namespace fs = std::filesystem;
    using nlohmann::json;
    TempDir sandbox("torvy-driver");
    ASSERT_TRUE(sandbox.Made());
    const fs::path& dir = sandbox.Path();
    // Opening a pipe for reading blocks until something writes to it, and nothing here does, so a
    // driver that opened it before checking the file's type would hang the test instead of failing
    // it.
    ASSERT_EQ(mkfifo((dir / "pipe.json").c_str(), 0600), 0);
    std::ofstream(dir / "huge.json") << std::string(5 * 1024 * 1024, ' ');
    // The brackets balance, so the text is valid JSON and only its depth of 100000 can be the
    // reason for the refusal.
    std::ofstream(dir / "deep.json") << std::string(100000, '[') << std::string(100000, ']');
    std::string deepInline = R"({"cmd": "level", "level": {"levelName": )" +
                             std::string(100000, '[') + std::string(100000, ']') + "}}";

    json sound = PointerLevel();
    json crowded = sound;
    // The second piece is an exact copy of the first, so both stand at (2, 1), the square the
    // expected error names.
    crowded["piecesList"].push_back(crowded["piecesList"][0]);
    json tooBig = sound;
    // The board has 2 tracks of its own, so 200 more make 202, just past the limit of 200.
    for (int i = 0; i < 200; ++i) tooBig["splineInfoList"].push_back(sound["splineInfoList"][0]);

    auto file = [&](const char* name) {
        return json{{"cmd", "level"}, {"file", (dir / name).string()}}.dump();
    };
    struct Case {
        std::string line;
        const char* errorFragment;
    };
    // The numbers are picked for how they would convert: 4294967296 and its negative both become
    // 0, a real level number, if cut to 32 bits, and 18446744073709551615 becomes -1 if taken as
    // signed 64-bit. 8e2 equals 800, but JSON parsing makes it a floating-point value, so it is
    // not a whole number here.
    const Case cases[] = {
        {json{{"cmd", "level"}, {"file", dir.string()}}.dump(), "is not a regular file"},
        {file("pipe.json"), "is not a regular file"},
        {file("missing.json"), "cannot read the level file"},
        {R"({"cmd": "level", "file": "/proc/self/mem"})", "cannot read the level file"},
        {file("huge.json"), "larger than"},
        {file("deep.json"), "nests deeper than any level"},
        {deepInline, "nests deeper than any level"},
        {json{{"cmd", "level"}, {"level", crowded}}.dump(),
         "level \"Pointer\": pieces 0 and 1 overlap at (2, 1)"},
        {json{{"cmd", "level"}, {"level", tooBig}}.dump(),
         "level \"Pointer\" has 202 tracks; a level may have at most 200"},
        {R"({"cmd": "open", "world": 4294967296, "level": 0})", "4294967296 is beyond"},
        {R"({"cmd": "open", "world": 0, "level": -4294967296})", "-4294967296 is beyond"},
        {R"({"cmd": "open", "world": 18446744073709551615, "level": 0})", "is beyond"},
        {R"({"cmd": "step", "frames": 4294967296})", "4294967296 is beyond"},
        {R"({"cmd": "step", "frames": 2000000000})", "\"frames\" may be at most 36000"},
        {R"({"cmd": "settle", "max_seconds": 1e300})", "\"max_seconds\" wants a positive"},
        {R"({"cmd": "swipe", "piece": 0, "dir": "N", "distance": 1e300})", "\"distance\""},
        {R"({"cmd": "resize", "width": 0, "height": 600})", "want 1..16384 pixels"},
        {R"({"cmd": "resize", "width": 800, "height": 16385})", "want 1..16384 pixels"},
        {R"({"cmd": "resize", "width": 800})", "\"height\" wants a whole number"},
        {R"({"cmd": "resize", "width": 8e2, "height": 600})", "\"width\" wants a whole number"},
    };
    Driver driver({});
    // A good level is opened first, so that the checks after the loop can tell whether a refused
    // command replaced it.
    ASSERT_TRUE(driver.Execute({{"cmd", "level"}, {"level", sound}})["ok"].get<bool>());
    for (const Case& c : cases) {
        json answer = driver.Handle(c.line);
        // Cut to 200 characters because the deeply nested inline row alone is over 200000 long.
        EXPECT_FALSE(answer["ok"].get<bool>()) << c.line.substr(0, 200);
        EXPECT_NE(answer.value("error", "").find(c.errorFragment), std::string::npos)
            << c.line.substr(0, 200) << " -> " << answer.dump();
    }
    // Still answering, on the level that was open, and within the bounds everything goes.
    json state = driver.Execute({{"cmd", "state"}});
    EXPECT_EQ(state["pieces"].size(), 1u);
    EXPECT_EQ(state["screen"], json::array({1080, 2340})) << "no refused resize reached it";
    // Takes both ends of the allowed range at once, 16384 as the width and 1 as the height, to
    // show that the limits themselves are accepted.
    json resized = driver.Execute({{"cmd", "resize"}, {"width", 16384}, {"height", 1}});
    EXPECT_EQ(resized, (json{{"ok", true}, {"frames", 1}}));
    EXPECT_EQ(driver.Execute({{"cmd", "state"}})["screen"], json::array({16384, 1}));
    // 36000 is the most frames a step may ask for; the table above has a larger count refused.
    EXPECT_TRUE(driver.Execute({{"cmd", "step"}, {"frames", 36000}})["ok"].get<bool>());
    EXPECT_TRUE(driver.Execute({{"cmd", "settle"}, {"max_seconds", 600}})["ok"].get<bool>());
}

TEST(Driver, Options_RejectBadValues) {
    const std::vector<std::vector<const char*>> bad = {{"drive", "--fps", "0"},
                                                       {"drive", "--screen", "1080"},
                                                       {"drive", "--seed", "x"},
                                                       {"drive", "--bogus", "1"},
                                                       {"drive", "--content"}};
    for (auto args : bad) {
        torvy::drive::DriverOptions o;
        // ParseOptions gives a true result when it refuses the arguments and a false one when it
        // accepts them, the reverse of the driver's ok.
        EXPECT_TRUE(torvy::drive::ParseOptions(static_cast<int>(args.size()),
                                               const_cast<char**>(args.data()), o))
            << args[1];
    }
    std::vector<const char*> good = {"drive", "--screen", "720x1280", "--seed", "7"};
    torvy::drive::DriverOptions o;
    // The 5 is the length of the list above, program name included, and must change with it.
    EXPECT_FALSE(torvy::drive::ParseOptions(5, const_cast<char**>(good.data()), o));
    EXPECT_EQ(o.screenWidth, 720);
    EXPECT_EQ(o.screenHeight, 1280);
    EXPECT_EQ(o.seed, 7u);
}

// A board for the pointer commands: the ring at the left end of a straight, one square above
// a crossing, the goal far right.
nlohmann::json PointerLevel() {
    // The tracks cross at (2, 0). The piece starts at y = 1 on the upright one, which runs from y
    // = 0 to y = 3, so a swipe north or south has one known end, and the ring's straight from x =
    // 0 to x = 4 is free while the piece stays up there.
    return nlohmann::json::parse(R"({
        "levelName": "Pointer", "ringLoc": [0, 0, 0], "goalLoc": [4, 0, -1],
        "splineInfoList": [
            {"knots": [{"position": [0, 0, 0]}, {"position": [4, 0, 0]}]},
            {"knots": [{"position": [2, 0, 0]}, {"position": [2, 3, 0]}]}],
        "piecesList": [{"loc": [2, 1, -0.08], "size": [1, 1], "pieceShape": "square"}]})");
}

class DriverPointer : public DriverScenario {
  protected:
    float PieceY() { return State()["pieces"][0]["pos"][1].get<float>(); }
};

TEST_F(DriverPointer, BadArguments_AnswerOkFalse) {
    using nlohmann::json;
    // Has to run before the level is opened, since the same swipe is valid afterwards.
    EXPECT_FALSE(driver.Execute({{"cmd", "swipe"}, {"piece", 0}, {"dir", "N"}})["ok"].get<bool>())
        << "no level open";
    Do({{"cmd", "level"}, {"level", PointerLevel()}});
    struct Case {
        json command;
        const char* errorFragment;
    };
    // A direction is either a compass letter or a pair of numbers, and [0, 0] is refused because
    // it points nowhere. Except for piece 3, the rows that swipe name a piece that exists, so the
    // fragment must come from the argument under test.
    const Case cases[] = {
        {{{"cmd", "swipe"}, {"piece", 3}, {"dir", "N"}}, "not in the level"},
        {{{"cmd", "swipe"}, {"piece", "left"}, {"dir", "N"}}, "\"piece\""},
        {{{"cmd", "swipe"}, {"piece", 0}, {"dir", "UP"}}, "none of N"},
        {{{"cmd", "swipe"}, {"piece", 0}, {"dir", {0, 0}}}, "must not be [0, 0]"},
        {{{"cmd", "swipe"}, {"piece", 0}, {"dir", {1}}}, "\"dir\""},
        {{{"cmd", "swipe"}, {"piece", 0}, {"dir", "N"}, {"distance", -1}}, "\"distance\""},
        {{{"cmd", "swipe"}, {"piece", 0}, {"dir", "N"}, {"steps", 0}}, "\"steps\""},
        {{{"cmd", "pointer"}, {"phase", "hover"}, {"x", 1}, {"y", 1}}, "none of down"},
        {{{"cmd", "pointer"}, {"phase", "down"}, {"x", 1}}, "\"y\""},
        {{{"cmd", "pointer"}, {"phase", "down"}, {"x", 1}, {"y", 1}, {"space", "board"}},
         "neither world nor screen"},
    };
    for (const Case& c : cases) {
        json answer = driver.Execute(c.command);
        EXPECT_FALSE(answer["ok"].get<bool>()) << c.command.dump();
        EXPECT_NE(answer.value("error", "").find(c.errorFragment), std::string::npos)
            << c.command.dump() << " -> " << answer.dump();
    }
    EXPECT_FLOAT_EQ(PieceY(), 1.0f) << "a refused command moves nothing";
}

TEST_F(DriverPointer, Swipe_StartsAMoveOnlyBeyondTheDragDistance) {
    Do({{"cmd", "level"}, {"level", PointerLevel()}});
    // The piece itself asks for more than half a unit of drag before it moves.
    Do({{"cmd", "swipe"}, {"piece", 0}, {"dir", "N"}, {"distance", 0.45}});
    // A drag of 0.45 falls short of the half unit, so the piece is still at its starting height.
    EXPECT_FLOAT_EQ(PieceY(), 1.0f);
    // The direction leans east, but the piece can only follow its upright track, and once moving
    // it runs on from y = 1 to the end at y = 3, far beyond the 0.6 dragged.
    Do({{"cmd", "swipe"}, {"piece", 0}, {"dir", {0.3, 1.0}}, {"distance", 0.6}});
    EXPECT_NEAR(PieceY(), 3.0f, 1e-3f);
    // A finger that jumps the whole way in one drag swipes as well as one that slides there.
    Do({{"cmd", "swipe"}, {"piece", 0}, {"dir", "S"}, {"steps", 1}});
    EXPECT_NEAR(PieceY(), 0.0f, 1e-3f) << "back down to the track's end";
}

TEST_F(DriverPointer, RawEventsInWorldSpace_SwipeTheRingToTheGoal) {
    Do({{"cmd", "level"}, {"level", PointerLevel()}});
    Do({{"cmd", "pointer"}, {"phase", "down"}, {"x", 0}, {"y", 0}, {"space", "world"}});
    Do({{"cmd", "pointer"}, {"phase", "drag"}, {"x", 0.4}, {"y", 0}, {"space", "world"}});
    // The finger stops at x = 0.9 and drifts 0.1 off the track, yet the ring is expected at x = 4:
    // the drag picks the direction and the ring travels to the end of the straight by itself.
    Do({{"cmd", "pointer"}, {"phase", "drag"}, {"x", 0.9}, {"y", 0.1}, {"space", "world"}});
    Do({{"cmd", "pointer"}, {"phase", "up"}, {"x", 0.9}, {"y", 0.1}, {"space", "world"}});
    // Gives the ring time to finish its run before the win and its position are read.
    Do({{"cmd", "step"}, {"frames", 60}});
    nlohmann::json state = Do({{"cmd", "state"}});
    EXPECT_TRUE(state["win"].get<bool>()) << state.dump();
    EXPECT_NEAR(state["ring"]["pos"][0].get<float>(), 4.0f, 1e-3f);
}

}  // namespace
}  // namespace driver_test
