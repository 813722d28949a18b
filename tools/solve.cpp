// tools/solve: the shortest solution of a shipped level, found by a breadth-first search over the
// real game played headless.
//   solve W L [--max-states N] [--content DIR]   the solution as driver command lines
//   solve --all [--max-states N] [--content DIR]  every shipped level, as a table
// World "B" (or 99) is the bonus world.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "driver/ShippedLevels.h"
#include "driver/Solver.h"
#include "scenes/Content.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: solve W L [--max-states N] [--content DIR]\n"
                 "       solve --all [--max-states N] [--content DIR]\n");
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

}  // namespace

int main(int argc, char** argv) {
    std::string content = SceneContent::Folder();
    size_t maxStates = 200000;
    bool all = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--all") {
            all = true;
        } else if (a == "--max-states" && i + 1 < argc) {
            char* end = nullptr;
            long v = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || v < 1) return Usage();
            maxStates = static_cast<size_t>(v);
        } else if (a == "--content" && i + 1 < argc) {
            content = argv[++i];
        } else if (!a.empty() && a[0] != '-') {
            positional.push_back(a);
        } else {
            return Usage();
        }
    }
    torvy::drive::DriverOptions options;
    options.contentDir = content;
    torvy::drive::Solver solver(options);

    if (all) {
        std::printf("%-6s %-24s %8s %9s %9s %8s %8s\n", "level", "name", "shortest", "recorded",
                    "states", "replays", "seconds");
        int failures = 0;
        for (const torvy::drive::ShippedLevel& level : torvy::drive::ListShippedLevels(content)) {
            torvy::drive::SolveResult r = solver.Solve(level.world, level.level, maxStates);
            std::string shortest =
                r.solved ? std::to_string(r.moves.size()) : (r.ranOut ? "bound" : "none");
            if (!r.solved) ++failures;
            std::printf("%-6s %-24s %8s %9d %9zu %8zu %8.2f\n", level.File().c_str(),
                        level.name.substr(0, 24).c_str(), shortest.c_str(),
                        RecordedMoves(content, level), r.states, r.replays, r.seconds);
            std::fflush(stdout);
        }
        return failures == 0 ? 0 : 1;
    }

    int world = 0, level = 0;
    if (positional.size() != 2 || !ParseWorld(positional[0], world) ||
        !ParseWorld(positional[1], level)) {
        return Usage();
    }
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
    std::fprintf(stderr, "; %zu states (%zu replayed) in %.2f s, %.0f states a second\n", r.states,
                 r.replays, r.seconds,
                 r.seconds > 0.0 ? static_cast<double>(r.states) / r.seconds : 0.0);
    return r.solved ? 0 : 1;
}
