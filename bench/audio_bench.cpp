#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/audio/SoundBankWorker.h"
#include "engine/audio/Synth.h"
#include "engine/log/Log.h"

namespace {

nlohmann::json GameRecipes() {
    std::ifstream in(std::string(TORVY_CONTENT_DIR) + "/sounds.json");
    return nlohmann::json::parse(in);
}

// Start-up cost: every recipe of the game rendered into clips.
void BM_SynthesiseAllSounds(benchmark::State& state) {
    nlohmann::json doc = GameRecipes();
    size_t samples = 0;
    for (auto _ : state) {
        engine::SoundBank bank = engine::RenderSoundBank(doc, "sounds.json");
        samples = 0;
        for (const auto& c : bank.Clips()) samples += c->Samples()->size();
        benchmark::DoNotOptimize(samples);
    }
    state.counters["clips"] = static_cast<double>(doc["sounds"].size());
    state.counters["samples"] = static_cast<double>(samples);
    state.SetLabel("aim: under 150 ms");
}
BENCHMARK(BM_SynthesiseAllSounds)->Unit(benchmark::kMillisecond);

// What a run with a sound device waits for: the worker started, every clip rendered and the bank
// handed over (the program begins it before the window opens; the first frame does not wait).
void BM_SoundBankReadyOnTheWorker(benchmark::State& state) {
    const std::string path = std::string(TORVY_CONTENT_DIR) + "/sounds.json";
    engine::LogCapture quiet;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        engine::SoundBankWorker::Begin(path, engine::SoundSamples::Now);
        while (!engine::SoundBankWorker::Ready(path)) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        engine::SoundBank bank = engine::SoundBankWorker::Take(path);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(bank);
    }
    state.SetLabel("until every clip is ready");
}
BENCHMARK(BM_SoundBankReadyOnTheWorker)->Unit(benchmark::kMillisecond)->UseManualTime();

// A run that plays nowhere (headless, the driver, CI): the recipes read, every clip's length
// known, no sample rendered.
void BM_SoundBankForTheSilentBackEnd(benchmark::State& state) {
    const std::string path = std::string(TORVY_CONTENT_DIR) + "/sounds.json";
    engine::LogCapture quiet;
    for (auto _ : state) {
        engine::SoundBank bank = engine::LoadSoundBank(path, engine::SoundSamples::Later);
        benchmark::DoNotOptimize(bank);
    }
}
BENCHMARK(BM_SoundBankForTheSilentBackEnd)->Unit(benchmark::kMillisecond);

}  // namespace
