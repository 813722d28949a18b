// Launch as a player feels it: `torvy --offscreen --frames 1` started as a fresh process, timed
// from the spawn to its exit, with the moment its first frame was presented (what `--stats`
// logs, from the program's own start) as a counter beside it, and when the sound bank was ready
// on its worker: it renders beside the window's start, and the first frame does not wait for it.
// Run with repetitions for a median.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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

void BM_ProcessLaunchToFirstFrame(benchmark::State& state) {
    std::string program = ProgramPath();
    if (!std::filesystem::exists(program)) {
        state.SkipWithError("torvy is not built beside the bench");
        return;
    }
    std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("torvy-launch-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(data);
    std::string command =
        "env -u DISPLAY SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null "
        "XDG_DATA_HOME=" +
        data.string() + " " + program + " --offscreen --frames 1 --stats 2>&1";
    double firstFrameSum = 0.0;
    double contextSum = 0.0;
    double soundsSum = 0.0;
    int runs = 0;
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
        firstFrameSum += first;
        contextSum += PhaseAt(output, "context");
        soundsSum += PhaseAt(output, "sounds ready");
        ++runs;
    }
    if (runs > 0) {
        state.counters["first_frame_ms"] = firstFrameSum / runs;
        state.counters["context_ms"] = contextSum / runs;
        state.counters["sounds_ready_ms"] = soundsSum / runs;
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_ProcessLaunchToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace
