// Worker processes: a child ends where its job ends, whatever the job does, and never comes back
// into the code that started it; every child is waited for when its set goes; and a process with
// a second thread makes no child.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "driver/WorkerProcess.h"

namespace worker_process_test {
namespace {

using torvy::drive::Workers;

TEST(WorkerProcess, ChildEndsWithItsJobAndNeverReturnsToTheCaller) {
    struct Case {
        const char* name;
        std::function<int()> job;
        int exitCode;
    };
    const Case cases[] = {
        {"returns", [] { return 3; }, 3},
        {"throws", []() -> int { throw std::runtime_error("a job that fails"); }, 1},
        {"throws anything", []() -> int { throw 42; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t parent = getpid();
        Workers workers;
        const pid_t child = workers.Start(c.job);
        if (getpid() != parent) {
            // Only a child that came back from its job gets here: it tells, and ends.
            ssize_t told = write(fds[1], "x", 1);
            _exit(told == 1 ? 9 : 10);
        }
        close(fds[1]);
        ASSERT_GT(child, 0);
        const int status = workers.Wait(child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
        char told = 0;
        EXPECT_EQ(read(fds[0], &told, 1), 0) << "the child came back into the caller";
        close(fds[0]);
    }
}

TEST(WorkerProcess, EveryChildIsWaitedForWhenItsSetGoes) {
    std::vector<pid_t> children;
    {
        Workers workers;
        for (int i = 0; i < 3; ++i) {
            children.push_back(workers.Start([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return 0;
            }));
            ASSERT_GT(children.back(), 0);
        }
        EXPECT_EQ(workers.Running(), 3u);
    }
    // Already reaped: the set's end waited for each.
    for (pid_t child : children) {
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
    }
}

TEST(WorkerProcessDeathTest, ForkWithASecondThreadAsserts) {
    EXPECT_TRUE(torvy::drive::SingleThreaded());
    EXPECT_DEATH(
        {
            std::mutex m;
            std::condition_variable cv;
            bool done = false;
            std::thread second([&] {
                std::unique_lock<std::mutex> lock(m);
                cv.wait(lock, [&] { return done; });
            });
            Workers workers;
            workers.Start([] { return 0; });
            {
                std::lock_guard<std::mutex> lock(m);
                done = true;
            }
            cv.notify_one();
            second.join();
        },
        "fork copies only the calling thread");
}

}  // namespace
}  // namespace worker_process_test
