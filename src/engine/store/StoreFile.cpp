/*
 * Holds one store's values in memory and moves them between there and its JSON file. Values()
 * reads the file on first use and again once the data folder's generation has changed; Write()
 * goes through Values() too, then replaces the file as a whole. Read() notes damage in a flag, and
 * the next Write() acts on it by linking the old file to a second name before the replacement.
 * Callers that change the values mark the store dirty themselves.
 */
#include "engine/store/StoreFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>
#include <vector>

#include "engine/log/Log.h"
#include "engine/store/DataFolder.h"
#include "engine/store/SafeFile.h"
#include "engine/store/StoreText.h"

namespace engine {
namespace {

// One flag shared by every StoreFile and looked at on each write, so setting it also affects
// stores that already exist.
bool& FailBeforeRename() {
    static bool fail = false;
    return fail;
}

// A name beside `path` for the copy of a damaged store, stamped with the time (UTC) so that
// copies of earlier damage are never overwritten.
std::filesystem::path DamagedCopyName(const std::filesystem::path& path, int attempt) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // The stamp takes 15 characters and a terminator, so it fits.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string name = path.filename().string() + ".damaged-" + stamp;
    // For save.json attempt 0 gives save.json.damaged- plus the stamp, and attempt 1 the same name
    // with -1 at its end.
    if (attempt > 0) name += "-" + std::to_string(attempt);
    return path.parent_path() / name;
}

}  // namespace

void SetStoreWriteFailsBeforeRenameForTesting(bool fail) {
    FailBeforeRename() = fail;
}

StoreFile::StoreFile(std::string fileName, std::string kind)
    : fileName_(std::move(fileName)), kind_(std::move(kind)) {}

std::filesystem::path StoreFile::Path() const {
    std::filesystem::path folder = DataFolder();
    // Without a folder the result stays empty; joining would give a bare file name, which means
    // the working folder.
    return folder.empty() ? folder : folder / fileName_;
}

nlohmann::json& StoreFile::Values() {
    // A reread replaces the contents of values_, unsaved changes included, so references to single
    // values inside it must not be kept across calls.
    if (!loaded_ || generation_ != DataFolderGeneration()) Read();
    return values_;
}

void StoreFile::Read() {
    // Set before any early return, so a missing or damaged file is not read and logged again at
    // each access. The empty object below is what remains on those returns.
    loaded_ = true;
    generation_ = DataFolderGeneration();
    dirty_ = false;
    damaged_ = false;
    values_ = nlohmann::json::object();

    std::filesystem::path path = Path();
    if (path.empty()) return;
    // Done before reading, so leftovers go even when the store file itself is missing.
    RemoveStaleTempFiles(path.parent_path(), fileName_);

    std::string text;
    std::string why;
    switch (ReadStoreText(path, text, why)) {
        case ReadResult::Missing:
            return;
        case ReadResult::Refused:
            Log::Error("The {0} file {1} cannot be read ({2}); starting with an empty {0}.", kind_,
                       path.string(), why);
            // A regular file (too large to be ours) is kept; a pipe or device is only a name.
            damaged_ = IsRegularFile(path);
            return;
        case ReadResult::Read:
            break;
    }
    FlatObjectReader reader;
    if (!reader.Parse(text)) {
        Log::Error("The {0} file {1} is damaged ({2}); starting with an empty {0}.", kind_,
                   path.string(), reader.Why());
        damaged_ = true;
        return;
    }
    values_ = reader.Take();
    if (!reader.Skipped().empty()) {
        std::string keys;
        for (const std::string& key : reader.Skipped()) {
            // Keys a and b come out as "a", "b".
            keys += (keys.empty() ? "\"" : ", \"") + key + "\"";
        }
        Log::Error(
            "The {0} file {1} holds a nested value under {2}; {3} skipped, every other "
            "key is kept.",
            kind_, path.string(), keys,
            reader.Skipped().size() == 1 ? "that key is" : "those keys are");
        // The other keys are in use, but the next write will lack the skipped ones, so the file
        // counts as damaged and a copy of it is kept.
        damaged_ = true;
    }
}

bool StoreFile::IsRegularFile(const std::filesystem::path& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a link is not regular here whatever it names. An
    // error also gives false, as the status then names no regular file.
    return std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec));
}

void StoreFile::KeepDamagedCopy(const std::filesystem::path& path) {
    // A hard link keeps the damaged bytes under a second name at no cost; the rename that
    // follows then only takes the store's own name from them.
    if (!IsRegularFile(path)) return;
    // The stamp counts whole seconds, so a second copy within one second needs a numbered name.
    // link never overwrites: it fails with EEXIST when the name is taken.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path copy = DamagedCopyName(path, attempt);
        if (::link(path.c_str(), copy.c_str()) == 0) {
            Log::Warning("The damaged {0} file {1} is kept as {2}.", kind_, path.string(),
                         copy.string());
            return;
        }
        // Only a taken name is worth another attempt; other errors, such as a file system without
        // hard links, would just repeat.
        if (errno != EEXIST) {
            Log::Warning("The damaged {0} file {1} could not be kept ({2}); it is replaced.", kind_,
                         path.string(), std::strerror(errno));
            return;
        }
    }
}

bool StoreFile::Write() {
    // Must come first: if the data folder has changed, this reads the new folder's store, so
    // values from the old folder are never written into the new one.
    nlohmann::json& values = Values();
    std::filesystem::path folder = DataFolder();
    if (folder.empty()) {
        Log::Error("The {0} is not saved: there is no data folder.", kind_);
        return false;
    }
    auto fail = [&](const std::string& why) {
        Log::Error("The {0} could not be saved to {1} ({2}); the previous file is kept.", kind_,
                   (folder / fileName_).string(), why);
        return false;
    };

    std::error_code ec;
    // A folder given to SetDataFolder may not exist yet; one that already exists is no error.
    std::filesystem::create_directories(folder, ec);
    if (ec) return fail(ec.message());

    // Invalid UTF-8 in a key or text is replaced rather than refused: a save never throws.
    std::string text = values.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    const std::filesystem::path path = folder / fileName_;
    if (damaged_) {
        KeepDamagedCopy(path);
        // Cleared even if the replacement below then fails, so a retry does not make another copy
        // of the same damaged file.
        damaged_ = false;
    }
    std::string why;
    ReplaceOptions options;
    options.stopBeforeRename = FailBeforeRename();
    if (!ReplaceFile(path, text, why, options)) return fail(why);
    // Reached only after the replacement succeeded; the failure returns above skip it, so unsaved
    // changes still show in Dirty().
    dirty_ = false;
    return true;
}

}  // namespace engine
