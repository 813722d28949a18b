#pragma once
// Every key of the save store and the preference store, named once; every reader and writer
// takes the key from here.
#include "engine/store/SaveStore.h"

namespace SaveKeys {

// --- Save store
// Written once, by the first start.
inline constexpr const char* kFirstTimeStartUpComplete = "FirstTimeStartUpComplete";
inline constexpr const char* kHighestLevelPassed = "HighestLevelPassed";
// The position to resume at, world * 100 + level.
inline constexpr const char* kCurrentLevel = "CurrentLevel";
inline constexpr const char* kReviewAsked = "ReviewAsked";
inline constexpr const char* kDarkMode = "DarkMode";
inline constexpr const char* kSound = "Sound";
inline constexpr const char* kMusic = "Music";
inline constexpr const char* kScreenRes = "ScreenRes";
inline constexpr const char* kFullScreen = "FullScreen";
// The window size the player chose, written with "FullScreen" when the settings are applied;
// their presence marks that the player has chosen (frontend/DisplaySettings.h).
inline constexpr const char* kScreenWidth = "ScreenWidth";
inline constexpr const char* kScreenHeight = "ScreenHeight";
inline constexpr const char* kLanguage = "Language";

// --- Preference store
// The level the game scene opens on.
inline constexpr const char* kCurrentWorldPref = "Current World";
inline constexpr const char* kCurrentLevelPref = "Current Level";
// The review prompter's count of levels completed and its last prompt (UTC ticks, as text).
inline constexpr const char* kLevelsCompleted = "levels_completed";
inline constexpr const char* kLastReviewPrompt = "review_last_prompt_utc_ticks";

// The save keys that the game scene reads without a default of its own. A first start writes
// them; a store that lost them (or never had a first start) reads them as a first start would
// have left them.
inline constexpr int kNothingPassed = -1;

// The most "HighestLevelPassed" the game ever writes: the bonus world's win, world 99 level 0 as
// world * 6 + level (unlock-all writes 99, a level of the worlds less).
inline constexpr int kMostLevelPassed = 99 * 6;

// The stored value, brought within what the game can write: a store edited or damaged to hold
// 2147483647 would overflow the grid's arithmetic, and one below -1 means nothing passed.
inline int HighestLevelPassed() {
    int stored = engine::SaveStore::LoadInt(kHighestLevelPassed, kNothingPassed);
    return stored < kNothingPassed ? kNothingPassed
                                   : (stored > kMostLevelPassed ? kMostLevelPassed : stored);
}
inline int CurrentLevel() {
    return engine::SaveStore::LoadInt(kCurrentLevel, 0);
}
inline bool ReviewAsked() {
    return engine::SaveStore::LoadBool(kReviewAsked, false);
}

}  // namespace SaveKeys
