// The benchmarks' main: the game's programs name the game to the engine before anything else.
#include <benchmark/benchmark.h>

#include "shared/GameProduct.h"

int main(int argc, char** argv) {
    engine::SetProduct(GameProduct());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
