#pragma once
// The preference store: integers and strings under string keys, kept in "preferences.json" in
// the data folder. Changes live in memory until Save() or the end of the program, which saves
// whatever is unsaved. Main thread only.
#include <string>
#include <string_view>

namespace engine::Preferences {

// The stored value, or defaultValue when the key is missing or holds the other type.
int GetInt(std::string_view key, int defaultValue = 0);
std::string GetString(std::string_view key, std::string_view defaultValue = "");

// Replaces the key's value, whatever its type was.
void SetInt(std::string_view key, int value);
void SetString(std::string_view key, std::string_view value);

bool HasKey(std::string_view key);
void DeleteKey(std::string_view key);
void DeleteAll();

// Writes the store if anything changed since it was read or last saved. False when the write
// failed (logged; the values stay in memory and the next Save tries again).
bool Save();

}  // namespace engine::Preferences
