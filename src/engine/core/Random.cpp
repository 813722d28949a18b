#include "engine/core/Random.h"

#include <algorithm>
#include <random>

namespace engine::Random {
namespace {

std::mt19937& Engine() {
    static std::mt19937 engine(kDefaultSeed);
    return engine;
}

uint32_t NextBits() {
    return static_cast<uint32_t>(Engine()());
}

}  // namespace

void Seed(uint32_t seed) {
    Engine().seed(seed);
}

void SeedFromEntropy() {
    std::random_device device;
    Seed(device());
}

int Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    // Reject the top few draws that would make the low values of a modulo more likely.
    uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t bits;
    do {
        bits = NextBits();
    } while (bits >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(bits % span));
}

float UnitFromBits(uint32_t bits) {
    return static_cast<float>(static_cast<double>(bits) / 4294967295.0);
}

float Range(float min, float max) {
    double u = UnitFromBits(NextBits());
    // Weighted form: u = 0 and u = 1 land exactly on the ends.
    double value = static_cast<double>(min) * (1.0 - u) + static_cast<double>(max) * u;
    return std::clamp(static_cast<float>(value), std::min(min, max), std::max(min, max));
}

float Value() {
    return UnitFromBits(NextBits());
}

glm::vec2 InsideUnitCircle() {
    for (;;) {
        glm::vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

}  // namespace engine::Random
