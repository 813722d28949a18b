// tools/solve: the shortest solution of a shipped level, found by a breadth-first search over the
// real game played headless.
//   solve W L [--max-states N] [--content DIR] [--workers N]   the solution as driver command
//                                                  lines, searched in N processes (all cores)
//   solve --all [--max-states N] [--content DIR]  every shipped level, as a table (the levels
//                                                  searched side by side, one process each)
//   solve --lint [--content DIR]                  the level checks, with the campaign's counts
// World "B" (or 99) is the bonus world.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "driver/LevelLint.h"
#include "driver/ShippedLevels.h"
#include "driver/Solver.h"
#include "engine/log/Log.h"
#include "scenes/Content.h"
#include "shared/GameProduct.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: solve W L [--max-states N] [--content DIR] [--workers N]\n"
                 "       solve --all [--max-states N] [--content DIR]\n"
                 "       solve --lint [--content DIR]\n");
    return 2;
}

bool ParseWorld(const std::string& s, int& out) {
    if (s == "B" || s == "b") {
        out = 99;
        return true;
    }
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (end == s.c_str() || *end != '\0' || v < 0) return false;
    out = static_cast<int>(v);
    return true;
}

int RecordedMoves(const std::string& content, const torvy::drive::ShippedLevel& level) {
    auto recorded = torvy::drive::ReadRecordedSolution(
        (std::filesystem::path(content) / "solutions" / (level.File() + ".jsonl")).string());
    return recorded.error.empty() ? static_cast<int>(recorded.commands.size()) : -1;
}

// One row of the --all table: the level searched in a process of its own, since the game's
// engine keeps one runtime a process. Returns the row and whether the level was solved.
// The game's log stays out of the table: a level that fails shows the last lines of its own.
std::string SolveRow(const torvy::drive::DriverOptions& options,
                     const torvy::drive::ShippedLevel& level, size_t maxStates, bool& solved) {
    std::string row;
    engine::LogCapture log;
    engine::Log::SetStderrEnabled(false);
    {
        torvy::drive::Solver solver(options);
        torvy::drive::SolveResult r = solver.Solve(level.world, level.level, maxStates);
        std::string shortest =
            r.solved ? std::to_string(r.moves.size()) : (r.ranOut ? "bound" : "none");
        solved = r.solved;
        char line[256];
        std::snprintf(line, sizeof line, "%-6s %-24s %8s %9d %9zu %8zu %8.2f\n",
                      level.File().c_str(), level.name.substr(0, 24).c_str(), shortest.c_str(),
                      RecordedMoves(options.contentDir, level), r.states, r.replays, r.seconds);
        row = line;
        if (!r.error.empty()) row += "    solve: " + r.error + "\n";
    }
    if (!solved) {
        // Kept short: the row goes through a pipe the parent empties only once the search ends.
        constexpr size_t kLines = 40, kWidth = 300;
        const std::vector<engine::LogLine>& lines = log.Lines();
        for (size_t i = lines.size() > kLines ? lines.size() - kLines : 0; i < lines.size(); ++i) {
            row += std::string("    [") + engine::LogLevelName(lines[i].level) + "] " +
                   lines[i].text.substr(0, kWidth) + "\n";
        }
    }
    return row;
}

// Every shipped level at once, as many searches side by side as the machine has cores; the rows
// come out in level order.
int SolveAll(const torvy::drive::DriverOptions& options, size_t maxStates) {
    std::vector<torvy::drive::ShippedLevel> levels =
        torvy::drive::ListShippedLevels(options.contentDir);
    std::printf("%-6s %-24s %8s %9s %9s %8s %8s\n", "level", "name", "shortest", "recorded",
                "states", "replays", "seconds");
    std::fflush(stdout);
    struct Job {
        pid_t pid;
        int fd;
        size_t index;
    };
    std::vector<std::string> rows(levels.size());
    std::vector<bool> done(levels.size(), false);
    int failures = 0;
    const size_t jobs = std::max(1u, std::thread::hardware_concurrency());
    std::vector<Job> running;
    size_t next = 0, printed = 0;
    while (next < levels.size() || !running.empty()) {
        while (next < levels.size() && running.size() < jobs) {
            int fds[2];
            if (::pipe(fds) != 0) return 1;
            pid_t pid = ::fork();
            if (pid == 0) {
                ::close(fds[0]);
                bool solved = false;
                std::string row = SolveRow(options, levels[next], maxStates, solved);
                ssize_t written = ::write(fds[1], row.data(), row.size());
                ::_exit(solved && written == static_cast<ssize_t>(row.size()) ? 0 : 1);
            }
            ::close(fds[1]);
            if (pid < 0) return 1;
            running.push_back({pid, fds[0], next++});
        }
        int status = 0;
        pid_t ended = ::wait(&status);
        auto job = std::find_if(running.begin(), running.end(),
                                [ended](const Job& j) { return j.pid == ended; });
        if (job == running.end()) continue;
        char buffer[512];
        ssize_t n = 0;
        while ((n = ::read(job->fd, buffer, sizeof buffer)) > 0) {
            rows[job->index].append(buffer, static_cast<size_t>(n));
        }
        ::close(job->fd);
        bool solved = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!solved) ++failures;
        if (rows[job->index].empty()) rows[job->index] = levels[job->index].File() + " failed\n";
        done[job->index] = true;
        running.erase(job);
        while (printed < levels.size() && done[printed]) {
            std::fputs(rows[printed].c_str(), stdout);
            ++printed;
        }
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    engine::SetProduct(GameProduct());
    std::string content = SceneContent::Folder();
    size_t maxStates = 200000;
    bool all = false;
    bool lint = false;
    int workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--all") {
            all = true;
        } else if (a == "--lint") {
            lint = true;
        } else if (a == "--max-states" && i + 1 < argc) {
            char* end = nullptr;
            long v = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || v < 1) return Usage();
            maxStates = static_cast<size_t>(v);
        } else if (a == "--workers" && i + 1 < argc) {
            char* end = nullptr;
            long v = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || v < 1 || v > 256) return Usage();
            workers = static_cast<int>(v);
        } else if (a == "--content" && i + 1 < argc) {
            content = argv[++i];
        } else if (!a.empty() && a[0] != '-') {
            positional.push_back(a);
        } else {
            return Usage();
        }
    }
    if (lint) {
        std::vector<torvy::drive::LintFailure> failures = torvy::drive::LintLevels(content);
        for (const torvy::drive::LintFailure& f : torvy::drive::LintCampaignCounts(content)) {
            failures.push_back(f);
        }
        for (const torvy::drive::LintFailure& f : failures) {
            std::printf("%s: %s (%s)\n", f.level.c_str(), f.rule.c_str(), f.detail.c_str());
        }
        std::printf("%zu failures\n", failures.size());
        return failures.empty() ? 0 : 1;
    }
    torvy::drive::DriverOptions options;
    options.contentDir = content;
    if (all) return SolveAll(options, maxStates);

    int world = 0, level = 0;
    if (positional.size() != 2 || !ParseWorld(positional[0], world) ||
        !ParseWorld(positional[1], level)) {
        return Usage();
    }
    torvy::drive::Solver solver(options, torvy::drive::Solver::kSearchPace, workers);
    torvy::drive::SolveResult r = solver.Solve(world, level, maxStates);
    if (!r.error.empty()) {
        std::fprintf(stderr, "solve: %s\n", r.error.c_str());
        return 1;
    }
    for (const torvy::drive::SolverMove& m : r.moves)
        std::printf("%s\n", m.Command().dump().c_str());
    if (r.solved) {
        std::fprintf(stderr, "solved in %zu moves", r.moves.size());
    } else {
        std::fprintf(stderr, "%s; no solution within %d moves",
                     r.ranOut ? "not solved within the bound" : "unsolvable", r.depth);
    }
    std::fprintf(stderr,
                 "; %zu states (%zu replayed) in %.2f s, %.0f states a second (%d workers)\n",
                 r.states, r.replays, r.seconds,
                 r.seconds > 0.0 ? static_cast<double>(r.states) / r.seconds : 0.0, workers);
    return r.solved ? 0 : 1;
}
