// Launch as a player feels it: `torvy --offscreen --frames 1` started as a fresh process, timed
// from the spawn to its exit, with the moments of its start-up (what `--stats` logs, from the
// program's own start) as counters beside it, each the median of the runs: the GL libraries
// loaded (on a worker, beside the display's start), the window mapped, the first frame presented
// (the boot screen's colour) and how long after the mapping it came, the first frame the
// renderer drew (the logo), and when the sound bank was ready on its worker: it begins once the
// first colour shows, so the first frame never waits for it.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TempDir.h"

namespace {

std::string ProgramPath() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path() / "torvy").string();
}

// Milliseconds after "stats: <phase> at " in the output, or a negative number without one.
double PhaseAt(const std::string& output, const std::string& phase) {
    std::string key = "stats: " + phase + " at ";
    size_t at = output.find(key);
    if (at == std::string::npos) return -1.0;
    return std::strtod(output.c_str() + at + key.size(), nullptr);
}

double Median(std::vector<double> values) {
    if (values.empty()) return -1.0;
    std::sort(values.begin(), values.end());
    size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) * 0.5;
}

void BM_ProcessLaunchToFirstFrame(benchmark::State& state) {
    std::string program = ProgramPath();
    if (!std::filesystem::exists(program)) {
        state.SkipWithError("torvy is not built beside the bench");
        return;
    }
    TempDir made("torvy-launch-bench");
    const std::filesystem::path& data = made.Path();
    std::string command =
        "env -u DISPLAY SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null "
        "XDG_DATA_HOME=" +
        data.string() + " " + program + " --offscreen --frames 1 --stats 2>&1";
    const char* const phases[] = {"GL libraries", "context",           "window mapped",
                                  "first frame",  "first drawn frame", "sounds ready"};
    std::map<std::string, std::vector<double>> at;
    std::vector<double> mappedToFirst;
    for (auto _ : state) {
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) {
            state.SkipWithError("cannot start torvy");
            break;
        }
        std::string output;
        std::array<char, 512> buffer{};
        while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) output += buffer.data();
        int status = pclose(pipe);
        double first = PhaseAt(output, "first frame");
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || first < 0.0) {
            state.SkipWithError(("torvy failed: " + output).c_str());
            break;
        }
        for (const char* phase : phases) at[phase].push_back(PhaseAt(output, phase));
        mappedToFirst.push_back(first - PhaseAt(output, "window mapped"));
    }
    if (!mappedToFirst.empty()) {
        state.counters["gl_libraries_ms"] = Median(at["GL libraries"]);
        state.counters["context_ms"] = Median(at["context"]);
        state.counters["window_mapped_ms"] = Median(at["window mapped"]);
        state.counters["first_frame_ms"] = Median(at["first frame"]);
        state.counters["mapped_to_first_frame_ms"] = Median(mappedToFirst);
        state.counters["first_drawn_frame_ms"] = Median(at["first drawn frame"]);
        state.counters["sounds_ready_ms"] = Median(at["sounds ready"]);
    }
}
BENCHMARK(BM_ProcessLaunchToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace
