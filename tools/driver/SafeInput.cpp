/*
 * Guards the driver's input: one function reads a level file with a size bound, one bounds the
 * nesting of parsed JSON, and one turns a JSON number into an integer without wrapping. They share
 * no state, and they report bad input through their return values.
 */
#include "driver/SafeInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace torvy::drive {

std::optional<std::string> ReadLevelFile(const std::string& path, std::string& error) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang before the file type could
    // be checked.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read the level file " + path + " (" + std::strerror(errno) + ")";
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = "the level file " + path + " is not a regular file";
        return std::nullopt;
    }
    std::string text;
    char buffer[8192];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // The text is built before close, which may change errno.
            error = "cannot read the level file " + path + " (" + std::strerror(errno) + ")";
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
        // Checked after each chunk, so a file that grows while being read is still bounded.
        if (text.size() > kMaxLevelFileBytes) {
            ::close(fd);
            error = "the level file " + path + " is larger than " +
                    std::to_string(kMaxLevelFileBytes) + " bytes";
            return std::nullopt;
        }
    }
    ::close(fd);
    return text;
}

bool NestsAtMost(const nlohmann::json& value, int maxDepth) {
    std::vector<std::pair<const nlohmann::json*, int>> pending = {{&value, 0}};
    while (!pending.empty()) {
        auto [v, depth] = pending.back();
        pending.pop_back();
        if (!v->is_structured()) continue;
        // With maxDepth 1, [1] passes, but in [[1]] the inner array reaches depth 2 and fails.
        if (depth + 1 > maxDepth) return false;
        for (const nlohmann::json& child : *v) pending.emplace_back(&child, depth + 1);
    }
    return true;
}

std::optional<long long> WholeInRange(const nlohmann::json& value, long long min, long long max) {
    if (!value.is_number_integer()) return std::nullopt;
    if (value.is_number_unsigned()) {
        auto u = value.get<unsigned long long>();
        // A negative max is tested first, because cast to unsigned it would become a huge bound.
        if (max < 0 || u > static_cast<unsigned long long>(max)) return std::nullopt;
        return static_cast<long long>(u);
    }
    auto i = value.get<long long>();
    if (i < min || i > max) return std::nullopt;
    return i;
}

}  // namespace torvy::drive
