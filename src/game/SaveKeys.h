#pragma once
// The save keys that the game scene reads without a default of its own. A first start writes
// them; a store that lost them (or never had a first start) reads them as a first start would
// have left them.
#include "engine/store/SaveStore.h"

namespace SaveKeys {

inline constexpr int kNothingPassed = -1;

inline int HighestLevelPassed() {
    return engine::SaveStore::LoadInt("HighestLevelPassed", kNothingPassed);
}
inline int CurrentLevel() {
    return engine::SaveStore::LoadInt("CurrentLevel", 0);
}
inline bool ReviewAsked() {
    return engine::SaveStore::LoadBool("ReviewAsked", false);
}

}  // namespace SaveKeys
