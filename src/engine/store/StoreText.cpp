/*
 * Gets a store's bytes off the disk under a size limit, parses them into one flat JSON object, and
 * recognises and deletes leftover temporary files. ReadStoreText yields the text, and
 * FlatObjectReader::Parse feeds it to nlohmann's SAX parser, which calls back into the same
 * object. Each callback returns true to go on or false to stop, and the first failure supplies the
 * reason in Why(). Take() moves the values out, so it comes after a successful Parse. The
 * temporary-name functions share one prefix and must change together.
 */
#include "engine/store/StoreText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "engine/log/Log.h"

namespace engine {

// Use text when the result is Read; after a failed read it may still hold the chunks that had
// arrived.
ReadResult ReadStoreText(const std::filesystem::path& path, std::string& text, std::string& why) {
    text.clear();
    // Non-blocking, so that opening a pipe with no writer returns at once instead of waiting.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // A missing folder on the way (or a plain file in its place) is no file either.
        if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;
        why = std::strerror(errno);
        return ReadResult::Refused;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        why = "not a regular file";
        return ReadResult::Refused;
    }
    // The size may change while reading: stop one byte past the limit whatever fstat said.
    char buffer[4096];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // The reason is taken before close, which may overwrite errno.
            why = std::strerror(errno);
            ::close(fd);
            return ReadResult::Refused;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
        // Checked after each chunk, so text can pass the limit by at most one buffer. Sixteen full
        // reads give exactly 65536 bytes and are accepted; one more byte is refused.
        if (text.size() > kMaxStoreFileBytes) {
            ::close(fd);
            text.clear();
            why = fmt::format("larger than {0} bytes", kMaxStoreFileBytes);
            return ReadResult::Refused;
        }
    }
    ::close(fd);
    return ReadResult::Read;
}

bool FlatObjectReader::Parse(const std::string& text) {
    values_ = nlohmann::json::object();
    open_ = closed_ = false;
    why_.clear();
    // The final true is strict mode: anything but whitespace after the closing brace fails the
    // parse.
    bool ok = nlohmann::json::sax_parse(text, this, nlohmann::json::input_format_t::json, true);
    if (ok && !closed_) ok = Fail("not a JSON object");
    if (!ok && why_.empty()) why_ = "not a flat JSON object";
    // Drops the pairs gathered before the failure, so a half-read store can't be taken for a whole
    // one.
    if (!ok) values_ = nlohmann::json::object();
    return ok;
}

bool FlatObjectReader::Fail(std::string why) {
    if (why_.empty()) why_ = std::move(why);
    return false;
}

// Stores under the key that key() saved just before. A repeated key overwrites the earlier value.
bool FlatObjectReader::Value(nlohmann::json value) {
    if (!open_) return Fail("not a JSON object");
    values_[key_] = std::move(value);
    return true;
}

bool FlatObjectReader::null() {
    return Value(nullptr);
}
bool FlatObjectReader::boolean(bool value) {
    return Value(value);
}
bool FlatObjectReader::number_integer(nlohmann::json::number_integer_t value) {
    return Value(value);
}
bool FlatObjectReader::number_unsigned(nlohmann::json::number_unsigned_t value) {
    return Value(value);
}
bool FlatObjectReader::number_float(nlohmann::json::number_float_t value, const std::string&) {
    return Value(value);
}
bool FlatObjectReader::string(std::string& value) {
    return Value(std::move(value));
}
bool FlatObjectReader::binary(nlohmann::json::binary_t&) {
    return Fail("holds binary data");
}

bool FlatObjectReader::start_object(std::size_t) {
    if (open_ || closed_) return Fail("holds a nested value");
    open_ = true;
    return true;
}

bool FlatObjectReader::key(std::string& key) {
    // At the limit a repeated key still passes, because it replaces a value and adds none; key
    // 1025 fails if it is new.
    if (values_.size() >= kMaxStoreKeys && !values_.contains(key)) {
        return Fail(fmt::format("holds more than {0} keys", kMaxStoreKeys));
    }
    key_ = std::move(key);
    return true;
}

bool FlatObjectReader::end_object() {
    open_ = false;
    closed_ = true;
    return true;
}

bool FlatObjectReader::start_array(std::size_t) {
    return Fail(open_ ? "holds a nested value" : "not a JSON object");
}
bool FlatObjectReader::end_array() {
    return Fail("not a JSON object");
}

bool FlatObjectReader::parse_error(std::size_t, const std::string&,
                                   const nlohmann::detail::exception& error) {
    return Fail(error.what());
}

std::string StoreTempPattern(const std::string& fileName) {
    return fileName + ".tmp-XXXXXX";
}

bool IsStoreTempName(const std::string& name, const std::string& fileName) {
    std::string prefix = fileName + ".tmp-";
    // For "prefs.json" the prefix has 15 characters, so a match has exactly 21.
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (std::isalnum(static_cast<unsigned char>(name[i])) == 0) return false;
    }
    return true;
}

void RemoveStaleTempFiles(const std::filesystem::path& folder, const std::string& fileName) {
    namespace fs = std::filesystem;
    std::error_code ec;
    int removed = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!IsStoreTempName(name, fileName)) continue;
        std::error_code kindError;
        // is_regular_file follows links, so a link to a regular file needs the second test to be
        // left alone.
        if (!it->is_regular_file(kindError) || it->is_symlink(kindError)) continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError)) ++removed;
    }
    if (removed > 0) {
        Log::Info("Removed {0} temporary file(s) of {1} left by interrupted saves", removed,
                  fileName);
    }
}

}  // namespace engine
