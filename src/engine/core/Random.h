#pragma once
// The one shared random source of the game. Every draw comes from one std::mt19937, so a seed
// fixes the whole sequence; the mapping of raw draws onto ranges is our own, so a seed gives the
// same numbers with any standard library. Main thread only.
#include <cstdint>

#include <glm/glm.hpp>

namespace engine::Random {

// The seed in force until someone seeds: tests and headless runs are repeatable by default.
inline constexpr uint32_t kDefaultSeed = 5489u;

void Seed(uint32_t seed);
// Seeds from the operating system's entropy, for a player's run.
void SeedFromEntropy();

// An integer in [min, maxExclusive); an empty range (maxExclusive <= min) gives min and draws
// nothing.
int Range(int min, int maxExclusive);

// A float between min and max, both ends included; min may exceed max.
float Range(float min, float max);

// A float in [0, 1], both ends included.
float Value();

// A point inside the unit circle, its rim included.
glm::vec2 InsideUnitCircle();

// Maps one raw 32-bit draw onto [0, 1]: 0 gives exactly 0 and 0xFFFFFFFF exactly 1.
float UnitFromBits(uint32_t bits);

}  // namespace engine::Random
