#include "driver/WorkerProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace torvy::drive {

size_t ThreadCount() {
    std::error_code ec;
    size_t threads = 0;
    for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end;
         it.increment(ec)) {
        ++threads;
    }
    return ec ? 0 : threads;
}

bool SingleThreaded() {
    return ThreadCount() == 1;
}

Workers::~Workers() {
    WaitAll();
}

pid_t Workers::Start(const std::function<int()>& job) {
    const size_t threads = ThreadCount();
    assert(threads <= 1 && "fork copies only the calling thread");
    // A process that cannot count its threads (out of file descriptors) makes no child.
    if (threads != 1) return -1;
    // What the parent has buffered would otherwise be written twice, once by each process.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int code = 1;
        try {
            code = job();
        } catch (...) {
            code = 1;
        }
        // The child's own output, then out at once: no destructors, no atexit handlers of the
        // parent's, no return into the caller.
        std::fflush(nullptr);
        _exit(code);
    }
    if (pid > 0) pids_.push_back(pid);
    return pid;
}

int Workers::Wait(pid_t pid) {
    auto it = std::find(pids_.begin(), pids_.end(), pid);
    if (it == pids_.end()) return -1;
    pids_.erase(it);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

void Workers::WaitAll() {
    while (!pids_.empty()) Wait(pids_.back());
}

}  // namespace torvy::drive
