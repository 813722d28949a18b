/*
 * Reads files under a size limit and replaces them whole by way of a temporary file.
 * ReadRegularFile opens first and then judges the open descriptor. ReplaceFile writes a fresh
 * temporary file, flushes it, renames it over the target and flushes the folder, in that order. A
 * crash between those steps can leave a temporary file behind; RemoveStaleTempFiles finds such
 * files by the name shape that TempFilePattern and IsTempFileName share.
 */
#include "engine/store/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/log/Log.h"

namespace engine {
namespace {

// Must be called straight after the failing call, before a close or unlink can change errno.
std::string ErrnoText() {
    return std::strerror(errno);
}

// One write may take only part of the text: of 10000 bytes the first call may accept 4096, and the
// next then offers the remaining 5904. An interrupted call is repeated; a result of zero counts as
// failure, so the loop cannot spin without progress.
bool WriteAll(int fd, std::string_view text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A rename is durable only once the folder's own entry list reaches the disk.
void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failure here is passed over: the rename has already taken effect, so ReplaceFile still
    // reports success.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

ReadResult ReadRegularFile(const std::filesystem::path& path, size_t maxBytes, std::string& text,
                           std::string& why) {
    text.clear();
    // Non-blocking, so that opening a pipe with no writer returns at once instead of waiting
    // (for ever, deaf to the signals that ask the game to end).
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // A missing folder on the way (or a plain file in its place) is no file either.
        if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;
        why = ErrnoText();
        return ReadResult::Refused;
    }
    struct stat info {};
    // Asking the descriptor rather than the path means the file checked is the very one read, even
    // if the name is given to another file meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        why = "not a regular file";
        return ReadResult::Refused;
    }
    // Checked before the reserve below, so a huge file is refused without claiming memory for it.
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        ::close(fd);
        why = fmt::format("larger than {0} bytes", maxBytes);
        return ReadResult::Refused;
    }
    text.reserve(static_cast<size_t>(info.st_size));
    // The size may change while reading: stop one byte past the limit whatever fstat said.
    char buffer[16384];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = ErrnoText();
            ::close(fd);
            text.clear();
            return ReadResult::Refused;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
        // Tested after each append, so the text can pass the limit by at most one buffer of 16384
        // bytes. A file of exactly maxBytes is accepted.
        if (text.size() > maxBytes) {
            ::close(fd);
            text.clear();
            // clear() alone keeps the capacity; this asks for the memory back.
            text.shrink_to_fit();
            why = fmt::format("larger than {0} bytes", maxBytes);
            return ReadResult::Refused;
        }
    }
    ::close(fd);
    return ReadResult::Read;
}

std::string TempFilePattern(const std::string& fileName) {
    // mkostemp requires its template to end in exactly these six X characters. A change here must
    // be matched in IsTempFileName.
    return fileName + ".tmp-XXXXXX";
}

bool IsTempFileName(const std::string& name, const std::string& fileName) {
    std::string prefix = fileName + ".tmp-";
    // For save.json the prefix has 14 characters, so only names of 20 can match:
    // save.json.tmp-aB3xY9 goes on to the character check, save.json.tmp-12345 does not.
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        // The cast matters because isalnum is undefined for negative char values, which bytes of a
        // non-ASCII name can be.
        if (std::isalnum(static_cast<unsigned char>(name[i])) == 0) return false;
    }
    return true;
}

void RemoveStaleTempFiles(const std::filesystem::path& folder, const std::string& fileName) {
    namespace fs = std::filesystem;
    std::error_code ec;
    int removed = 0;
    // With the error code overloads a missing or unreadable folder just ends the loop instead of
    // throwing.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!IsTempFileName(name, fileName)) continue;
        std::error_code kindError;
        // is_regular_file follows links, so a link to a regular file would pass without the second
        // test.
        if (!it->is_regular_file(kindError) || it->is_symlink(kindError)) continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError)) ++removed;
    }
    if (removed > 0) {
        Log::Info("Removed {0} temporary file(s) of {1} left by interrupted saves", removed,
                  fileName);
    }
}

bool ReplaceFile(const std::filesystem::path& path, std::string_view text, std::string& why,
                 const ReplaceOptions& options) {
    std::filesystem::path folder = path.parent_path();
    // A bare file name has no parent. The temporary file must still share the target's folder,
    // since rename does not work across file systems.
    if (folder.empty()) folder = ".";
    std::string temp = (folder / TempFilePattern(path.filename().string())).string();
    // mkostemp writes the letters it picked into this buffer, so it must be writable and end in a
    // zero; the rename and unlink below use the filled-in name.
    std::vector<char> tempName(temp.begin(), temp.end());
    tempName.push_back('\0');
    // mkostemp makes the file itself (O_CREAT | O_EXCL): never one already there, never a link.
    int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0) {
        why = ErrnoText();
        return false;
    }
    // mkostemp already creates the file with mode 0600, so only another mode needs fchmod. The
    // chain stops at the first failure, leaving errno from that step. The fsync must come before
    // the rename, or a crash could leave the final name on incomplete contents.
    bool written = (options.mode == 0600 || ::fchmod(fd, options.mode) == 0) &&
                   WriteAll(fd, text) && ::fsync(fd) == 0;
    why = written ? "" : ErrnoText();
    // The descriptor is closed on either outcome, but a close error counts only if all went well
    // before, so the first reason is kept.
    if (::close(fd) != 0 && written) {
        written = false;
        why = ErrnoText();
    }
    if (written && options.stopBeforeRename) {
        written = false;
        why = "write stopped before the rename";
    }
    if (!written || std::rename(tempName.data(), path.c_str()) != 0) {
        // Only a failed rename still needs its reason, and it is taken before unlink can change
        // errno.
        if (written) why = ErrnoText();
        ::unlink(tempName.data());
        return false;
    }
    SyncFolder(folder);
    return true;
}

}  // namespace engine
