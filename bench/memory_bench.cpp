// Private memory (RssAnon in /proc/PID/status) of the game once it is up: `torvy --headless`
// started as a fresh process, read a second after its first level's entry is over (`--stats`
// says "board in play": content, every font and every clip are ready, and the board rests),
// then asked to quit. Aim: at most 8 MiB.
// Run alone: torvy_bench --benchmark_filter=PrivateMemory
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "TempDir.h"

namespace {

std::string ProgramPath() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path() / "torvy").string();
}

// Kibibytes on the status line `key`, or -1.
long StatusKib(pid_t pid, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
    }
    return -1;
}

// Starts the game headless with its output on a pipe; waits for the line that says the first
// level's entry is over. The pid, or -1.
pid_t StartHeadless(const std::string& program, const std::string& data) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        unsetenv("DISPLAY");
        execl(program.c_str(), program.c_str(), "--headless", "--stats",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    FILE* out = fdopen(fds[0], "r");
    char line[512];
    bool begun = false;
    while (!begun && std::fgets(line, sizeof line, out) != nullptr) {
        begun = std::string(line).find("stats: board in play") != std::string::npos;
    }
    // The rest of the output is read by nobody; a closed pipe must not stop the game.
    std::thread([out] {
        char rest[512];
        while (std::fgets(rest, sizeof rest, out) != nullptr) {
        }
        std::fclose(out);
    }).detach();
    if (!begun) {
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

void BM_HeadlessPrivateMemory(benchmark::State& state) {
    std::string program = ProgramPath();
    if (!std::filesystem::exists(program)) {
        state.SkipWithError("torvy is not built beside the bench");
        return;
    }
    TempDir made("torvy-memory-bench");
    const std::filesystem::path& data = made.Path();
    double anonSum = 0.0;
    double peakSum = 0.0;
    int runs = 0;
    for (auto _ : state) {
        pid_t pid = StartHeadless(program, data.string());
        if (pid < 0) {
            state.SkipWithError("torvy did not begin a level");
            break;
        }
        // The loop comes to rest and gives back what the entry freed.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        anonSum += static_cast<double>(StatusKib(pid, "RssAnon")) / 1024.0;
        peakSum += static_cast<double>(StatusKib(pid, "VmHWM")) / 1024.0;
        ++runs;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    if (runs > 0) {
        state.counters["rss_anon_mib"] = anonSum / runs;
        state.counters["peak_rss_mib"] = peakSum / runs;
    }
    state.SetLabel("aim: rss_anon_mib at most 8");
}
BENCHMARK(BM_HeadlessPrivateMemory)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
