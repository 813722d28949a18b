#include "track/ContentWriter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/store/SafeFile.h"
#include "track/ContentLoader.h"

namespace {

using Json = nlohmann::ordered_json;

// A float as the shortest decimal that reads back as the same float (0.1f as 0.1).
double Decimal(float f) {
    // Going through text is what keeps the output short: 0.1f widened directly to double would be
    // dumped as 0.10000000149011612, while parsing "0.1" gives the double that dumps as 0.1.
    return std::stod(fmt::format("{}", f));
}
Json Vec(glm::vec3 v) {
    return Json::array({Decimal(v.x), Decimal(v.y), Decimal(v.z)});
}
Json Vec(glm::vec2 v) {
    return Json::array({Decimal(v.x), Decimal(v.y)});
}

Json KnotJson(const engine::BezierKnot& k) {
    Json j = Json::object();
    j["position"] = Vec(k.position);
    j["tangentIn"] = Vec(k.tangentIn);
    j["tangentOut"] = Vec(k.tangentOut);
    // The order is x, y, z, w. SameRotation indexes the array in this order, so the two must
    // change together.
    j["rotation"] = Json::array({Decimal(k.rotation.x), Decimal(k.rotation.y),
                                 Decimal(k.rotation.z), Decimal(k.rotation.w)});
    return j;
}

// The JSON type keeps insertion order, so the order of assignments here is the order in which keys
// appear for a track that has no older form in the file.
Json TrackJson(const Level::SplineInfo& t) {
    Json j = Json::object();
    Json knots = Json::array();
    for (const auto& k : t.knots) knots.push_back(KnotJson(k));
    j["knots"] = std::move(knots);
    j["index"] = t.index;
    j["splineType"] = std::string(EnumName(t.splineType));
    j["curveSize"] = std::string(EnumName(t.curveSize));
    j["turnDirection"] = t.turnDirection;
    j["moveableSplineType"] = std::string(EnumName(t.moveableSplineType));
    j["splineFunction"] = std::string(EnumName(t.splineFunction));
    j["pivotIndex"] = t.pivotIndex;
    return j;
}

Json PieceJson(const Level::APiece& p) {
    Json j = Json::object();
    j["loc"] = Vec(p.loc);
    j["size"] = Vec(p.size);
    j["splineIndex"] = p.splineIndex;
    j["pieceType"] = std::string(EnumName(p.pieceType));
    j["pieceShape"] = std::string(EnumName(p.pieceShape));
    j["isLocked"] = p.isLocked;
    return j;
}

Json MoveableJson(const Level::AMoveable& m) {
    Json j = Json::object();
    j["loc"] = Vec(m.loc);
    j["size"] = Vec(m.size);
    j["pivotIndex"] = m.pivotIndex;
    j["splineGroupType"] = std::string(EnumName(m.splineGroupType));
    j["isBolted"] = m.isBolted;
    j["isHorizontal"] = m.isHorizontal;
    j["slideDistanceNegative"] = m.slideDistanceNegative;
    j["slideDistancePositive"] = m.slideDistancePositive;
    j["halfStep"] = m.halfStep;
    j["decal"] = m.decal;
    return j;
}

template <typename T, typename F>
Json ListJson(const std::vector<T>& list, F write) {
    Json j = Json::array();
    for (const T& item : list) j.push_back(write(item));
    return j;
}

// Merge starts from the keys written here and in the functions this calls. A field that is not
// written is dropped from the level on saving, even if the old object had it, so a new field of
// the record has to be added here too.
Json LevelJson(const Level& l) {
    Json j = Json::object();
    j["levelName"] = l.levelName;
    j["ringLoc"] = Vec(l.ringLoc);
    j["ringSplineIndex"] = l.ringSplineIndex;
    j["goalLoc"] = Vec(l.goalLoc);
    j["splineInfoList"] = ListJson(l.splineInfoList, TrackJson);
    j["piecesList"] = ListJson(l.piecesList, PieceJson);
    j["moveablesList"] = ListJson(l.moveablesList, MoveableJson);
    return j;
}

// The record's defaults in the file's form, for leaving out what a file left out.
const Json& DefaultsFor(const std::string& key) {
    // Built once, on first use, from default-constructed records run through the same writers, so
    // the defaults follow the initialisers of the records and need no second list of values.
    static const Json knot = KnotJson(engine::BezierKnot{});
    static const Json track = TrackJson(Level::SplineInfo{});
    static const Json piece = PieceJson(Level::APiece{});
    static const Json moveable = MoveableJson(Level::AMoveable{});
    static const Json level = LevelJson(Level{});
    static const Json none = Json::object();
    if (key == "knots") return knot;
    if (key == "splineInfoList") return track;
    if (key == "piecesList") return piece;
    if (key == "moveablesList") return moveable;
    if (key == "level") return level;
    // Keys such as "loc" end up here. The empty object also tells Merge that an array under this
    // key is plain values and not a list of records.
    return none;
}

// Numbers are equal when they are the same float: the records hold floats, so a file's 0.1 and
// the 0.1f it was read into are one value.
bool SameValue(const Json& a, const Json& b) {
    // Tested before the types are compared, because a file's 1 is parsed as an integer and the
    // record's 1.0 is a float; by type alone they would differ.
    if (a.is_number() && b.is_number()) {
        return static_cast<float>(a.get<double>()) == static_cast<float>(b.get<double>());
    }
    if (a.type() != b.type()) return false;
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (!SameValue(a[i], b[i])) return false;
        }
        return true;
    }
    if (a.is_object()) {
        // With equal sizes, finding each key of `a` in `b` proves that the key sets match. Key
        // order plays no part, which the library's own comparison of ordered objects would not
        // ignore.
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !SameValue(*it, *other)) return false;
        }
        return true;
    }
    return a == b;
}

// A rotation as the loader reads it: normalised, so that a file's 0.707107 and the 0.7071068 it
// was read as are one value.
bool SameRotation(const Json& fresh, const Json& old) {
    if (!fresh.is_array() || !old.is_array() || fresh.size() != 4 || old.size() != 4) return false;
    double q[4];
    double length = 0.0;
    for (size_t i = 0; i < 4; ++i) {
        if (!old[i].is_number() || !fresh[i].is_number()) return false;
        q[i] = old[i].get<double>();
        length += q[i] * q[i];
    }
    length = std::sqrt(length);
    // A zero quaternion has no direction to normalise to, so it counts as different and the
    // record's value is written.
    if (length == 0.0) return false;
    // The constructor takes w first while the file has it last, hence q[3] in front. For example,
    // an old [0, 0, 0, 2] normalises to w = 1 and matches a fresh [0, 0, 0, 1], so the old
    // spelling stays.
    glm::quat read = glm::normalize(glm::quat(static_cast<float>(q[3]), static_cast<float>(q[0]),
                                              static_cast<float>(q[1]), static_cast<float>(q[2])));
    return read.x == static_cast<float>(fresh[0].get<double>()) &&
           read.y == static_cast<float>(fresh[1].get<double>()) &&
           read.z == static_cast<float>(fresh[2].get<double>()) &&
           read.w == static_cast<float>(fresh[3].get<double>());
}

// `fresh` as written from the record, in the form of `old` wherever the two agree: the old
// value where equal, the old key order, and keys the old object left out left out while they
// hold their default. `defaults` is the default object for this place (empty when none).
Json Merge(const Json& fresh, const Json* old, const Json& defaults);

Json MergeObject(const Json& fresh, const Json* old, const Json& defaults) {
    Json out = Json::object();
    auto place = [&](const std::string& key, const Json& value) {
        const Json* oldValue = nullptr;
        if (old != nullptr && old->is_object()) {
            auto it = old->find(key);
            if (it != old->end()) oldValue = &*it;
        }
        // A default is left out only where the old object lacks the key; one that the file spells
        // out stays. A record with no old object at all, such as a piece added at the end of the
        // list, has each of its default-valued keys left out.
        if (oldValue == nullptr) {
            auto d = defaults.find(key);
            if (d != defaults.end() && SameValue(*d, value)) return;
        }
        // This has to come before Merge, which compares the components as they stand and would
        // replace a rotation that differs only by normalisation.
        if (key == "rotation" && oldValue != nullptr && SameRotation(value, *oldValue)) {
            out[key] = *oldValue;
            return;
        }
        // The defaults passed down belong to the elements of the list under this key, for example
        // a default knot for "knots".
        out[key] = Merge(value, oldValue, DefaultsFor(key));
    };
    // Old keys go first to keep their order, then the second loop appends the rest. With old keys
    // size, loc and fresh keys loc, size, isLocked, the result is size, loc, isLocked.
    if (old != nullptr && old->is_object()) {
        for (auto it = old->begin(); it != old->end(); ++it) {
            auto f = fresh.find(it.key());
            if (f != fresh.end()) place(it.key(), *f);
        }
    }
    for (auto it = fresh.begin(); it != fresh.end(); ++it) {
        if (old != nullptr && old->is_object() && old->contains(it.key())) continue;
        place(it.key(), *it);
    }
    return out;
}

Json Merge(const Json& fresh, const Json* old, const Json& defaults) {
    // Equal values return the old node whole, with its key order and its integer or decimal form.
    // An old object that omits defaults differs in size, so it is not caught here and goes on to
    // MergeObject.
    if (old != nullptr && SameValue(fresh, *old)) return *old;
    if (fresh.is_object()) return MergeObject(fresh, old, defaults);
    if (fresh.is_array() && !defaults.empty()) {
        // A list of records: element by element against the old list's element at that place.
        Json out = Json::array();
        // Elements are paired by position. After the first of three pieces is deleted, the old
        // second is merged against the old first: the values are still right, since an old value
        // is taken only where equal, but key order and written-out defaults follow the old
        // neighbour.
        for (size_t i = 0; i < fresh.size(); ++i) {
            const Json* o =
                (old != nullptr && old->is_array() && i < old->size()) ? &(*old)[i] : nullptr;
            out.push_back(Merge(fresh[i], o, defaults));
        }
        return out;
    }
    // Plain arrays of unchanged length, such as vectors, are merged number by number: old [1, 2,
    // 0] and fresh [1.0, 2.5, 0.0] give [1, 2.5, 0], so only the changed number alters in the
    // file.
    if (fresh.is_array() && old != nullptr && old->is_array() && old->size() == fresh.size()) {
        Json out = Json::array();
        for (size_t i = 0; i < fresh.size(); ++i)
            out.push_back(Merge(fresh[i], &(*old)[i], defaults));
        return out;
    }
    // What remains is a changed scalar, or an array with no old counterpart of the same length.
    return fresh;
}

// Holds the content folder for one save: a second save on the same folder (from this program
// or another) waits for it, so that neither writes over the other's level unseen. The lock is
// the folder's own (flock on its descriptor): no file of its own to plant a link at or leave
// behind, and it goes with the descriptor whatever way the save ends.
class FolderLock {
  public:
    explicit FolderLock(const std::filesystem::path& folder) {
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) {
            why_ = std::strerror(errno);
            return;
        }
        // A save takes a moment: one still holding the folder after a few seconds is stuck.
        int error = 0;
        for (int attempt = 0; attempt < 300; ++attempt) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                held_ = true;
                return;
            }
            error = errno;
            if (error != EWOULDBLOCK && error != EINTR) break;
            ::usleep(10000);
        }
        why_ = error == EWOULDBLOCK ? "another save holds it" : std::strerror(error);
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool Held() const { return held_; }
    const std::string& Why() const { return why_; }
    // The rename lasts only once the folder's entry list is on the disk too.
    void Sync() const {
        if (fd_ >= 0) ::fsync(fd_);
    }

  private:
    int fd_ = -1;
    bool held_ = false;
    std::string why_;
};

// The file's indentation, read off its second line (the loader does not mind either way).
int IndentOf(const std::string& text) {
    size_t line = text.find('\n');
    // A text without line breaks gives -1, which makes dump write everything on one line. A second
    // line starting with two spaces gives 2; one starting with none gives 0, which breaks lines
    // without indenting.
    if (line == std::string::npos) return -1;
    size_t spaces = 0;
    while (line + 1 + spaces < text.size() && text[line + 1 + spaces] == ' ') ++spaces;
    return static_cast<int>(spaces);
}

}  // namespace

// `out` is set only on success. The error text is worded to follow the file's path, which
// SaveLevel puts in front of it.
bool ContentWriter::ReplaceLevel(const std::string& worldsText, int worldIndex, int levelIndex,
                                 const Level& level, std::string& out, std::string& error) {
    Json doc;
    try {
        doc = Json::parse(worldsText);
    } catch (const Json::exception& e) {
        error = fmt::format("not valid JSON ({0})", e.what());
        return false;
    }
    // Stays null when any step of the lookup fails, so the single check below covers a wrong
    // shape, a missing world and a level number out of range.
    Json* levels = nullptr;
    if (doc.is_object()) {
        if (worldIndex == kBonusWorldIndex) {
            auto b = doc.find("bonusWorld");
            if (b != doc.end() && b->is_object() && b->contains("levels")) levels = &(*b)["levels"];
        } else {
            auto w = doc.find("worlds");
            if (w != doc.end() && w->is_array() && worldIndex >= 0 &&
                worldIndex < static_cast<int>(w->size()) &&
                (*w)[static_cast<size_t>(worldIndex)].is_object() &&
                (*w)[static_cast<size_t>(worldIndex)].contains("levels")) {
                levels = &(*w)[static_cast<size_t>(worldIndex)]["levels"];
            }
        }
    }
    if (levels == nullptr || !levels->is_array() || levelIndex < 0 ||
        levelIndex >= static_cast<int>(levels->size())) {
        error = fmt::format("has no level {0} in world {1}", levelIndex, worldIndex);
        return false;
    }
    Json& slot = (*levels)[static_cast<size_t>(levelIndex)];
    // The slot is both the old value and the target. Merge returns a separate value, so the old
    // one is read to the end before it is overwritten.
    slot = Merge(LevelJson(level), &slot, DefaultsFor("level"));
    out = doc.dump(IndentOf(worldsText));
    // Dump does not end its text with a line break, so the file's own is put back.
    if (!worldsText.empty() && worldsText.back() == '\n') out += '\n';
    return true;
}

bool ContentWriter::SaveLevel(const std::string& contentFolder, int worldIndex, int levelIndex,
                              const Level& level, std::string* refusal) {
    namespace fs = std::filesystem;
    // The file is named by the content folder alone; no part of the level picks it.
    const fs::path path = fs::path(contentFolder) / "worlds.json";
    auto refuse = [&](const std::string& why) {
        engine::Log::Error("Cannot save the level: {0}; {1} is unchanged", why, path.string());
        if (refusal != nullptr) *refusal = why;
        return false;
    };

    FolderLock lock(contentFolder);
    if (!lock.Held()) {
        return refuse(
            fmt::format("the content folder {0} cannot be held ({1})", contentFolder, lock.Why()));
    }
    // The save replaces the file by a rename: a link there would be replaced by a plain file,
    // its target left as it was, so the save would not be where the content is read from.
    std::error_code ec;
    fs::file_status status = fs::symlink_status(path, ec);
    if (fs::is_symlink(status)) {
        std::error_code linkError;
        fs::path target = fs::read_symlink(path, linkError);
        return refuse(
            fmt::format("worlds.json is a link (to {0}), not the file itself", target.string()));
    }
    std::string text;
    std::string why;
    if (engine::ReadRegularFile(path, engine::kMaxContentFileBytes, text, why) !=
        engine::ReadResult::Read) {
        return refuse(fmt::format("worlds.json cannot be read ({0})",
                                  why.empty() ? "there is no such file" : why));
    }
    std::string out;
    std::string error;
    if (!ReplaceLevel(text, worldIndex, levelIndex, level, out, error)) {
        return refuse("worlds.json " + error);
    }
    PaletteContent palettes =
        ContentLoader::LoadPalettes((fs::path(contentFolder) / "palettes.json").string());
    int paletteSize =
        palettes.colorSets.empty() ? 0 : static_cast<int>(palettes.colorSets[0].colorList.size());
    WorldContent check = ContentLoader::ParseWorlds(out, path.string(), paletteSize);
    if (!check.errors.empty()) {
        return refuse(fmt::format("the loader refuses it ({0})", check.errors.front()));
    }
    // What interrupted saves left; inside the lock no other save is writing one.
    engine::RemoveStaleTempFiles(contentFolder, "worlds.json");
    engine::ReplaceOptions options;
    options.mode = static_cast<mode_t>(fs::status(path, ec).permissions() & fs::perms::all);
    if (ec || options.mode == 0) options.mode = 0644;
    if (!engine::ReplaceFile(path, out, why, options)) {
        return refuse(fmt::format("worlds.json cannot be written ({0})", why));
    }
    lock.Sync();
    engine::Log::Info("Saved level {0} of world {1} to {2}", levelIndex, worldIndex, path.string());
    return true;
}
