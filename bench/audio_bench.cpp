#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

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

}  // namespace
