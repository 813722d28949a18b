/*
 * Holds one JSON object in memory and mirrors it in a file of the data folder. Values reads the
 * file on first use and again whenever the folder's generation has changed; a missing or unusable
 * file gives an empty object. Write puts the text in a temporary file, syncs it and renames it
 * over the old one, so a failure before the rename leaves the previous file whole.
 */
#include "engine/store/StoreFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include "engine/log/Log.h"
#include "engine/store/DataFolder.h"
#include "engine/store/StoreText.h"

namespace engine {
namespace {

bool& FailBeforeRename() {
    static bool fail = false;
    return fail;
}

// Call it before anything else that may set errno.
std::string ErrnoText() {
    return std::strerror(errno);
}

// One write may take only part of the text: if 60 of 100 bytes go out, the next call starts at
// byte 60. A signal's interruption is retried, and a zero result counts as failure so the loop
// can't spin.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The rename is durable only once the folder's own entry list reaches the disk.
void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Not reported as a failed save: the new file is already in place.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

void SetStoreWriteFailsBeforeRenameForTesting(bool fail) {
    FailBeforeRename() = fail;
}

StoreFile::StoreFile(std::string fileName, std::string kind)
    : fileName_(std::move(fileName)), kind_(std::move(kind)) {}

std::filesystem::path StoreFile::Path() const {
    std::filesystem::path folder = DataFolder();
    return folder.empty() ? folder : folder / fileName_;
}

nlohmann::json& StoreFile::Values() {
    if (!loaded_ || generation_ != DataFolderGeneration()) Read();
    return values_;
}

void StoreFile::Read() {
    // Set before the file is tried, so an unreadable one isn't read and logged again at every
    // access.
    loaded_ = true;
    generation_ = DataFolderGeneration();
    dirty_ = false;
    values_ = nlohmann::json::object();

    std::filesystem::path path = Path();
    if (path.empty()) return;
    RemoveStaleTempFiles(path.parent_path(), fileName_);

    std::string text;
    std::string why;
    switch (ReadStoreText(path, text, why)) {
        case ReadResult::Missing:
            return;
        case ReadResult::Refused:
            Log::Error("The {0} file {1} cannot be read ({2}); starting with an empty {0}.", kind_,
                       path.string(), why);
            return;
        case ReadResult::Read:
            break;
    }
    FlatObjectReader reader;
    if (!reader.Parse(text)) {
        Log::Error("The {0} file {1} is damaged ({2}); starting with an empty {0}.", kind_,
                   path.string(), reader.Why());
        return;
    }
    values_ = reader.Take();
}

bool StoreFile::Write() {
    // Fetched first: after a folder change this reads the new folder's file, so the old folder's
    // values aren't written there.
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
    std::filesystem::create_directories(folder, ec);
    if (ec) return fail(ec.message());

    // Invalid UTF-8 in a key or text is replaced rather than refused: a save never throws.
    std::string text = values.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    // Placed in the target folder because a rename replaces a file atomically only within one file
    // system.
    std::string temp = (folder / StoreTempPattern(fileName_)).string();
    // mkstemp writes the name it picks into this buffer, so it must be writable and end in a null.
    std::vector<char> tempName(temp.begin(), temp.end());
    tempName.push_back('\0');
    int fd = ::mkstemp(tempName.data());
    if (fd < 0) return fail(ErrnoText());
    // Synced before the rename, so the final name doesn't come to stand for data that hasn't
    // reached the disk.
    bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    // Kept now, as close may overwrite errno; a close error counts only when nothing failed
    // earlier.
    std::string why = written ? "" : ErrnoText();
    if (::close(fd) != 0 && written) {
        written = false;
        why = ErrnoText();
    }
    if (written && FailBeforeRename()) {
        written = false;
        why = "write stopped before the rename";
    }
    if (!written || std::rename(tempName.data(), (folder / fileName_).c_str()) != 0) {
        // Taken before unlink, which may change errno.
        if (written) why = ErrnoText();
        ::unlink(tempName.data());
        return fail(why);
    }
    SyncFolder(folder);
    // Cleared only on success, so after a failure Dirty() still tells callers there is something
    // to save.
    dirty_ = false;
    return true;
}

}  // namespace engine
