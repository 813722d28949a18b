/*
 * Turns the JSON content files (palettes, worlds, languages, instruments) into the game's records
 * and refuses what breaks their rules. The reading functions take a value together with its place
 * in the document and throw Reject at a fault; the Parse methods catch it, log it and add one
 * message to their result's errors. The Load methods fetch the text from disk and hand it to the
 * matching Parse method. LoadContent runs them all, palettes first, because the size of the first
 * palette limits how many piece kinds a level may hold.
 */
#include "track/ContentLoader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <set>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/store/SafeFile.h"
#include "track/LevelChecks.h"

namespace {

using nlohmann::json;

// A fault in the file: where it is and what is wrong. Thrown inside the loader only and turned
// into one message at its edge.
struct Reject {
    // Path from the document's root, such as worlds[0].levels[2].goalLoc; empty when the fault
    // concerns the document as a whole.
    std::string place;
    std::string reason;
};

// An empty place drops out together with its colon, so a fault of the whole file reads "file:
// reason".
std::string Message(const std::string& file, const std::string& place, const std::string& reason) {
    return place.empty() ? fmt::format("{0}: {1}", file, reason)
                         : fmt::format("{0}: {1}: {2}", file, place, reason);
}

// The text is passed to the log as an argument, not as the format, so braces quoted from a content
// file are not taken for placeholders. Logging comes before the push, which moves the string away.
void Report(std::vector<std::string>& errors, std::string message) {
    engine::Log::Error("{0}", message);
    errors.push_back(std::move(message));
}

// At the root the key stands alone, without a leading dot: "" and "worlds" give worlds, while
// "worlds[0]" and "levels" give worlds[0].levels.
std::string At(const std::string& place, std::string_view key) {
    return place.empty() ? std::string(key) : fmt::format("{0}.{1}", place, key);
}

// Indices count from zero, so the third level of the first world is worlds[0].levels[2].
std::string At(const std::string& place, size_t index) {
    return fmt::format("{0}[{1}]", place, index);
}

// The library's exception is caught here because the callers' handlers catch Reject only. An empty
// result means the fault has already been reported.
std::optional<json> ParseJson(std::string_view text, const std::string& file,
                              std::vector<std::string>& errors) {
    try {
        return json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        Report(errors, Message(file, "", fmt::format("not valid JSON ({0})", e.what())));
        return std::nullopt;
    }
}

// Returns the text, or nothing after reporting the reason itself, so a caller only has to stop.
std::optional<std::string> ReadText(const std::string& path, std::vector<std::string>& errors) {
    std::string text;
    std::string why;
    switch (engine::ReadRegularFile(path, engine::kMaxContentFileBytes, text, why)) {
        case engine::ReadResult::Read:
            return text;
        case engine::ReadResult::Missing:
            Report(errors, Message(path, "", "cannot be read (there is no such file)"));
            return std::nullopt;
        // Leaves the switch for the report below, which passes on the reason the read gave in
        // `why`.
        case engine::ReadResult::Refused:
            break;
    }
    Report(errors, Message(path, "", fmt::format("cannot be read ({0})", why)));
    return std::nullopt;
}

// --- Reading one value, with its place for messages

const char* TypeName(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::object:
            return "an object";
        case json::value_t::array:
            return "a list";
        case json::value_t::string:
            return "a string";
        case json::value_t::boolean:
            return "true or false";
        case json::value_t::binary:
            return "binary data";
        case json::value_t::discarded:
            return "nothing";
        // The JSON library keeps signed, unsigned and floating-point numbers as separate types; a
        // message calls all three a number.
        default:
            return "a number";
    }
}

// Unknown keys are refused because optional fields silently keep their defaults: a misspelt
// "isLockd" would otherwise load as an unlocked or default piece with no message.
void ExpectObject(const json& v, const std::string& place,
                  std::initializer_list<std::string_view> keys) {
    if (!v.is_object()) throw Reject{place, fmt::format("must be an object, not {0}", TypeName(v))};
    for (const auto& [key, value] : v.items()) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            throw Reject{At(place, key), "unknown field"};
        }
    }
}

// The pointer leads into the document and lasts only as long as it does. A key written with the
// value null counts as present, so its reader refuses it by type instead of applying the default.
const json* Find(const json& object, std::string_view key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The reported place includes the missing key, so the message names the field to add.
const json& Require(const json& object, const std::string& place, std::string_view key) {
    const json* v = Find(object, key);
    if (v == nullptr) throw Reject{At(place, key), "missing"};
    return *v;
}

// Hands the value back so that the check can wrap a Require call in one expression.
const json& ExpectArray(const json& v, const std::string& place) {
    if (!v.is_array()) throw Reject{place, fmt::format("must be a list, not {0}", TypeName(v))};
    return v;
}

// The finiteness test protects the range tests of the callers: a NaN compares false with
// everything and would slip through a check such as abs(d) > limit.
double Number(const json& v, const std::string& place) {
    if (!v.is_number()) throw Reject{place, fmt::format("must be a number, not {0}", TypeName(v))};
    double d = v.get<double>();
    if (!std::isfinite(d)) throw Reject{place, "must be a finite number"};
    return d;
}

// The limit applies to both signs and is itself allowed. Tangents and sizes pass through here as
// well as positions.
double Coordinate(const json& v, const std::string& place) {
    double d = Number(v, place);
    if (std::abs(d) > ContentLoader::kBoardLimit) {
        throw Reject{place, fmt::format("{0} lies beyond the board limit of {1} units", d,
                                        ContentLoader::kBoardLimit)};
    }
    return d;
}

// Accepts any number whose value is whole and fits an int. 3 arrives as an integer, 3.0 and 1e2 as
// floating point, and all three pass; 3.5 is refused.
int WholeNumber(const json& v, const std::string& place) {
    // This is true for unsigned values as well, which need their own comparison:
    // 18446744073709551615 read as int64_t would become -1 and pass the signed test.
    if (v.is_number_integer()) {
        // Integers too large for an int arrive as 64-bit values; refuse them by range.
        if (v.is_number_unsigned()
                ? v.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)
                : (v.get<int64_t>() > INT32_MAX || v.get<int64_t>() < INT32_MIN)) {
            throw Reject{place, "is too large"};
        }
        return static_cast<int>(v.get<int64_t>());
    }
    double d = Number(v, place);
    if (d != std::floor(d)) throw Reject{place, fmt::format("must be a whole number, not {0}", d)};
    // Must come before the cast, since converting a double outside int's range is undefined
    // behaviour.
    if (d > INT32_MAX || d < INT32_MIN) throw Reject{place, "is too large"};
    return static_cast<int>(d);
}

// Only the literals true and false count; 0, 1 and "true" are refused.
bool Boolean(const json& v, const std::string& place) {
    if (!v.is_boolean())
        throw Reject{place, fmt::format("must be true or false, not {0}", TypeName(v))};
    return v.get<bool>();
}

// An empty string is accepted here; Name is the stricter form.
std::string String(const json& v, const std::string& place) {
    if (!v.is_string()) throw Reject{place, fmt::format("must be a string, not {0}", TypeName(v))};
    return v.get<std::string>();
}

// Enums are written by name in the files, so a number is already refused by String before the
// lookup.
template <typename E>
E EnumValue(const json& v, const std::string& place) {
    std::string name = String(v, place);
    std::optional<E> value = ParseEnum<E>(name);
    if (!value) throw Reject{place, fmt::format("unknown name \"{0}\"", name)};
    return *value;
}

// Checks the list and its length; the entries are left to the caller. The list test has to come
// first, because size() of a JSON object counts its members and could match by chance.
const json& Fixed(const json& v, const std::string& place, size_t count) {
    ExpectArray(v, place);
    if (v.size() != count) {
        throw Reject{place, fmt::format("must hold {0} numbers, not {1}", count, v.size())};
    }
    return v;
}

// Each component is read under its own place, so a fault points at goalLoc[1] and not just at
// goalLoc. All three must be written, z included.
glm::vec3 Vec3(const json& v, const std::string& place) {
    Fixed(v, place, 3);
    glm::vec3 out;
    for (size_t i = 0; i < 3; ++i)
        out[static_cast<int>(i)] = static_cast<float>(Coordinate(v[i], At(place, i)));
    return out;
}

// A size in whole, positive grid units.
glm::vec2 Size(const json& v, const std::string& place) {
    Fixed(v, place, 2);
    glm::vec2 out;
    for (size_t i = 0; i < 2; ++i) {
        double d = Coordinate(v[i], At(place, i));
        // Refuses 0, negative values and fractions such as 1.5. The upper bound is the board
        // limit, already applied by Coordinate.
        if (d != std::floor(d) || d < 1.0) {
            throw Reject{place, fmt::format("must be whole and positive, not {0}", d)};
        }
        out[static_cast<int>(i)] = static_cast<float>(d);
    }
    return out;
}

// A length within 0.01 of 1 is taken as rounding in the file and normalised away: (0, 0, 0.71,
// 0.71) has length about 1.004 and passes, (0, 0, 1, 1) with 1.414 does not. glm's constructor
// takes w first, hence q[3] in front.
glm::quat Rotation(const json& v, const std::string& place) {
    Fixed(v, place, 4);
    double q[4];
    for (size_t i = 0; i < 4; ++i) q[i] = Number(v[i], At(place, i));
    double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (std::abs(length - 1.0) > 0.01) {
        throw Reject{place, fmt::format("must be a unit quaternion (its length is {0})", length)};
    }
    // Stored as x, y, z, w.
    return glm::normalize(glm::quat(static_cast<float>(q[3]), static_cast<float>(q[0]),
                                    static_cast<float>(q[1]), static_cast<float>(q[2])));
}

// Reads an optional field into `out` with `read`; a key left out keeps the record's default.
template <typename T, typename Read>
void Optional(const json& object, const std::string& place, std::string_view key, T& out,
              Read read) {
    if (const json* v = Find(object, key)) out = read(*v, At(place, key));
}

// --- Worlds

engine::BezierKnot ReadKnot(const json& v, const std::string& place) {
    // Every field is optional, so an empty object stands for a knot with BezierKnot's own
    // defaults.
    ExpectObject(v, place, {"position", "tangentIn", "tangentOut", "rotation"});
    engine::BezierKnot k;
    Optional(v, place, "position", k.position, Vec3);
    Optional(v, place, "tangentIn", k.tangentIn, Vec3);
    Optional(v, place, "tangentOut", k.tangentOut, Vec3);
    Optional(v, place, "rotation", k.rotation, Rotation);
    return k;
}

// Reads one track and checks what can be judged from the track alone; its tie to a group needs the
// whole level and is checked later.
Level::SplineInfo ReadTrack(const json& v, const std::string& place) {
    ExpectObject(v, place,
                 {"knots", "index", "splineType", "curveSize", "turnDirection",
                  "moveableSplineType", "splineFunction", "pivotIndex"});
    Level::SplineInfo t;
    if (const json* knots = Find(v, "knots")) {
        std::string knotsPlace = At(place, "knots");
        ExpectArray(*knots, knotsPlace);
        for (size_t i = 0; i < knots->size(); ++i) {
            t.knots.push_back(ReadKnot((*knots)[i], At(knotsPlace, i)));
        }
    }
    // Stands outside the block above so that a left-out "knots" key is caught by the same test as
    // a list that is too short.
    if (t.knots.size() < 2) {
        throw Reject{
            At(place, "knots"),
            fmt::format("a track needs at least two knots, this one has {0}", t.knots.size())};
    }
    Optional(v, place, "index", t.index, WholeNumber);
    Optional(v, place, "splineType", t.splineType, EnumValue<SplineType>);
    Optional(v, place, "curveSize", t.curveSize, EnumValue<CurveSize>);
    Optional(v, place, "turnDirection", t.turnDirection, WholeNumber);
    // Tested after the read, so the record's default has to satisfy the range too. 0 and 7 pass,
    // -1 and 8 are refused.
    if (t.turnDirection < 0 || t.turnDirection > 7) {
        throw Reject{At(place, "turnDirection"),
                     fmt::format("must be a direction from 0 to 7, not {0}", t.turnDirection)};
    }
    Optional(v, place, "moveableSplineType", t.moveableSplineType, EnumValue<SplineGroupType>);
    Optional(v, place, "splineFunction", t.splineFunction, EnumValue<SplineFunction>);
    // Only its type is checked here. The upper bound depends on the level's moveables, which
    // CheckGroups compares once they have been read.
    Optional(v, place, "pivotIndex", t.pivotIndex, WholeNumber);
    return t;
}

// Only "size" must be written; the other fields keep the record's defaults when left out.
Level::APiece ReadPiece(const json& v, const std::string& place) {
    ExpectObject(v, place, {"loc", "size", "splineIndex", "pieceType", "pieceShape", "isLocked"});
    Level::APiece p;
    Optional(v, place, "loc", p.loc, Vec3);
    Optional(v, place, "splineIndex", p.splineIndex, WholeNumber);
    Optional(v, place, "pieceType", p.pieceType, EnumValue<PieceType>);
    Optional(v, place, "pieceShape", p.pieceShape, EnumValue<PieceShape>);
    Optional(v, place, "isLocked", p.isLocked, Boolean);
    p.size = Size(Require(v, place, "size"), At(place, "size"));
    return p;
}

// The slider's blocker search sees no foreign piece ten or more cells away, so a longer travel
// could carry a piece through one.
constexpr int kLongestSlide = 9;

// Both directions use this reader, and both are lengths, not signed offsets: three cells in the
// negative direction are written as 3, and -3 is refused.
int SlideDistance(const json& v, const std::string& place) {
    int d = WholeNumber(v, place);
    if (d < 0 || d > kLongestSlide) {
        throw Reject{place, fmt::format("must be a whole number of cells from 0 to {0}, not {1}: "
                                        "a slider cannot see a blocker further away",
                                        kLongestSlide, d)};
    }
    return d;
}

// As with a piece, "size" is the one required field. Both slide distances are bounded separately,
// so a slider may have 9 cells on each side.
Level::AMoveable ReadMoveable(const json& v, const std::string& place) {
    ExpectObject(v, place,
                 {"loc", "size", "pivotIndex", "splineGroupType", "isBolted", "isHorizontal",
                  "slideDistanceNegative", "slideDistancePositive", "halfStep", "decal"});
    Level::AMoveable m;
    Optional(v, place, "loc", m.loc, Vec3);
    Optional(v, place, "pivotIndex", m.pivotIndex, WholeNumber);
    Optional(v, place, "splineGroupType", m.splineGroupType, EnumValue<SplineGroupType>);
    Optional(v, place, "isBolted", m.isBolted, Boolean);
    Optional(v, place, "isHorizontal", m.isHorizontal, Boolean);
    Optional(v, place, "slideDistanceNegative", m.slideDistanceNegative, SlideDistance);
    Optional(v, place, "slideDistancePositive", m.slideDistancePositive, SlideDistance);
    Optional(v, place, "halfStep", m.halfStep, Boolean);
    // The decal is taken as written; nothing here checks that it names an existing picture.
    Optional(v, place, "decal", m.decal, String);
    m.size = Size(Require(v, place, "size"), At(place, "size"));
    return m;
}

// Entries are read in file order, which gives them their indices. A left-out key yields an empty
// list, so a caller that needs entries must test for that itself. One bad entry throws and the
// whole list is lost.
template <typename T, typename Read>
std::vector<T> ReadList(const json& object, const std::string& place, std::string_view key,
                        Read read) {
    std::vector<T> out;
    const json* list = Find(object, key);
    if (list == nullptr) return out;
    std::string listPlace = At(place, key);
    ExpectArray(*list, listPlace);
    for (size_t i = 0; i < list->size(); ++i) out.push_back(read((*list)[i], At(listPlace, i)));
    return out;
}

// Pieces of one shape and exactly one size share a colour; each such kind takes a palette entry
// beside the level colour.
size_t CountPieceKinds(const Level& level) {
    // Exact comparison of the sizes works because Size lets only whole numbers through. Width and
    // height are not interchangeable: pieces of one shape sized 1x2, 1x2 and 2x1 make two kinds.
    std::vector<std::pair<PieceShape, glm::vec2>> kinds;
    for (const Level::APiece& p : level.piecesList) {
        bool listed = std::any_of(kinds.begin(), kinds.end(), [&](const auto& k) {
            return k.first == p.pieceShape && k.second == p.size;
        });
        if (!listed) kinds.emplace_back(p.pieceShape, p.size);
    }
    return kinds.size();
}

// The index counts within one kind, not within moveablesList. With records sliding, turning,
// sliding, a sliding track may name 0 or 1 and a turning track only 0.
void CheckGroups(const Level& level, const std::string& place) {
    // A track names its group by its rank among the groups of its kind: rotatable records build
    // turning groups, every other record a sliding group.
    size_t turning = static_cast<size_t>(std::count_if(
        level.moveablesList.begin(), level.moveablesList.end(),
        [](const auto& m) { return m.splineGroupType == SplineGroupType::rotatable; }));
    size_t sliding = level.moveablesList.size() - turning;
    for (size_t i = 0; i < level.splineInfoList.size(); ++i) {
        const Level::SplineInfo& t = level.splineInfoList[i];
        // A track tied to no group may carry any pivotIndex; it is not looked at.
        if (t.moveableSplineType == SplineGroupType::none) continue;
        bool turns = t.moveableSplineType != SplineGroupType::slideable;
        size_t count = turns ? turning : sliding;
        if (t.pivotIndex < 0 || static_cast<size_t>(t.pivotIndex) >= count) {
            throw Reject{At(At(At(place, "splineInfoList"), i), "pivotIndex"),
                         fmt::format("names {0} group {1}, but the level has {2}",
                                     turns ? "turning" : "sliding", t.pivotIndex, count)};
        }
    }
}

// Reads all fields before checking the level as a whole, since the later checks relate tracks,
// pieces and moveables to each other. The first check that fails ends the level.
Level ReadLevel(const json& v, const std::string& place, int levelPaletteSize) {
    ExpectObject(v, place,
                 {"levelName", "ringLoc", "ringSplineIndex", "goalLoc", "splineInfoList",
                  "piecesList", "moveablesList"});
    Level level;
    Optional(v, place, "levelName", level.levelName, String);
    Optional(v, place, "ringLoc", level.ringLoc, Vec3);
    Optional(v, place, "ringSplineIndex", level.ringSplineIndex, WholeNumber);
    Optional(v, place, "goalLoc", level.goalLoc, Vec3);
    level.splineInfoList = ReadList<Level::SplineInfo>(v, place, "splineInfoList", ReadTrack);
    level.piecesList = ReadList<Level::APiece>(v, place, "piecesList", ReadPiece);
    level.moveablesList = ReadList<Level::AMoveable>(v, place, "moveablesList", ReadMoveable);
    // A Reject carries one reason, so all the faults that CheckLevel found are joined into it.
    if (std::vector<std::string> faults = CheckLevel(level); !faults.empty()) {
        throw Reject{place, fmt::format("{0}", fmt::join(faults, "; "))};
    }

    size_t kinds = CountPieceKinds(level);
    // One colour belongs to the level itself, so a palette of 5 has room for 4 kinds. The
    // arithmetic is signed on purpose of the empty palette: its bound is -1, which refuses even a
    // level without pieces, where an unsigned subtraction would wrap to a huge bound.
    if (static_cast<long long>(kinds) > static_cast<long long>(levelPaletteSize) - 1) {
        throw Reject{At(place, "piecesList"),
                     fmt::format("{0} piece kinds, but the level palette of {1} colours has room "
                                 "for {2}",
                                 kinds, levelPaletteSize, std::max(levelPaletteSize - 1, 0))};
    }
    CheckGroups(level, place);
    return level;
}

World ReadWorld(const json& v, const std::string& place, int levelPaletteSize) {
    ExpectObject(v, place, {"levels"});
    World world;
    // ReadList calls its reader with a value and a place only, so the lambda carries the palette
    // size through to ReadLevel.
    world.levels = ReadList<Level>(v, place, "levels", [&](const json& l, const std::string& p) {
        return ReadLevel(l, p, levelPaletteSize);
    });
    // Catches both an empty list and a left-out key, which ReadList returns alike.
    if (world.levels.empty()) throw Reject{At(place, "levels"), "a world needs at least one level"};
    return world;
}

// --- Palettes

engine::Color ReadColor(const json& v, const std::string& place) {
    // The string form needs all eight digits, alpha included: "#ff800040" gives red 1.0, green
    // 128/255 (about 0.502), blue 0 and alpha 64/255 (about 0.251).
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        // The length test comes first because the rest steps past the first character, which an
        // empty string does not have.
        bool hex = s.size() == 9 && s[0] == '#' && std::all_of(s.begin() + 1, s.end(), [](char c) {
                       // The cast is needed because isxdigit is undefined for negative values,
                       // which bytes of non-ASCII text can be where char is signed.
                       return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                   });
        if (!hex)
            throw Reject{place, fmt::format("\"{0}\" is not a colour of the form #rrggbbaa", s)};
        engine::Color c;
        // Pair i starts at character 1 + 2 * i, so blue (i = 2) is read from characters 5 and 6.
        // std::stoi cannot throw here, since every character was found to be a hex digit.
        for (int i = 0; i < 4; ++i) {
            c[i] = static_cast<float>(
                       std::stoi(s.substr(1 + 2 * static_cast<size_t>(i), 2), nullptr, 16)) /
                   255.0f;
        }
        return c;
    }
    if (!v.is_array()) {
        throw Reject{place,
                     fmt::format("must be [r, g, b, a] or \"#rrggbbaa\", not {0}", TypeName(v))};
    }
    Fixed(v, place, 4);
    engine::Color c;
    for (size_t i = 0; i < 4; ++i) {
        double d = Number(v[i], At(place, i));
        // The list form holds fractions, not bytes: full red is 1, and 255 is refused.
        if (d < 0.0 || d > 1.0)
            throw Reject{At(place, i), fmt::format("must lie in 0..1, not {0}", d)};
        c[static_cast<int>(i)] = static_cast<float>(d);
    }
    return c;
}

// --- Lists of names

std::string Name(const json& v, const std::string& place) {
    // Also serves as the reader of the instruments' note lists, so an empty note name is refused
    // with its index.
    std::string s = String(v, place);
    if (s.empty()) throw Reject{place, "must not be empty"};
    return s;
}

// The insertion tells whether the name was new, so testing and remembering are one step. Names
// compare exactly, case included, and the place reported is that of the second use.
void CheckUnique(std::set<std::string>& seen, const std::string& name, const std::string& place) {
    if (!seen.insert(name).second) throw Reject{place, fmt::format("\"{0}\" is named twice", name)};
}

}  // namespace

// Copies the messages in a fixed order, whatever order the parts were loaded in. An empty result
// means no part has reported a fault.
std::vector<std::string> Content::Errors() const {
    std::vector<std::string> all;
    for (const auto* list :
         {&palettes.errors, &worlds.errors, &languages.errors, &instruments.errors}) {
        all.insert(all.end(), list->begin(), list->end());
    }
    return all;
}

// All or nothing: sets collect in `loaded` and move to the result only after the last one has
// passed, so a fault leaves an error and no palettes. Names and colour sets run in parallel, entry
// i of one belonging to entry i of the other.
PaletteContent ContentLoader::ParsePalettes(std::string_view text, const std::string& file) {
    PaletteContent out;
    std::optional<json> doc = ParseJson(text, file, out.errors);
    if (!doc) return out;
    try {
        ExpectObject(*doc, "", {"colorSets"});
        const json& sets = ExpectArray(Require(*doc, "", "colorSets"), "colorSets");
        // Entry 0 has a special role as the level palette, so the order of the sets in the file
        // matters.
        if (sets.empty()) throw Reject{"colorSets", "needs at least the level palette"};
        PaletteContent loaded;
        std::set<std::string> seen;
        for (size_t i = 0; i < sets.size(); ++i) {
            std::string place = At("colorSets", i);
            ExpectObject(sets[i], place, {"name", "colorList"});
            std::string name = Name(Require(sets[i], place, "name"), At(place, "name"));
            CheckUnique(seen, name, At(place, "name"));
            ColorSet set;
            set.colorList = ReadList<engine::Color>(sets[i], place, "colorList", ReadColor);
            // The level colour is drawn by shuffling until the first entry suits the theme;
            // with fewer than three colours light mode has no entry that suits.
            if (i == 0 && set.colorList.size() < 3) {
                throw Reject{At(place, "colorList"),
                             fmt::format("the level palette needs at least 3 colours, not {0}",
                                         set.colorList.size())};
            }
            loaded.names.push_back(std::move(name));
            loaded.colorSets.push_back(std::move(set));
        }
        out.names = std::move(loaded.names);
        out.colorSets = std::move(loaded.colorSets);
    } catch (const Reject& r) {
        Report(out.errors, Message(file, r.place, r.reason));
    }
    return out;
}

// The normal worlds and the bonus world are read in separate try blocks, so a fault in one is
// reported and the other still loads. A fault in the document's outer shape ends the parse before
// either.
WorldContent ContentLoader::ParseWorlds(std::string_view text, const std::string& file,
                                        int levelPaletteSize) {
    WorldContent out;
    std::optional<json> doc = ParseJson(text, file, out.errors);
    if (!doc) return out;
    try {
        ExpectObject(*doc, "", {"worlds", "bonusWorld"});
    } catch (const Reject& r) {
        Report(out.errors, Message(file, r.place, r.reason));
        return out;
    }
    try {
        const json& worlds = ExpectArray(Require(*doc, "", "worlds"), "worlds");
        if (worlds.empty()) throw Reject{"worlds", "needs at least one world"};
        for (size_t i = 0; i < worlds.size(); ++i) {
            // Worlds go straight into the result, unlike palettes: if the third is faulty, the
            // first two stay under their numbers, one error is added and later worlds are not
            // read.
            out.worlds.push_back(ReadWorld(worlds[i], At("worlds", i), levelPaletteSize));
        }
    } catch (const Reject& r) {
        Report(out.errors, Message(file, r.place, r.reason));
    }
    try {
        out.bonusWorld = ReadWorld(Require(*doc, "", "bonusWorld"), "bonusWorld", levelPaletteSize);
        // Set only once the read has succeeded; a throw above skips it and leaves bonusWorld as it
        // was.
        out.hasBonusWorld = true;
    } catch (const Reject& r) {
        Report(out.errors, Message(file, r.place, r.reason));
    }
    return out;
}

// Appends one language to `into`, or reports the fault, returns false and leaves both lists as
// they were.
bool ContentLoader::ParseLanguage(std::string_view text, const std::string& file,
                                  LanguageContent& into) {
    std::optional<json> doc = ParseJson(text, file, into.errors);
    if (!doc) return false;
    try {
        if (!doc->is_object())
            throw Reject{"", fmt::format("must be an object, not {0}", TypeName(*doc))};
        // Written out instead of using ExpectObject because the allowed keys come from the
        // kLanguageFields table. A field added there becomes both allowed and required in every
        // language file.
        for (const auto& item : doc->items()) {
            const std::string& key = item.key();
            bool known = key == "fontFamily" ||
                         std::any_of(kLanguageFields.begin(), kLanguageFields.end(),
                                     [&](const LanguageField& f) { return f.name == key; });
            if (!known) throw Reject{key, "unknown field"};
        }
        Language language;
        // Each entry pairs a key with a pointer to the Language member it fills. A text may be
        // empty, but its key may not be missing.
        for (const LanguageField& f : kLanguageFields) {
            language.*f.member = String(Require(*doc, "", f.name), std::string(f.name));
        }
        std::string font = Name(Require(*doc, "", "fontFamily"), "fontFamily");
        // Both pushes wait until nothing more can be refused, so a language and its font keep the
        // same index.
        into.languages.push_back(std::move(language));
        into.fontFamilies.push_back(std::move(font));
        return true;
    } catch (const Reject& r) {
        Report(into.errors, Message(file, r.place, r.reason));
        return false;
    }
}

// Follows the all-or-nothing scheme of ParsePalettes, but an empty list of instruments is
// accepted, and so is an instrument with a note list left out.
InstrumentContent ContentLoader::ParseInstruments(std::string_view text, const std::string& file) {
    InstrumentContent out;
    std::optional<json> doc = ParseJson(text, file, out.errors);
    if (!doc) return out;
    try {
        ExpectObject(*doc, "", {"instruments"});
        const json& list = ExpectArray(Require(*doc, "", "instruments"), "instruments");
        InstrumentContent loaded;
        std::set<std::string> seen;
        for (size_t i = 0; i < list.size(); ++i) {
            std::string place = At("instruments", i);
            ExpectObject(list[i], place, {"name", "lowNotes", "midNotes", "highNotes"});
            std::string name = Name(Require(list[i], place, "name"), At(place, "name"));
            CheckUnique(seen, name, At(place, "name"));
            Instrument instrument;
            instrument.lowNotes = ReadList<std::string>(list[i], place, "lowNotes", Name);
            instrument.midNotes = ReadList<std::string>(list[i], place, "midNotes", Name);
            instrument.highNotes = ReadList<std::string>(list[i], place, "highNotes", Name);
            loaded.names.push_back(std::move(name));
            loaded.instruments.push_back(std::move(instrument));
        }
        out.names = std::move(loaded.names);
        out.instruments = std::move(loaded.instruments);
    } catch (const Reject& r) {
        Report(out.errors, Message(file, r.place, r.reason));
    }
    return out;
}

// After a failed read `out` carries the error; otherwise the parser builds its own result and
// `out` is dropped.
PaletteContent ContentLoader::LoadPalettes(const std::string& path) {
    PaletteContent out;
    std::optional<std::string> text = ReadText(path, out.errors);
    return text ? ParsePalettes(*text, path) : out;
}

// The size must come from the palettes the worlds will be played with, since it decides which
// levels are accepted.
WorldContent ContentLoader::LoadWorlds(const std::string& path, int levelPaletteSize) {
    WorldContent out;
    std::optional<std::string> text = ReadText(path, out.errors);
    return text ? ParseWorlds(*text, path, levelPaletteSize) : out;
}

// A language's number is its position in the sorted file list, so a new file that sorts before the
// others shifts their numbers.
LanguageContent ContentLoader::LoadLanguages(const std::string& folder) {
    LanguageContent out;
    std::vector<std::string> files;
    std::error_code ec;
    // With the error code given, a folder that cannot be opened yields an empty range and sets
    // `ec` instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        // The comparison is case-sensitive, so a file ending in .JSON is passed over without a
        // message.
        if (entry.path().extension() == ".json") files.push_back(entry.path().string());
    }
    if (ec) {
        Report(out.errors, Message(folder, "", "cannot be read"));
        return out;
    }
    // Directory iteration has no guaranteed order; sorting keeps the numbering the same from run
    // to run.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        std::optional<std::string> text = ReadText(file, out.errors);
        // A language's number picks its font: after a bad file the later ones would shift.
        if (!text || !ParseLanguage(*text, file, out)) break;
    }
    // Asks whether files were found, not whether languages loaded: if the first file is bad, only
    // its own fault is reported.
    if (files.empty()) Report(out.errors, Message(folder, "", "holds no language file"));
    return out;
}

InstrumentContent ContentLoader::LoadInstruments(const std::string& path) {
    InstrumentContent out;
    std::optional<std::string> text = ReadText(path, out.errors);
    return text ? ParseInstruments(*text, path) : out;
}

// A fault in one part does not stop the others, so a single run shows the faults of every part
// through Errors().
Content ContentLoader::LoadContent(const std::string& folder) {
    namespace fs = std::filesystem;
    Content c;
    c.palettes = LoadPalettes((fs::path(folder) / "palettes.json").string());
    // Zero when the palettes failed to load, in which case the piece-kind check in ReadLevel lets
    // no level through and the worlds report a fault as well.
    int levelPaletteSize = c.palettes.colorSets.empty()
                               ? 0
                               : static_cast<int>(c.palettes.colorSets[0].colorList.size());
    c.worlds = LoadWorlds((fs::path(folder) / "worlds.json").string(), levelPaletteSize);
    c.languages = LoadLanguages((fs::path(folder) / "languages").string());
    c.instruments = LoadInstruments((fs::path(folder) / "instruments.json").string());
    return c;
}
