#include "game/IListExtensions.h"

#include <random>

// TODO: draw from the engine's shared random source once it lands in main; until then this is
// the one place the game's shuffles take their numbers from.
int IListExtensions::SharedRange(int minInclusive, int maxExclusive) {
    static std::mt19937 generator(5489u);
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> pick(minInclusive, maxExclusive - 1);
    return pick(generator);
}
