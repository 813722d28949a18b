#pragma once
// Worker processes for the searches: copies of this process made with fork, each doing one job and
// ending there. A child never returns into its parent's code, whatever the job does (an exception
// would otherwise carry it back into the caller, inside a test binary on to the next test), and
// every child a `Workers` started is waited for when it goes, on every way out of the caller's
// scope. fork copies only the calling thread, so a process forks only while it runs one thread:
// a second thread's locks and half-done work would be copied into the child frozen.
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <vector>

namespace torvy::drive {

// The threads this process runs, or 0 when it cannot tell.
size_t ThreadCount();
// Whether this process runs one thread only, as far as it can tell.
bool SingleThreaded();

class Workers {
  public:
    Workers() = default;
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    // Waits for every child still running.
    ~Workers();

    // Starts a child that runs `job` and ends with _exit of what it returns (1 when it throws).
    // Returns the child's pid, or -1 when no child could be made (the job then never ran). A
    // process with a second thread is a programmer's error, and asserts.
    pid_t Start(const std::function<int()>& job);
    // Waits for one child of this set to end and returns its wait status (-1 for a pid not in
    // the set).
    int Wait(pid_t pid);
    // Waits for every child still running.
    void WaitAll();
    size_t Running() const { return pids_.size(); }

  private:
    std::vector<pid_t> pids_;
};

}  // namespace torvy::drive
