// tools/solve: the shortest solution of a shipped level, found by a breadth-first search over the
// real game played headless, and how much a player must work out to find it.
//   solve W L [--max-states N] [--time-limit S] [--content DIR] [--workers N]
//        the solution as driver command lines, searched in N processes (all cores)
//   solve --all [--climb] [--max-states N] [--time-limit S] [--content DIR]
//        every shipped level, as a table with its grade (the levels searched side by side, one
//        process each); with --climb, then the campaign's climb checked against the table. Exits
//        with 1 when a level fails, else 3 when only the climb is broken
//   solve --lint [--content DIR]
//        the level checks, with the campaign's counts
// World "B" (or 99) is the bonus world. A search stops at N boards (200,000) or after S seconds
// (300) with a line that says so.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "driver/CampaignClimb.h"
#include "driver/LevelLint.h"
#include "driver/ShippedLevels.h"
#include "driver/Solver.h"
#include "driver/WorkerProcess.h"
#include "engine/log/Log.h"
#include "scenes/Content.h"
#include "shared/GameProduct.h"

namespace {

using nlohmann::json;
using torvy::drive::ShippedLevel;

int Usage() {
    std::fprintf(
        stderr,
        "usage: solve W L [--max-states N] [--time-limit S] [--content DIR] [--workers N]\n"
        "       solve --all [--climb] [--max-states N] [--time-limit S] [--content DIR]\n"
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

struct Limits {
    size_t maxStates = 200000;
    double seconds = 300.0;
};

int RecordedMoves(const std::string& content, const ShippedLevel& level) {
    auto recorded = torvy::drive::ReadRecordedSolution(
        (std::filesystem::path(content) / "solutions" / (level.File() + ".jsonl")).string());
    return recorded.error.empty() ? static_cast<int>(recorded.commands.size()) : -1;
}

std::string Solutions(double n) {
    if (n >= 1e9) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1e", n);
        return text;
    }
    return std::to_string(static_cast<long long>(std::llround(n)));
}

// Why a search ended without a solution, for the table and the line of a single search.
std::string Stopped(const torvy::drive::SolveResult& r, const Limits& limits) {
    char text[160];
    if (r.timedOut) {
        std::snprintf(text, sizeof text, "stopped at the time limit of %.0f s", limits.seconds);
    } else if (r.ranOut) {
        std::snprintf(text, sizeof text, "stopped at the bound of %zu boards", limits.maxStates);
    } else {
        return "unsolvable";
    }
    return text;
}

constexpr const char* kHeader = "%-6s %-24s %8s %8s %9s %9s %6s %5s %5s %6s %7s %7s\n";

// One row of the --all table as a JSON object: the text of the row and what the climb reads. The
// level is searched in a process of its own, since the game's engine keeps one runtime a process.
// The game's log stays out of the table: a level that fails shows the last lines of its own.
// `recorded` is the length of the level's recording, -1 without one.
json SolveRow(const torvy::drive::DriverOptions& options, const ShippedLevel& level, int recorded,
              const Limits& limits, int workers) {
    json out;
    std::string row;
    engine::LogCapture log;
    engine::Log::SetStderrEnabled(false);
    bool solved = false;
    {
        torvy::drive::Solver solver(options, torvy::drive::Solver::kSearchPace, workers);
        torvy::drive::SolveResult r =
            solver.Solve(level.world, level.level, limits.maxStates, 1 << 20, limits.seconds);
        solved = r.solved;
        const torvy::drive::SolveGrade& g = r.grade;
        std::string shortest = r.solved     ? std::to_string(r.moves.size())
                               : r.timedOut ? "time"
                               : r.ranOut   ? "bound"
                                            : "none";
        char dead[16], odds[16], grade[16];
        std::snprintf(dead, sizeof dead, "%.0f%%", 100.0 * g.deadEnds);
        std::snprintf(odds, sizeof odds, "%.1f", g.odds);
        std::snprintf(grade, sizeof grade, "%.1f", g.grade);
        char line[320];
        std::snprintf(line, sizeof line, "%-6s %-24s %8s %8d %9zu %9s %6s %5s %5s %6s %7zu %7.2f\n",
                      level.File().c_str(), level.name.substr(0, 24).c_str(), shortest.c_str(),
                      recorded, g.graded ? g.boards : r.states,
                      g.graded ? Solutions(g.solutions).c_str() : "-",
                      g.graded ? std::to_string(g.forcedSteps).c_str() : "-", g.graded ? dead : "-",
                      g.graded ? odds : "-", g.graded ? grade : "-", r.replays, r.seconds);
        row = line;
        if (!r.error.empty()) row += "    solve: " + r.error + "\n";
        if (!r.solved) row += "    " + Stopped(r, limits) + "\n";
        out = {{"shortest", r.solved ? static_cast<int>(r.moves.size()) : -1},
               {"recorded", recorded},
               {"graded", g.graded},
               {"grade", g.grade},
               {"solved", r.solved}};
    }
    if (!solved) {
        constexpr size_t kLines = 40, kWidth = 300;
        const std::vector<engine::LogLine>& lines = log.Lines();
        for (size_t i = lines.size() > kLines ? lines.size() - kLines : 0; i < lines.size(); ++i) {
            row += std::string("    [") + engine::LogLevelName(lines[i].level) + "] " +
                   lines[i].text.substr(0, kWidth) + "\n";
        }
    }
    out["row"] = row;
    return out;
}

// The climb of the campaign, from the rows of the table. Its own step, after the table: a level
// change that breaks the climb fails here, with every rule each level breaks.
int PrintClimb(const std::vector<ShippedLevel>& levels, const std::vector<json>& rows) {
    std::vector<torvy::drive::GradedLevel> graded;
    for (size_t i = 0; i < levels.size(); ++i) {
        graded.push_back({levels[i], rows[i].value("shortest", -1), rows[i].value("recorded", -1),
                          rows[i].value("graded", false), rows[i].value("grade", 0.0)});
    }
    std::vector<torvy::drive::ClimbBreak> breaks = torvy::drive::CheckClimb(graded);
    std::printf("\nthe campaign's climb:\n");
    for (const torvy::drive::ClimbBreak& b : breaks) {
        std::printf("%s: %s (%s)\n", b.level.c_str(), b.rule.c_str(), b.detail.c_str());
    }
    std::printf("%zu breaks of the climb\n", breaks.size());
    return breaks.empty() ? 0 : 1;
}

// Every shipped level at once, as many searches side by side as the machine has cores; the rows
// come out in level order. The levels with the longest recordings start first, and each search
// may spread its widest depths over a few processes of its own, so that the largest levels do
// not finish alone long after the rest. With `climb`, the campaign's climb is checked on the
// table after it.
int SolveAll(const torvy::drive::DriverOptions& options, const Limits& limits, bool climb) {
    std::vector<ShippedLevel> levels = torvy::drive::ListShippedLevels(options.contentDir);
    std::vector<size_t> order(levels.size());
    std::vector<int> recordedMoves(levels.size());
    for (size_t i = 0; i < levels.size(); ++i) {
        order[i] = i;
        recordedMoves[i] = RecordedMoves(options.contentDir, levels[i]);
    }
    std::stable_sort(order.begin(), order.end(), [&recordedMoves](size_t a, size_t b) {
        return recordedMoves[a] > recordedMoves[b];
    });
    std::printf(kHeader, "level", "name", "shortest", "recorded", "boards", "solutions", "forced",
                "dead", "odds", "grade", "replays", "seconds");
    std::fflush(stdout);
    struct Job {
        pid_t pid;
        int fd;
        size_t index;
        std::string text;
    };
    std::vector<json> rows(levels.size());
    std::vector<bool> done(levels.size(), false);
    int failures = 0;
    const size_t jobs = std::max(1u, std::thread::hardware_concurrency());
    const int workersEach = static_cast<int>(std::clamp<size_t>(jobs / 4, 1, 4));
    // Every child is waited for, however this function is left.
    torvy::drive::Workers children;
    std::vector<Job> running;
    size_t next = 0, printed = 0;
    bool launching = true;
    auto fail = [&](size_t index, const std::string& why) {
        rows[index] = {{"row", levels[index].File() + " failed: " + why + "\n"}, {"solved", false}};
        done[index] = true;
        ++failures;
    };
    while ((launching && next < levels.size()) || !running.empty()) {
        while (launching && next < levels.size() && running.size() < jobs) {
            // Where no pipe or process can be made, the next search waits for one under way to
            // end; with none under way, no more start.
            int fds[2];
            if (::pipe(fds) != 0) {
                launching = !running.empty();
                break;
            }
            const size_t index = order[next];
            pid_t pid = children.Start([&, index, fds] {
                ::close(fds[0]);
                std::string text =
                    SolveRow(options, levels[index], recordedMoves[index], limits, workersEach)
                        .dump();
                for (size_t at = 0; at < text.size();) {
                    ssize_t n = ::write(fds[1], text.data() + at, text.size() - at);
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) return 1;
                    at += static_cast<size_t>(n);
                }
                return 0;
            });
            ::close(fds[1]);
            if (pid < 0) {
                ::close(fds[0]);
                launching = !running.empty();
                break;
            }
            running.push_back({pid, fds[0], index, {}});
            ++next;
        }
        if (running.empty()) break;
        // A child's row is whole once its end of the pipe closes, when it ends.
        std::vector<pollfd> polls;
        for (const Job& j : running) polls.push_back({j.fd, POLLIN, 0});
        if (::poll(polls.data(), polls.size(), -1) < 0) {
            if (errno == EINTR) continue;
            // Nothing more can be read: the searches under way are waited for and fail.
            launching = false;
            for (const Job& job : running) {
                ::close(job.fd);
                children.Wait(job.pid);
                fail(job.index, "its row could not be read");
            }
            running.clear();
            continue;
        }
        for (size_t k = polls.size(); k-- > 0;) {
            if (polls[k].revents == 0) continue;
            Job& job = running[k];
            char buffer[4096];
            ssize_t n = ::read(job.fd, buffer, sizeof buffer);
            if (n > 0) {
                job.text.append(buffer, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            ::close(job.fd);
            const int status = children.Wait(job.pid);
            json row = json::parse(job.text, nullptr, false);
            if (row.is_discarded() || !row.is_object() || !row.contains("row")) {
                fail(job.index,
                     "its search ended without a row (status " + std::to_string(status) + ")");
            } else {
                rows[job.index] = row;
                done[job.index] = true;
                if (!row.value("solved", false) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                    ++failures;
                }
            }
            running.erase(running.begin() + static_cast<long>(k));
        }
        while (printed < levels.size() && done[printed]) {
            std::fputs(rows[printed].value("row", std::string()).c_str(), stdout);
            ++printed;
        }
        std::fflush(stdout);
    }
    for (size_t i = 0; i < levels.size(); ++i) {
        if (!done[i]) fail(i, "no process could be started for its search");
    }
    for (size_t i = printed; i < levels.size(); ++i) {
        std::fputs(rows[i].value("row", std::string()).c_str(), stdout);
    }
    // A level that fails outweighs the climb: 1, and 3 when only the climb is broken.
    if (climb && PrintClimb(levels, rows) != 0 && failures == 0) return 3;
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    engine::SetProduct(GameProduct());
    std::string content = SceneContent::Folder();
    Limits limits;
    bool all = false;
    bool lint = false;
    bool climb = false;
    int workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else if (a == "--all") {
            all = true;
        } else if (a == "--lint") {
            lint = true;
        } else if (a == "--climb") {
            climb = true;
        } else if (a == "--max-states" && i + 1 < argc) {
            char* end = nullptr;
            long v = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || v < 1) return Usage();
            limits.maxStates = static_cast<size_t>(v);
        } else if (a == "--time-limit" && i + 1 < argc) {
            char* end = nullptr;
            double v = std::strtod(argv[++i], &end);
            if (*end != '\0' || !(v > 0.0) || v > 1e6) return Usage();
            limits.seconds = v;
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
    if (climb && !all) return Usage();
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
    if (all) return SolveAll(options, limits, climb);

    int world = 0, level = 0;
    if (positional.size() != 2 || !ParseWorld(positional[0], world) ||
        !ParseWorld(positional[1], level)) {
        return Usage();
    }
    torvy::drive::Solver solver(options, torvy::drive::Solver::kSearchPace, workers);
    torvy::drive::SolveResult r =
        solver.Solve(world, level, limits.maxStates, 1 << 20, limits.seconds);
    if (!r.error.empty()) {
        std::fprintf(stderr, "solve: %s\n", r.error.c_str());
        return 1;
    }
    for (const torvy::drive::SolverMove& m : r.moves)
        std::printf("%s\n", m.Command().dump().c_str());
    if (r.solved) {
        std::fprintf(stderr, "solved in %zu moves", r.moves.size());
        const torvy::drive::SolveGrade& g = r.grade;
        if (g.graded) {
            std::fprintf(stderr,
                         "; grade %.1f (%zu boards within it, odds %.1f: %s shortest solutions, "
                         "%d forced steps, %.0f%% of the moves on them lead nowhere)",
                         g.grade, g.boards, g.odds, Solutions(g.solutions).c_str(), g.forcedSteps,
                         100.0 * g.deadEnds);
        } else {
            std::fprintf(stderr, "; not graded, %s within the shortest length",
                         Stopped(r, limits).c_str());
        }
    } else {
        std::fprintf(stderr, "%s; no solution within %d moves", Stopped(r, limits).c_str(),
                     r.depth);
    }
    std::fprintf(stderr,
                 "; %zu states (%zu replayed) in %.2f s, %.0f states a second (%d workers)\n",
                 r.states, r.replays, r.seconds,
                 r.seconds > 0.0 ? static_cast<double>(r.states) / r.seconds : 0.0, workers);
    return r.solved ? 0 : 1;
}
