// The solver's speed: boards searched a second on a mid-sized level, 1-5 "Nose to tail" (seven
// pieces and the ring on twelve tracks), each move played through the real game headless and each
// board put back from its snapshot, in one process and in one a core; the restore of one snapshot
// on its own; and the memory a search of a board far too large to finish takes, which the bound on
// states holds.
#include <algorithm>
#include <fstream>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "../tests/tools/FixtureContent.h"
#include "driver/BoardSnapshot.h"
#include "driver/Driver.h"
#include "driver/Solver.h"
#include "engine/core/Runtime.h"
#include "engine/log/Log.h"

namespace {

void BM_SolverStatesPerSecond(benchmark::State& state) {
    engine::LogCapture quiet;
    torvy::drive::Solver solver({}, torvy::drive::Solver::kSearchPace,
                                static_cast<int>(state.range(1)));
    size_t states = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        torvy::drive::SolveResult r = solver.Solve(1, 5, static_cast<size_t>(state.range(0)));
        states += r.states;
        seconds += r.seconds;
        benchmark::DoNotOptimize(r.states);
    }
    // Opening the level is part of every search, as it is of every solve.
    state.counters["states"] =
        static_cast<double>(states) / static_cast<double>(state.iterations());
    state.counters["states_per_second"] =
        seconds > 0.0 ? static_cast<double>(states) / seconds : 0.0;
    state.SetLabel("level 1-5 \"Nose to tail\"");
}
BENCHMARK(BM_SolverStatesPerSecond)
    ->ArgNames({"max_states", "workers"})
    ->Args({1000, 1})
    ->Args({4000, static_cast<int64_t>(std::max(1u, std::thread::hardware_concurrency()))})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_RestoreSnapshot(benchmark::State& state) {
    engine::LogCapture quiet;
    torvy::drive::Driver driver({});
    driver.Execute({{"cmd", "open"}, {"world", 0}, {"level", 5}});
    engine::Runtime& rt = *driver.GetRuntime();
    torvy::drive::BoardSnapshotter snapshotter;
    torvy::drive::BoardSnapshot start = snapshotter.Capture(rt);
    driver.Execute({{"cmd", "swipe"}, {"piece", 0}, {"dir", "S"}});
    torvy::drive::RestBoard(rt, 1.0f / 60.0f);
    torvy::drive::BoardSnapshot moved = snapshotter.Capture(rt);
    bool flip = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(snapshotter.Restore(rt, flip ? start : moved));
        flip = !flip;
    }
}
BENCHMARK(BM_RestoreSnapshot)->Unit(benchmark::kMicrosecond);

// The peak resident memory of this process since the last reset, in megabytes.
double PeakMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_SolverMemoryOnALargeBoard(benchmark::State& state) {
    engine::LogCapture quiet;
    fixture::Content content(std::vector<nlohmann::json>{fixture::LargeGrid()});
    if (!content.Made()) {
        state.SkipWithError("no temporary folder for the level");
        return;
    }
    torvy::drive::DriverOptions options;
    options.contentDir = content.Folder();
    torvy::drive::Solver solver(options);
    double peak = 0.0;
    size_t states = 0;
    for (auto _ : state) {
        ResetPeakMemory();
        torvy::drive::SolveResult r = solver.Solve(0, 0, static_cast<size_t>(state.range(0)));
        states = r.states;
        peak = std::max(peak, PeakMegabytes());
    }
    state.counters["states"] = static_cast<double>(states);
    state.counters["peak_MB"] = peak;
    state.SetLabel("15x15 grid, 60 pieces");
}
BENCHMARK(BM_SolverMemoryOnALargeBoard)
    ->ArgNames({"max_states"})
    ->Arg(250)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
