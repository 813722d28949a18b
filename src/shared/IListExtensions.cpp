/*
 * Backs the default shuffle with the engine's random integer draws.
 */
#include "shared/IListExtensions.h"

#include "engine/core/Random.h"

int IListExtensions::SharedRange(int minInclusive, int maxExclusive) {
    return engine::Random::Range(minInclusive, maxExclusive);
}
