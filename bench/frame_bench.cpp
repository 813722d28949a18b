// Drawn frames at 540x960 under the GL the machine has (software here): the busiest shipped level
// (the one that draws the most triangles at rest, found by drawing each) through its entry
// animation after a reset and through a move of its ring, and the first level resting with its
// hint running. Each frame is timed from the start of its step until the GL has finished drawing
// it; only frames that were drawn count. Reports the main thread's CPU a frame beside the wall
// time, the whole process's CPU (the software rasteriser's threads included), the triangles and
// how many of the frames were drawn in part.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "driver/Driver.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiRenderBridge.h"
#include "track/ContentLoader.h"

namespace {

using nlohmann::json;

constexpr int kWidth = 540;
constexpr int kHeight = 960;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double ProcessSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Triangles the frame draws: every camera's and the overlay's.
size_t Triangles(const engine::DrawFrame& frame) {
    size_t indices = 0;
    for (const engine::CameraPass& pass : frame.cameras) {
        for (uint32_t i : pass.order) indices += frame.items[i].mesh->indices.size();
    }
    for (const engine::DrawItem& item : frame.overlay) {
        if (item.mesh) indices += item.mesh->indices.size();
    }
    return indices / 3;
}

struct FrameTimes {
    std::vector<double> wall, mainCpu, processCpu;
    size_t items = 0;
    size_t triangles = 0;
    size_t partFrames = 0;

    void Clear() {
        wall.clear();
        mainCpu.clear();
        processCpu.clear();
        partFrames = 0;
    }
    // Adds one iteration's frames to the run's.
    void Append(const FrameTimes& more) {
        wall.insert(wall.end(), more.wall.begin(), more.wall.end());
        mainCpu.insert(mainCpu.end(), more.mainCpu.begin(), more.mainCpu.end());
        processCpu.insert(processCpu.end(), more.processCpu.begin(), more.processCpu.end());
        items = more.items;
        triangles = std::max(triangles, more.triangles);
        partFrames += more.partFrames;
    }
    static double Quantile(std::vector<double> v, double q) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, static_cast<size_t>(q * double(v.size())))];
    }
    void Report(benchmark::State& state) const {
        state.counters["drawn"] = double(wall.size());
        state.counters["items"] = double(items);
        state.counters["triangles_max"] = double(triangles);
        state.counters["drawn_in_part"] = double(partFrames);
        state.counters["wall_ms"] = Quantile(wall, 0.5) * 1e3;
        state.counters["wall_p95_ms"] = Quantile(wall, 0.95) * 1e3;
        state.counters["main_cpu_ms"] = Quantile(mainCpu, 0.5) * 1e3;
        state.counters["main_cpu_p95_ms"] = Quantile(mainCpu, 0.95) * 1e3;
        state.counters["proc_cpu_ms"] = Quantile(processCpu, 0.5) * 1e3;
    }
};

class DrawnLevel {
  public:
    DrawnLevel() : driver_(Options()) {}
    ~DrawnLevel() {
        if (engine::Runtime* rt = driver_.GetRuntime()) {
            rt->Service<engine::RenderSystem>().SetBackend(nullptr);
        }
        window_.reset();
        engine::Screen::ReportSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
    }

    // Opens the level with the benchmark's first argument saying whether draws are joined;
    // without offscreen GL the benchmark is skipped and this answers false.
    bool OpenFor(benchmark::State& state, glm::ivec2 level) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        if (Open(error, level, state.range(0) != 0)) return true;
        state.SkipWithError(("no offscreen GL: " + error).c_str());
        return false;
    }

    // False without offscreen GL.
    bool Open(std::string& error, glm::ivec2 level, bool joinDraws) {
        Do({{"cmd", "open"}, {"world", level.x}, {"level", level.y}});
        window_ = engine::Window::OpenOffscreen(kWidth, kHeight, error);
        if (!window_) return false;
        engine::Runtime& rt = *driver_.GetRuntime();
        rt.Service<engine::RenderSystem>().SetBackend(window_);
        rt.Service<engine::RenderSystem>().SetJoinDraws(joinDraws);
        rt.Service<engine::UiRenderBridge>();
        Step(2);
        return true;
    }

    json Do(const json& command) { return driver_.Execute(command); }
    void Step(int frames) { Do({{"cmd", "step"}, {"frames", frames}}); }

    // Steps one frame and, when it was drawn, records how long it took until the GL was done.
    void TimedStep(FrameTimes& out) {
        engine::RenderSystem& render = driver_.GetRuntime()->Service<engine::RenderSystem>();
        uint64_t drawn = render.RasterisedFrames();
        parts_ = render.PartFrames();
        const auto start = std::chrono::steady_clock::now();
        const double cpu = ThreadSeconds();
        const double proc = ProcessSeconds();
        Step(1);
        glFinish();
        if (render.RasterisedFrames() == drawn) return;
        if (render.PartFrames() != parts_) ++out.partFrames;
        parts_ = render.PartFrames();
        out.triangles = std::max(out.triangles, Triangles(render.LastFrame()));
        out.wall.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        out.mainCpu.push_back(ThreadSeconds() - cpu);
        out.processCpu.push_back(ProcessSeconds() - proc);
        out.items = render.LastFrame().items.size() + render.LastFrame().overlay.size();
    }

  private:
    static torvy::drive::DriverOptions Options() {
        torvy::drive::DriverOptions o;
        o.contentDir = TORVY_CONTENT_DIR;
        o.screenWidth = kWidth;
        o.screenHeight = kHeight;
        return o;
    }

    torvy::drive::Driver driver_;
    std::shared_ptr<engine::Window> window_;
    uint64_t parts_ = 0;
};

// The shipped level whose resting board draws the most triangles, each drawn headless once; the
// levels change, so it is found, never named.
glm::ivec2 BusiestLevel() {
    static const glm::ivec2 busiest = [] {
        Content content = ContentLoader::LoadContent(TORVY_CONTENT_DIR);
        glm::ivec2 best(0, 0);
        size_t most = 0;
        for (size_t w = 0; w < content.worlds.worlds.size(); ++w) {
            for (size_t l = 0; l < content.worlds.worlds[w].levels.size(); ++l) {
                torvy::drive::DriverOptions o;
                o.contentDir = TORVY_CONTENT_DIR;
                o.screenWidth = kWidth;
                o.screenHeight = kHeight;
                torvy::drive::Driver driver(o);
                driver.Execute({{"cmd", "open"}, {"world", int(w)}, {"level", int(l)}});
                driver.Execute({{"cmd", "settle"}});
                engine::DrawFrame frame;
                driver.GetRuntime()->Service<engine::RenderSystem>().BuildFrame(frame);
                size_t triangles = Triangles(frame);
                if (triangles > most) {
                    most = triangles;
                    best = glm::ivec2(int(w), int(l));
                }
            }
        }
        std::fprintf(stderr, "busiest level: world %d level %d, %zu triangles at rest\n", best.x,
                     best.y, most);
        return best;
    }();
    return busiest;
}

// Each with adjacent draws joined (1) and drawn one call an item (0).

// From the reset button until the rebuilt level rests: the fade, the build, the tracks drawing
// on and the pieces flying in.
void BM_EntryAnimationFrame(benchmark::State& state) {
    DrawnLevel level;
    if (!level.OpenFor(state, BusiestLevel())) return;
    FrameTimes all, times;
    for (auto _ : state) {
        times.Clear();
        level.Do({{"cmd", "press"}, {"button", "reset"}});
        for (int i = 0; i < 300; ++i) level.TimedStep(times);
        state.SetIterationTime(FrameTimes::Quantile(times.wall, 0.5));
        all.Append(times);
    }
    all.Report(state);
}
BENCHMARK(BM_EntryAnimationFrame)
    ->ArgName("joined")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The ring pushed west and back east, its frames from the press until it rests.
void BM_MoveFrame(benchmark::State& state) {
    DrawnLevel level;
    if (!level.OpenFor(state, BusiestLevel())) return;
    level.Do({{"cmd", "settle"}});
    level.Step(30);
    FrameTimes all, times;
    float dir = -1.0f;
    for (auto _ : state) {
        times.Clear();
        json ring = level.Do({{"cmd", "state"}})["ring"]["pos"];
        float x = ring[0].get<float>(), y = ring[1].get<float>();
        level.Do({{"cmd", "pointer"}, {"phase", "down"}, {"x", x}, {"y", y}, {"space", "world"}});
        level.TimedStep(times);
        for (int k = 1; k <= 3; ++k) {
            level.Do({{"cmd", "pointer"},
                      {"phase", "drag"},
                      {"x", x + dir * 0.5f * float(k)},
                      {"y", y},
                      {"space", "world"}});
            level.TimedStep(times);
        }
        level.Do({{"cmd", "pointer"},
                  {"phase", "up"},
                  {"x", x + dir * 1.5f},
                  {"y", y},
                  {"space", "world"}});
        for (int i = 0; i < 120; ++i) level.TimedStep(times);
        dir = -dir;
        state.SetIterationTime(FrameTimes::Quantile(times.wall, 0.5));
        all.Append(times);
    }
    all.Report(state);
}
BENCHMARK(BM_MoveFrame)
    ->ArgName("joined")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);

// The first level resting with its hint's dot leaving the ring again and again: the frames
// the dot changes are drawn, the rest skipped.
void BM_HintRestingFrame(benchmark::State& state) {
    DrawnLevel level;
    if (!level.OpenFor(state, {0, 0})) return;
    level.Do({{"cmd", "settle"}});
    // Until the hint shows.
    level.Step(90);
    FrameTimes all, times;
    for (auto _ : state) {
        times.Clear();
        for (int i = 0; i < 120; ++i) level.TimedStep(times);
        state.SetIterationTime(FrameTimes::Quantile(times.wall, 0.5));
        all.Append(times);
    }
    all.Report(state);
}
BENCHMARK(BM_HintRestingFrame)
    ->ArgName("joined")
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
