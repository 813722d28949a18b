/*
 * Feeds JSON text to the content loader and checks the records, the error messages and the log
 * lines that come out. Small builders make one sound document per kind of file, and a test changes
 * such a document in one place before it is turned into text and parsed. Most faults sit in a
 * table run by one parameterised test, which demands a single message naming file, place and
 * reason. The remaining tests cover boards that must pass, defaults for keys left out, reading by
 * name, and loading from a directory. The last one loads the content directory named by the build.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TempDir.h"
#include "engine/log/Log.h"
#include "track/ContentLoader.h"
#include "track/LevelChecks.h"

namespace content_loader_test {
namespace {

using nlohmann::json;

// Leaves out tangents and rotation, so documents built from it also exercise the defaults for
// those keys.
json Knot(float x, float y) {
    return {{"position", {x, y, 0}}};
}

// A world file that loads: two worlds of one level each and a bonus world.
json GoodWorlds() {
    // The tracks run from (0, 0) to (3, 0) and from (2, 0) to (2, 2), meeting at (2, 0). Piece 0
    // stands on that junction and piece 1 on the far end of the second track. Later cases count on
    // these places and on there being two tracks and two pieces: one more of either here would
    // shift the indices and totals in their expected messages.
    json level = {
        {"levelName", "Cross"},
        {"ringLoc", {0, 0, 0}},
        {"goalLoc", {3, 0, -1}},
        {"splineInfoList",
         {{{"knots", {Knot(0, 0), Knot(3, 0)}}, {"splineType", "Straight"}},
          {{"knots", {Knot(2, 0), Knot(2, 2)}}}}},
        {"piecesList",
         {{{"loc", {2, 0, -0.08}}, {"size", {1, 1}}, {"pieceShape", "square"}},
          {{"loc", {2, 2, -0.08}}, {"size", {1, 1}}, {"pieceShape", "circle"}}}},
        {"moveablesList", json::array()},
    };
    // JSON values copy deeply, so the three levels are independent, and a change made through
    // Level0 leaves the second world and the bonus world sound.
    return {{"worlds", {{{"levels", {level}}}, {{"levels", {level}}}}},
            {"bonusWorld", {{"levels", {level}}}}};
}

// Each string is its own key with an exclamation mark, so a test can tell which key a value came
// from: the field "language" reads "language!".
json GoodLanguage() {
    json doc = {{"fontFamily", "DejaVu Sans"}};
    for (const LanguageField& f : kLanguageFields)
        doc[std::string(f.name)] = std::string(f.name) + "!";
    return doc;
}

// The level palette comes first and holds exactly three colours, the fewest the loader accepts, so
// taking one away is enough to cause a fault. Its first colour is written as hex and the others as
// numbers, which covers both notations.
json GoodPalettes() {
    return {{"colorSets",
             {{{"name", "level"}, {"colorList", {"#ff000080", {0, 1, 0, 1}, {0, 0, 1, 1}}}},
              {{"name", "ui"}, {"colorList", {"#000000ff"}}}}}};
}

// Has no lowNotes key; the good file must load without it, and the case with a bad clip name adds
// it.
json GoodInstruments() {
    return {{"instruments", {{{"name", "xylophone"}, {"highNotes", {"a", "b"}}}}}};
}

// Hands out a reference into the document, so assigning through it edits the document itself. Use
// it at once or while the arrays above it stay unchanged, since growing the list of worlds may
// move the levels.
json& Level0(json& doc) {
    return doc["worlds"][0]["levels"][0];
}
// The first track, from (0, 0) to (3, 0), which most of the track faults alter.
json& Track0(json& doc) {
    return Level0(doc)["splineInfoList"][0];
}

// Picks both the good document to start from and the parser to run, so Text and Errors must be
// given the same kind.
enum class Kind { Worlds, Palettes, Language, Instruments };

// Parses as the kind's file and returns the errors; the level palette has three colours.
std::vector<std::string> Errors(Kind kind, const std::string& text) {
    // The 3 passed for worlds is the size of the level palette, which limits how many kinds of
    // piece a level may have.
    switch (kind) {
        case Kind::Worlds:
            return ContentLoader::ParseWorlds(text, "worlds.json", 3).errors;
        case Kind::Palettes:
            return ContentLoader::ParsePalettes(text, "palettes.json").errors;
        // Unlike the other parsers, this one adds to a content object handed to it, so one has to
        // exist here before its errors can be read.
        case Kind::Language: {
            LanguageContent into;
            ContentLoader::ParseLanguage(text, "en.json", into);
            return into.errors;
        }
        case Kind::Instruments:
            return ContentLoader::ParseInstruments(text, "instruments.json").errors;
    }
    // Every enumerator returns inside the switch; this only gives the function a result for a
    // value outside the enumeration.
    return {};
}

// Builds the good document afresh on each call, lets fault alter it, and returns it as text. Cases
// therefore never see each other's changes, and the loader goes through real parsing rather than
// receiving a ready document.
std::string Text(Kind kind, const std::function<void(json&)>& fault) {
    json doc = kind == Kind::Worlds     ? GoodWorlds()
               : kind == Kind::Palettes ? GoodPalettes()
               : kind == Kind::Language ? GoodLanguage()
                                        : GoodInstruments();
    fault(doc);
    return doc.dump();
}

// The ground the reject cases stand on: with a fault in a good document itself, their single
// expected message would prove nothing.
TEST(ContentLoader, GoodFilesLoadWithoutErrors) {
    for (Kind kind : {Kind::Worlds, Kind::Palettes, Kind::Language, Kind::Instruments}) {
        EXPECT_TRUE(Errors(kind, Text(kind, [](json&) {})).empty()) << static_cast<int>(kind);
    }
}

// Boards at the edge of the level checks that are sound and load.
TEST(ContentLoader, SoundBoardsPassTheLevelChecks) {
    // Each entry changes the good level in its own copy of the document, so the boards do not add
    // up.
    std::function<void(json&)> boards[] = {
        // Pieces side by side, and one standing on the junction of two tracks.
        [](json& d) {
            // Cell (1, 0) touches piece 0 at (2, 0) without sharing a cell with it.
            Level0(d)["piecesList"].push_back({{"loc", {1, 0, 0}}, {"size", {1, 1}}});
        },
        // A big piece over a junction, on both tracks.
        [](json& d) {
            // A location names the lowest cell of a piece, which grows from there towards larger x
            // and y. Size 1 by 2 at (2, 1) covers (2, 1) and (2, 2), so it stays clear of piece 0
            // at (2, 0).
            Level0(d)["piecesList"][1] = {{"loc", {2, 1, 0}}, {"size", {1, 2}}};
        },
        // A piece a little off its cell's waypoint still stands on it.
        [](json& d) {
            // Off by 0.06 on both axes, yet counted as standing on the waypoint at (2, 2).
            Level0(d)["piecesList"][1]["loc"] = {2.06, 2.06, -0.08};
        },
        // Drawn-only tracks carry no waypoints, but a piece on a waypoint-bearing one is fine.
        [](json& d) {
            Level0(d)["splineInfoList"].push_back(
                {{"knots", {Knot(5, 5), Knot(6, 5)}}, {"splineFunction", "drawable"}});
        },
        // At the limits.
        [](json& d) {
            // With the two tracks already there this makes 200, the most a level may have. The
            // pushed value is a reference into the very array that grows, which std::vector allows
            // for when it has to move its elements.
            for (int i = 0; i < 198; ++i) Level0(d)["splineInfoList"].push_back(Track0(d));
        },
    };
    for (size_t i = 0; i < std::size(boards); ++i) {
        // Compared with an empty list instead of asked whether it is empty, so that a failure
        // prints the messages themselves.
        EXPECT_EQ(Errors(Kind::Worlds, Text(Kind::Worlds, boards[i])), std::vector<std::string>{})
            << i;
    }
}

// A double U-turn has no spacing of its own and is laid at 1.0, with a warning when a level with
// one is built; the loader's checks lay it too, for every level of the file, and must say nothing,
// or every start of the game would warn about a level nobody opened.
TEST(ContentLoader, ADoubleUTurnBoardLoadsWithoutTheBuildsWarning) {
    // The rotation is stored as x, y, z, w and is a quarter turn about z. Rounded to six digits,
    // its length differs from 1 by less than a millionth, which the unit check lets through.
    auto knot = [](float x, float y, json in, json out) {
        return json{{"position", {x, y, 0}},
                    {"tangentIn", in},
                    {"tangentOut", out},
                    {"rotation", {0, 0, 0.707107, 0.707107}}};
    };
    std::string text = Text(Kind::Worlds, [&](json& d) {
        Level0(d)["splineInfoList"].push_back(
            {{"knots",
              {knot(4, 0, {-0.5, 0, 0}, {0.5, 0, 0}), knot(4, 1, {-0.3, 0, 0}, {0.3, 0, 0}),
               knot(5, 2, {0, 0.5, 0}, {0, -0.5, 0}), knot(6, 1, {0.3, 0, 0}, {-0.3, 0, 0}),
               knot(6, 0, {0.5, 0, 0}, {-0.5, 0, 0})}},
             {"splineType", "DoubleUTurn"}});
        // On the waypoint where the arch comes down on its far side.
        Level0(d)["piecesList"].push_back({{"loc", {6, 1, -0.08}}, {"size", {1, 1}}});
    });
    // Must exist before the parse, so that a line logged while loading is caught.
    engine::LogCapture log;
    EXPECT_EQ(Errors(Kind::Worlds, text), std::vector<std::string>{});
    // The first line is only read when the check fails, and then there is one: googletest does not
    // evaluate the streamed message of a check that passes.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0].text;
}

// The checks on their own, as the authoring tools run them before saving a level.
TEST(ContentLoader, LevelChecksNameTheLevelAndThePieces) {
    // The record is filled by hand, with no JSON and no file, so the messages begin with the
    // level's name and not with a path.
    Level level;
    level.levelName = "Drawn";
    Level::SplineInfo track;
    track.knots = {engine::BezierKnot{}, engine::BezierKnot{}};
    // A straight track from (0, 0) to (4, 0), which puts a waypoint under the pieces at (2, 0).
    track.knots[1].position = {4, 0, 0};
    level.splineInfoList = {track};
    Level::APiece piece;
    piece.size = {1, 1};
    piece.loc = {2, 0, 0};
    // Two copies of one piece share the cell (2, 0); the third, at (3, 1), lies one cell above the
    // track. That gives one fault of each sort, with the overlap listed first.
    level.piecesList = {piece, piece};
    piece.loc = {3, 1, 0};
    level.piecesList.push_back(piece);
    EXPECT_EQ(CheckLevel(level),
              (std::vector<std::string>{"level \"Drawn\": pieces 0 and 1 overlap at (2, 0)",
                                        "level \"Drawn\": piece 2 has a cell at (3, 1) on no "
                                        "track waypoint"}));
    // Leaves piece 0 alone on its waypoint: with its double gone nothing is wrong, so neither
    // message was about that piece by itself.
    level.piecesList.resize(1);
    EXPECT_TRUE(CheckLevel(level).empty());
}

// One row of the fault table. The text is a function, so a document is built only when its own
// test runs, and the name becomes part of the test's name, which googletest requires to be unique
// and free of spaces.
struct RejectCase {
    const char* name;
    Kind kind;
    std::function<std::string()> text;
    std::string message;
    // Only the start of the message is ours; the JSON library words the rest.
    bool prefixOnly = false;
};

// Wraps a change to a good document as a table row. The lambda captures kind and fault by value
// because it is called long after this function has returned.
RejectCase Fault(const char* name, Kind kind, std::function<void(json&)> fault,
                 std::string message) {
    return {name, kind, [kind, fault] { return Text(kind, fault); }, std::move(message)};
}

// The least a moveable group is written with here; cases add slide distances or flags where they
// matter.
json Group(const char* type) {
    return {{"splineGroupType", type}, {"size", {2, 2}}};
}

// Beginnings of the expected messages: kL0 for a field of the level, kT0 for a field of its first
// track, and kLevel0 for findings of the level checks, which quote the level's name. Globals in
// one source file are set up from top to bottom, so kL0 has to stay above kT0.
const std::string kL0 = "worlds.json: worlds[0].levels[0].";
const std::string kT0 = kL0 + "splineInfoList[0].";
const std::string kLevel0 = "worlds.json: worlds[0].levels[0]: level \"Cross\": ";

class ContentRejectTest : public ::testing::TestWithParam<RejectCase> {};

// Exactly one error is allowed, so a fault must neither go unnoticed nor drag further complaints
// along. A new case therefore has to leave the rest of the document sound.
TEST_P(ContentRejectTest, OneMessageNamingFilePlaceAndReason) {
    const RejectCase& c = GetParam();
    // Opened before the parse, because the message must also reach the log at error level, not
    // just the returned list.
    engine::LogCapture log;
    std::vector<std::string> errors = Errors(c.kind, c.text());
    ASSERT_EQ(errors.size(), 1u);
    if (c.prefixOnly) {
        // Should the error be shorter than the expected start, substr returns what there is and
        // the comparison fails normally.
        EXPECT_EQ(errors[0].substr(0, c.message.size()), c.message);
    } else {
        EXPECT_EQ(errors[0], c.message);
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.message));
}

// Two numbers in this table need working out. The truncated text is 12 characters long, so the
// parser meets its end at column 13. The index 4294967296 is 2 to the power of 32, a whole number,
// but one more than 32 bits can hold.
INSTANTIATE_TEST_SUITE_P(
    EachFault, ContentRejectTest,
    ::testing::Values(
        RejectCase{"TruncatedFile", Kind::Worlds, [] { return std::string("{\"worlds\": ["); },
                   "worlds.json: not valid JSON ([json.exception.parse_error.101] parse error at "
                   "line 1, column 13",
                   true},
        RejectCase{"NumberOverflow", Kind::Worlds,
                   [] {
                       // A document in memory cannot be made to write out 1e999, which is beyond
                       // the range of a double. A marker number is put in instead and swapped in
                       // the finished text, so 12345 must not appear earlier in the document.
                       std::string t =
                           Text(Kind::Worlds, [](json& d) { Level0(d)["ringLoc"][0] = 12345; });
                       return t.replace(t.find("12345"), 5, "1e999");
                   },
                   "worlds.json: not valid JSON ([json.exception.out_of_range.406] number "
                   "overflow parsing '1e999'",
                   true},
        Fault(
            "TopIsNotAnObject", Kind::Worlds, [](json& d) { d = json::array(); },
            "worlds.json: must be an object, not a list"),
        Fault(
            "UnknownEnumName", Kind::Worlds, [](json& d) { Track0(d)["splineType"] = "Curvy"; },
            kT0 + "splineType: unknown name \"Curvy\""),
        Fault(
            "EnumNameInOtherCase", Kind::Worlds,
            [](json& d) { Level0(d)["piecesList"][0]["pieceShape"] = "Octogon"; },
            kL0 + "piecesList[0].pieceShape: unknown name \"Octogon\""),
        Fault(
            "TrackOfOneKnot", Kind::Worlds,
            [](json& d) { Level0(d)["splineInfoList"][1]["knots"] = {Knot(2, 0)}; },
            kL0 + "splineInfoList[1].knots: a track needs at least two knots, this one has 1"),
        Fault(
            "TrackWithoutKnots", Kind::Worlds, [](json& d) { Track0(d).erase("knots"); },
            kT0 + "knots: a track needs at least two knots, this one has 0"),
        Fault(
            "SizeNotWhole", Kind::Worlds,
            [](json& d) {
                // Only the first component is wrong, and the message quotes that value.
                Level0(d)["piecesList"][0]["size"] = {1.5, 1};
            },
            kL0 + "piecesList[0].size: must be whole and positive, not 1.5"),
        Fault(
            "SizeNotPositive", Kind::Worlds,
            [](json& d) {
                // Zero is turned away along with negatives: a piece must cover at least one cell.
                Level0(d)["piecesList"][1]["size"] = {1, 0};
            },
            kL0 + "piecesList[1].size: must be whole and positive, not 0"),
        Fault(
            "SizeLeftOut", Kind::Worlds, [](json& d) { Level0(d)["piecesList"][1].erase("size"); },
            kL0 + "piecesList[1].size: missing"),
        Fault(
            "VectorOfTwo", Kind::Worlds,
            [](json& d) {
                Level0(d)["goalLoc"] = {3, 0};
            },
            kL0 + "goalLoc: must hold 3 numbers, not 2"),
        Fault(
            "BeyondTheBoard", Kind::Worlds,
            [](json& d) {
                // The limit applies to the size of the number whatever its sign, and to tangents
                // as well as positions. The trailing [1] in the message is the y component.
                Track0(d)["knots"][1]["tangentOut"] = {0, -5000, 0};
            },
            kT0 + "knots[1].tangentOut[1]: -5000 lies beyond the board limit of 1000 units"),
        Fault(
            "RotationNotUnit", Kind::Worlds,
            [](json& d) {
                // The length of (0, 0, 0, 2) is 2. It would stand for no rotation at all once
                // normalised, but the loader reports it and does not normalise it.
                Track0(d)["knots"][0]["rotation"] = {0, 0, 0, 2};
            },
            kT0 + "knots[0].rotation: must be a unit quaternion (its length is 2)"),
        Fault(
            "NumberAsString", Kind::Worlds, [](json& d) { Track0(d)["turnDirection"] = "2"; },
            kT0 + "turnDirection: must be a number, not a string"),
        Fault(
            "TurnDirectionOffTheCompass", Kind::Worlds,
            [](json& d) { Track0(d)["turnDirection"] = 8; },
            kT0 + "turnDirection: must be a direction from 0 to 7, not 8"),
        Fault(
            "IndexNotWhole", Kind::Worlds, [](json& d) { Level0(d)["ringSplineIndex"] = 0.5; },
            kL0 + "ringSplineIndex: must be a whole number, not 0.5"),
        Fault(
            "IndexTooLarge", Kind::Worlds, [](json& d) { Track0(d)["index"] = 4294967296LL; },
            kT0 + "index: is too large"),
        Fault(
            "FlagAsNumber", Kind::Worlds,
            [](json& d) { Level0(d)["piecesList"][0]["isLocked"] = 1; },
            kL0 + "piecesList[0].isLocked: must be true or false, not a number"),
        Fault(
            "MisspelledField", Kind::Worlds,
            [](json& d) { Level0(d)["levelname"] = Level0(d)["levelName"]; },
            kL0 + "levelname: unknown field"),
        Fault(
            "TooManyPieceKinds", Kind::Worlds,
            [](json& d) {
                // Same shape, another size: a third kind beside square and circle.
                Level0(d)["splineInfoList"].push_back({{"knots", {Knot(0, 1), Knot(1, 1)}}});
                // The new piece covers (0, 1) and (1, 1), which is why a track through both is
                // added first: without it the cells would stand on no waypoint, a fault of another
                // sort. Of three palette colours two are open to pieces, so the third kind is one
                // too many.
                Level0(d)["piecesList"].push_back({{"loc", {0, 1, 0}}, {"size", {2, 1}}});
            },
            kL0 + "piecesList: 3 piece kinds, but the level palette of 3 colours has room for 2"),
        // Boards that would start broken, and levels beyond what the game plays smoothly.
        Fault(
            "PiecesOverlap", Kind::Worlds,
            [](json& d) {
                // The same cell as piece 0, with another height: z plays no part in whether pieces
                // overlap.
                Level0(d)["piecesList"].push_back({{"loc", {2, 0, 0}}, {"size", {1, 1}}});
            },
            kLevel0 + "pieces 0 and 2 overlap at (2, 0)"),
        Fault(
            "BigPieceOverlapsAtAJunction", Kind::Worlds,
            [](json& d) {
                // Piece 0 first makes way by moving up to (2, 1). Piece 2 then covers (1, 0) and
                // (2, 0), and piece 3, at y = 0.05, still counts as standing on (2, 0), so the
                // clash is between those two only.
                Level0(d)["piecesList"][0]["loc"] = {2, 1, 0};
                Level0(d)["piecesList"].push_back({{"loc", {1, 0, 0}}, {"size", {2, 1}}});
                Level0(d)["piecesList"].push_back({{"loc", {2, 0.05, 0}}, {"size", {1, 1}}});
            },
            kLevel0 + "pieces 2 and 3 overlap at (2, 0)"),
        Fault(
            "CellOnNoWaypoint", Kind::Worlds,
            [](json& d) {
                // One cell away from both tracks, and shared with no other piece.
                Level0(d)["piecesList"].push_back({{"loc", {1, 1, 0}}, {"size", {1, 1}}});
            },
            kLevel0 + "piece 2 has a cell at (1, 1) on no track waypoint"),
        Fault(
            "BigPieceHalfOffTheTracks", Kind::Worlds,
            [](json& d) {
                // Piece 1 starts at (2, 2) and now also covers (2, 3), one cell past the end of
                // the second track. One cell without a waypoint is enough to reject the whole
                // piece.
                Level0(d)["piecesList"][1]["size"] = {1, 2};
            },
            kLevel0 + "piece 1 has a cell at (2, 3) on no track waypoint"),
        Fault(
            "PieceOnTheRing", Kind::Worlds,
            [](json& d) {
                // The ring lies at (0, 0), a waypoint of the first track, so the cell itself is
                // fine and only the ring stands in the way.
                Level0(d)["piecesList"][1]["loc"] = {0, 0, -0.08};
            },
            kLevel0 + "piece 1 stands on the ring's cell at (0, 0)"),
        Fault(
            "TooManyTracks", Kind::Worlds,
            [](json& d) {
                // 200 on top of the 2 already there. The expected text cuts the last two
                // characters of kLevel0, the colon and the space, because a message about totals
                // runs straight on after the level's name.
                for (int i = 0; i < 200; ++i) Level0(d)["splineInfoList"].push_back(Track0(d));
            },
            kLevel0.substr(0, kLevel0.size() - 2) +
                " has 202 tracks; a level may have at most 200"),
        Fault(
            "TooManyPieces", Kind::Worlds,
            [](json& d) {
                // All 200 stand on the same cell, which has no waypoint either. Since only one
                // message may come out, the total has to be checked before the single pieces and
                // must end the checks of this level.
                for (int i = 0; i < 200; ++i) {
                    Level0(d)["piecesList"].push_back({{"loc", {0, 1, 0}}, {"size", {1, 1}}});
                }
            },
            kLevel0.substr(0, kLevel0.size() - 2) +
                " has 202 pieces; a level may have at most 200"),
        Fault(
            "TooManyGroups", Kind::Worlds,
            [](json& d) {
                // 21 groups of type none, one above the limit: the total takes in groups of any
                // type.
                for (int i = 0; i < 21; ++i) Level0(d)["moveablesList"].push_back(Group("none"));
            },
            kLevel0.substr(0, kLevel0.size() - 2) +
                " has 21 turning and sliding groups; a level may have at most 20"),
        Fault(
            "PivotPastTheTurningGroups", Kind::Worlds,
            [](json& d) {
                // A pivot counts within its own kind, not through the whole list. The level has
                // one turning group, so 0 is the only index a bolted track may name; the slider,
                // second in the list, does not make index 1 valid.
                Level0(d)["moveablesList"] = {Group("rotatable"), Group("slideable")};
                Track0(d)["moveableSplineType"] = "bolted";
                Track0(d)["pivotIndex"] = 1;
            },
            kT0 + "pivotIndex: names turning group 1, but the level has 1"),
        Fault(
            "PivotNamesAGroupOfTheOtherKind", Kind::Worlds,
            [](json& d) {
                // The pivot index is left out and reads as 0, which is already too high where the
                // level has no sliding group at all.
                Level0(d)["moveablesList"] = {Group("rotatable")};
                Track0(d)["moveableSplineType"] = "slideable";
            },
            kT0 + "pivotIndex: names sliding group 0, but the level has 0"),
        Fault(
            "NegativePivot", Kind::Worlds,
            [](json& d) {
                // A group of type none counts among the sliding ones here, as the message says the
                // level has 1. The index is thus wrong only for being negative.
                Level0(d)["moveablesList"] = {Group("none")};
                Track0(d)["moveableSplineType"] = "slideable";
                Track0(d)["pivotIndex"] = -1;
            },
            kT0 + "pivotIndex: names sliding group -1, but the level has 1"),
        Fault(
            "SlideFurtherThanTheBlockerSearchSees", Kind::Worlds,
            [](json& d) {
                json g = Group("slideable");
                // One above the largest distance allowed, 9; the test of groups that load uses 9
                // itself.
                g["slideDistancePositive"] = 10;
                Level0(d)["moveablesList"] = {g};
            },
            kL0 + "moveablesList[0].slideDistancePositive: must be a whole number of cells from "
                  "0 to 9, not 10: a slider cannot see a blocker further away"),
        Fault(
            "NegativeSlideDistance", Kind::Worlds,
            [](json& d) {
                json g = Group("slideable");
                // The distance is a number of cells even in the negative direction, so it is
                // written without a sign and 0 is the lowest value.
                g["slideDistanceNegative"] = -1;
                Level0(d)["moveablesList"] = {g};
            },
            kL0 + "moveablesList[0].slideDistanceNegative: must be a whole number of cells from "
                  "0 to 9, not -1: a slider cannot see a blocker further away"),
        Fault(
            "NoWorld", Kind::Worlds, [](json& d) { d["worlds"] = json::array(); },
            "worlds.json: worlds: needs at least one world"),
        Fault(
            "WorldWithoutLevels", Kind::Worlds,
            [](json& d) { d["worlds"][0]["levels"] = json::array(); },
            "worlds.json: worlds[0].levels: a world needs at least one level"),
        Fault(
            "NoBonusWorld", Kind::Worlds, [](json& d) { d.erase("bonusWorld"); },
            "worlds.json: bonusWorld: missing"),
        Fault(
            "EmptyBonusWorld", Kind::Worlds,
            [](json& d) { d["bonusWorld"]["levels"] = json::array(); },
            "worlds.json: bonusWorld.levels: a world needs at least one level"),
        Fault(
            "BadHexColour", Kind::Palettes,
            [](json& d) { d["colorSets"][1]["colorList"][0] = "#00000"; },
            "palettes.json: colorSets[1].colorList[0]: \"#00000\" is not a colour of the form "
            "#rrggbbaa"),
        Fault(
            "ColourComponentAboveOne", Kind::Palettes,
            [](json& d) { d["colorSets"][0]["colorList"][1][2] = 1.5; },
            "palettes.json: colorSets[0].colorList[1][2]: must lie in 0..1, not 1.5"),
        Fault(
            "ColourOfThree", Kind::Palettes,
            [](json& d) {
                // Three numbers are not read as an opaque colour: alpha always has to be given.
                d["colorSets"][0]["colorList"][1] = {0, 0, 0};
            },
            "palettes.json: colorSets[0].colorList[1]: must hold 4 numbers, not 3"),
        Fault(
            "LevelPaletteTooSmall", Kind::Palettes,
            [](json& d) { d["colorSets"][0]["colorList"].erase(2); },
            "palettes.json: colorSets[0].colorList: the level palette needs at least 3 "
            "colours, not 2"),
        Fault(
            "PaletteNamedTwice", Kind::Palettes,
            [](json& d) { d["colorSets"][1]["name"] = "level"; },
            "palettes.json: colorSets[1].name: \"level\" is named twice"),
        Fault(
            "NoPalette", Kind::Palettes, [](json& d) { d["colorSets"] = json::array(); },
            "palettes.json: colorSets: needs at least the level palette"),
        Fault(
            "StringLeftOut", Kind::Language, [](json& d) { d.erase("rate_us"); },
            "en.json: rate_us: missing"),
        Fault(
            "StringNotText", Kind::Language, [](json& d) { d["yes"] = true; },
            "en.json: yes: must be a string, not true or false"),
        Fault(
            "NoFont", Kind::Language, [](json& d) { d["fontFamily"] = ""; },
            "en.json: fontFamily: must not be empty"),
        Fault(
            "UnknownString", Kind::Language, [](json& d) { d["maybe"] = "Maybe"; },
            "en.json: maybe: unknown field"),
        Fault(
            "ClipNameNotText", Kind::Instruments,
            [](json& d) { d["instruments"][0]["lowNotes"] = {5}; },
            "instruments.json: instruments[0].lowNotes[0]: must be a string, not a number"),
        Fault(
            "InstrumentNamedTwice", Kind::Instruments,
            [](json& d) {
                // The name is the only key given, and the only complaint is that it is taken: an
                // instrument may leave its note lists out.
                d["instruments"].push_back({{"name", "xylophone"}});
            },
            "instruments.json: instruments[1].name: \"xylophone\" is named twice")),
    [](const ::testing::TestParamInfo<RejectCase>& info) { return std::string(info.param.name); });

TEST(ContentLoader, ABadWorldKeepsTheWorldsBeforeItAndTheBonusWorld) {
    json doc = GoodWorlds();
    // A third world, sound because it is copied before the fault goes into the second one.
    doc["worlds"].push_back(doc["worlds"][0]);
    // An unknown name in the middle world. Loading stops there for the numbered worlds, so of
    // three only the first is kept.
    doc["worlds"][1]["levels"][0]["splineInfoList"][0]["curveSize"] = "Huge";
    WorldContent c = ContentLoader::ParseWorlds(doc.dump(), "worlds.json", 3);
    ASSERT_EQ(c.errors.size(), 1u);
    EXPECT_NE(c.errors[0].find("worlds[1].levels[0]"), std::string::npos);
    // World 2 is fine, but would take world 1's number.
    EXPECT_EQ(c.worlds.size(), 1u);
    // The bonus world is read whatever became of the numbered worlds.
    EXPECT_TRUE(c.hasBonusWorld);
}

TEST(ContentLoader, KeysLeftOutTakeTheRecordDefaults) {
    WorldContent c = ContentLoader::ParseWorlds(GoodWorlds().dump(), "worlds.json", 3);
    // Fatal, so the records below are only examined when the whole file was accepted.
    ASSERT_TRUE(c.errors.empty());
    const Level& level = c.worlds.at(0).levels.at(0);
    EXPECT_EQ(level.levelName, "Cross");
    EXPECT_EQ(level.goalLoc, glm::vec3(3, 0, -1));
    // The second track is written with nothing but its knots, so all its other fields must come
    // from the defaults.
    const Level::SplineInfo& second = level.splineInfoList.at(1);
    EXPECT_EQ(second.splineType, SplineType::Straight);
    EXPECT_EQ(second.curveSize, CurveSize::Small);
    EXPECT_EQ(second.splineFunction, SplineFunction::both);
    EXPECT_EQ(second.moveableSplineType, SplineGroupType::none);
    EXPECT_EQ(second.turnDirection, 0);
    const engine::BezierKnot& k = second.knots.at(1);
    EXPECT_EQ(k.position, glm::vec3(2, 2, 0));
    EXPECT_EQ(k.tangentIn, glm::vec3(0));
    EXPECT_EQ(k.tangentOut, glm::vec3(0));
    // The glm constructor takes w first, so this is the identity, while the file stores w last.
    EXPECT_EQ(k.rotation, glm::quat(1, 0, 0, 0));
    const Level::APiece& piece = level.piecesList.at(1);
    // The type was left out of the file and the shape was given, which shows the two are read
    // independently.
    EXPECT_EQ(piece.pieceType, PieceType::normal);
    EXPECT_EQ(piece.pieceShape, PieceShape::circle);
    EXPECT_FALSE(piece.isLocked);
    EXPECT_EQ(piece.loc, glm::vec3(2, 2, -0.08f));
}

TEST(ContentLoader, EnumerationsAndVectorsReadByName) {
    json doc = GoodWorlds();
    // Stays valid through the edits below, since they change values inside the level and add
    // nothing to the lists above this track.
    json& t = Track0(doc);
    t["splineType"] = "UTurn";
    t["curveSize"] = "Big";
    t["splineFunction"] = "functional";
    // Any whole number from 0 to 7 is a direction; 8 is among the rejected cases.
    t["turnDirection"] = 6;
    // Stored x, y, z, w: a half turn about z.
    t["knots"][0]["rotation"] = {0, 0, 1, 0};
    Level0(doc)["piecesList"][0]["pieceType"] = "slot";
    Level0(doc)["piecesList"][0]["pieceShape"] = "octogon";
    WorldContent c = ContentLoader::ParseWorlds(doc.dump(), "worlds.json", 3);
    ASSERT_TRUE(c.errors.empty()) << c.errors[0];
    const Level::SplineInfo& track = c.worlds[0].levels[0].splineInfoList[0];
    EXPECT_EQ(track.splineType, SplineType::UTurn);
    EXPECT_EQ(track.curveSize, CurveSize::Big);
    EXPECT_EQ(track.splineFunction, SplineFunction::functional);
    EXPECT_EQ(track.turnDirection, 6);
    // The file's (0, 0, 1, 0) in the order x, y, z, w becomes w = 0 and z = 1, written w first
    // here. Mixing up the two orders would turn the track about another axis.
    EXPECT_EQ(track.knots[0].rotation, glm::quat(0, 0, 0, 1));
    EXPECT_EQ(c.worlds[0].levels[0].piecesList[0].pieceType, PieceType::slot);
    EXPECT_EQ(c.worlds[0].levels[0].piecesList[0].pieceShape, PieceShape::octogon);
}

TEST(ContentLoader, TurningAndSlidingGroupsLoadWithTheirTracks) {
    json doc = GoodWorlds();
    json slider = Group("slideable");
    slider["loc"] = {1, 0, 0};
    slider["isHorizontal"] = true;
    // Both ends of the allowed range, 0 and 9, in one group.
    slider["slideDistanceNegative"] = 0;
    slider["slideDistancePositive"] = 9;
    json bolted = Group("rotatable");
    // A bolted group is of type rotatable with a flag set, whereas a track that belongs to one
    // names the type bolted.
    bolted["isBolted"] = true;
    Level0(doc)["moveablesList"] = {bolted, slider};
    // With no pivot index given, this track belongs to sliding group 0, which is the second entry
    // of the list, and the next one to turning group 0, the first entry.
    Track0(doc)["moveableSplineType"] = "slideable";
    Level0(doc)["splineInfoList"][1]["moveableSplineType"] = "bolted";
    WorldContent c = ContentLoader::ParseWorlds(doc.dump(), "worlds.json", 3);
    ASSERT_TRUE(c.errors.empty()) << c.errors[0];
    const Level& level = c.worlds[0].levels[0];
    // Fatal, because both entries are read by index below.
    ASSERT_EQ(level.moveablesList.size(), 2u);
    EXPECT_TRUE(level.moveablesList[0].isBolted);
    EXPECT_EQ(level.moveablesList[1].slideDistancePositive, 9);
    EXPECT_EQ(level.splineInfoList[1].moveableSplineType, SplineGroupType::bolted);
}

TEST(ContentLoader, ColoursReadAsFloatsOrHex) {
    PaletteContent c = ContentLoader::ParsePalettes(GoodPalettes().dump(), "palettes.json");
    ASSERT_TRUE(c.errors.empty());
    EXPECT_EQ(c.names, (std::vector<std::string>{"level", "ui"}));
    // Written as #ff000080: the last pair is alpha, and hex 80 is 128, so it becomes 128 / 255,
    // about 0.502.
    const engine::Color hex = c.colorSets[0].colorList[0];
    EXPECT_FLOAT_EQ(hex.x, 1.0f);
    EXPECT_FLOAT_EQ(hex.y, 0.0f);
    EXPECT_FLOAT_EQ(hex.w, 128.0f / 255.0f);
    // Components given as numbers are taken over unchanged, so an exact comparison holds.
    EXPECT_EQ(c.colorSets[0].colorList[1], engine::Color(0, 1, 0, 1));
}

TEST(ContentLoader, LanguagesLoadInFileOrderAndStopAtTheFirstBadFile) {
    namespace fs = std::filesystem;
    TempDir made("torvy-languages");
    ASSERT_TRUE(made.Made());
    const fs::path& dir = made.Path();
    auto write = [&](const char* name, const json& doc) {
        // The stream is a temporary and closes at the end of the statement, so the text is on disk
        // before the loader reads the directory.
        std::ofstream(dir / name) << doc.dump();
    };
    json second = GoodLanguage();
    second["language"] = "Second";
    json bad = GoodLanguage();
    // Without one required string this language is incomplete and must be rejected as a whole.
    bad.erase("testers");
    // Written out of order, so that an order taken from the time of creation would not pass for
    // the order of the names.
    write("01_second.json", second);
    write("00_first.json", GoodLanguage());
    write("02_bad.json", bad);
    write("03_later.json", GoodLanguage());
    // Must be passed over without an error, as the single error expected below belongs to another
    // file.
    std::ofstream(dir / "notes.txt") << "not a language";

    LanguageContent c = ContentLoader::LoadLanguages(dir.string());
    // The file 03_later.json is sound, yet missing from the result: the first bad file ends the
    // loading, and the languages before it are kept.
    ASSERT_EQ(c.languages.size(), 2u);
    EXPECT_EQ(c.languages[0].language, "language!");
    EXPECT_EQ(c.languages[1].language, "Second");
    // Font families are kept in a list of their own, matched to the languages by index.
    EXPECT_EQ(c.fontFamilies[1], "DejaVu Sans");
    ASSERT_EQ(c.errors.size(), 1u);
    // The message carries the full path here, while the parser tests pass in a bare file name.
    EXPECT_EQ(c.errors[0], (dir / "02_bad.json").string() + ": testers: missing");
}

TEST(ContentLoader, MissingFilesAreReportedByName) {
    engine::LogCapture log;
    // Loading from a directory that does not exist returns empty content and goes on to the other
    // files, so each missing one gets its own line in the log.
    Content c = ContentLoader::LoadContent("/nonexistent/content");
    EXPECT_TRUE(c.worlds.worlds.empty());
    EXPECT_FALSE(c.worlds.hasBonusWorld);
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "/nonexistent/content/worlds.json: cannot be read"));
    EXPECT_TRUE(log.Contains("/nonexistent/content/palettes.json: cannot be read"));
    EXPECT_TRUE(log.Contains("/nonexistent/content/languages: cannot be read"));
}

TEST(ShippedContent, LoadsCompleteAndClean) {
    // The directory comes from a macro set outside this source, so the test does not depend on
    // where it is started.
    Content c = ContentLoader::LoadContent(TORVY_CONTENT_DIR);
    EXPECT_TRUE(c.Errors().empty()) << c.Errors()[0];
    // Fatal, since the next line reads the first world; the palettes and languages below are
    // guarded in the same way.
    ASSERT_FALSE(c.worlds.worlds.empty());
    EXPECT_FALSE(c.worlds.worlds[0].levels.empty());
    EXPECT_TRUE(c.worlds.hasBonusWorld);
    ASSERT_FALSE(c.palettes.colorSets.empty());
    EXPECT_GE(c.palettes.colorSets[0].colorList.size(), 8u);
    ASSERT_FALSE(c.languages.languages.empty());
    // Languages load in the order of their file names, so the English file has to sort before the
    // others.
    EXPECT_EQ(c.languages.languages[0].language, "English");
    EXPECT_FALSE(c.instruments.instruments.empty());
}

}  // namespace
}  // namespace content_loader_test
