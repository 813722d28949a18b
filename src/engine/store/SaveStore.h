#pragma once
// The typed save store: booleans and integers under string keys, kept in "save.json" in the
// data folder. Every Save call writes the file at once (the game saves rarely: a win, a setting),
// so nothing saved is lost when the program ends unexpectedly. Main thread only.
#include <string_view>
#include <type_traits>

namespace engine::SaveStore {

bool Exists(std::string_view key);

bool LoadBool(std::string_view key, bool defaultValue);
int LoadInt(std::string_view key, int defaultValue);

// The stored value, or defaultValue when the key is missing; a key holding another type logs a
// warning and also gives defaultValue.
template <typename T>
T Load(std::string_view key, T defaultValue = T{}) {
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int>,
                  "the save store holds bool and int values");
    if constexpr (std::is_same_v<T, bool>) {
        return LoadBool(key, defaultValue);
    } else {
        return LoadInt(key, defaultValue);
    }
}

// Stores the value and writes the file. False when the write failed (logged; the value is kept
// in memory and goes to disk with the next successful save).
bool Save(std::string_view key, bool value);
bool Save(std::string_view key, int value);
// Other types (a text, a long, a char) would convert silently to bool or int: refuse them.
template <typename T>
bool Save(std::string_view key, T value) = delete;

}  // namespace engine::SaveStore
