/*
 * Guards a save folder by holding an exclusive flock on a file inside it. The lock lives with the
 * open descriptor, so the kernel drops it when the process ends, even in a crash, and a leftover
 * file blocks nobody.
 */
#include "engine/platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "engine/core/Product.h"
#include "engine/log/Log.h"

namespace engine::InstanceLock {

std::string FileName() {
    return CurrentProduct().command + ".lock";
}

Result Acquire(const std::filesystem::path& folder) {
    if (folder.empty()) return Result::Unavailable;
    // Locks held, by folder; their descriptors stay open until the process ends, after the
    // last save at exit.
    static std::map<std::filesystem::path, int> held;
    std::filesystem::path path = folder / FileName();
    // A second descriptor's flock would conflict with this process's own lock and yield
    // AlreadyRunning, so repeat calls are answered from the map.
    if (held.count(path) != 0) return Result::Held;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log::Warning(
            "Cannot make the lock file {0} ({1}); not guarding against a second game "
            "on this save folder.",
            path.string(), std::strerror(errno));
        return Result::Unavailable;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // Saved first because close may overwrite errno.
        int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return Result::AlreadyRunning;
        Log::Warning(
            "Cannot lock {0} ({1}); not guarding against a second game on this save "
            "folder.",
            path.string(), std::strerror(error));
        return Result::Unavailable;
    }
    held[path] = fd;
    return Result::Held;
}

}  // namespace engine::InstanceLock
