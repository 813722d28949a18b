/*
 * Reads and changes preferences in one StoreFile that is created at first use. Getters look keys
 * up in its JSON object and fall back to the default; setters and deletions change the object and
 * call Changed, which marks it dirty. Save writes only a dirty store, and the first change
 * registers an exit handler that calls it.
 */
#include "engine/store/Preferences.h"

#include <cstdlib>
#include <limits>

#include "engine/log/Log.h"
#include "engine/store/StoreFile.h"

namespace engine::Preferences {
namespace {

StoreFile& File() {
    static StoreFile file("preferences.json", "preference store");
    return file;
}

void SaveAtExit() {
    Save();
}

void Changed() {
    // Comes after the callers' Values() call, which may read a new folder's file and clear the
    // mark. It also creates the store before the handler is registered, so the store outlives that
    // handler.
    File().MarkDirty();
    static bool saveAtExitRegistered = false;
    if (saveAtExitRegistered) return;
    saveAtExitRegistered = true;
    // Exit handlers run before the destructors of statics that existed when they were
    // registered: make sure the log (which a failed save writes to) is among them.
    { LogCapture bringLogUp; }
    std::atexit(SaveAtExit);
}

const nlohmann::json* Find(std::string_view key) {
    nlohmann::json& values = File().Values();
    auto it = values.find(key);
    return it == values.end() ? nullptr : &*it;
}

}  // namespace

int GetInt(std::string_view key, int defaultValue) {
    const nlohmann::json* value = Find(key);
    if (value == nullptr || !value->is_number_integer()) return defaultValue;
    // Parsed non-negative numbers are held unsigned, those from SetInt signed, so each form has
    // its own range check. A stored 3000000000 exceeds 2147483647 and gives the default rather
    // than a wrapped number.
    if (value->is_number_unsigned()) {
        auto u = value->get<uint64_t>();
        return u <= static_cast<uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(u)
                                                                           : defaultValue;
    }
    auto i = value->get<int64_t>();
    return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()
               ? static_cast<int>(i)
               : defaultValue;
}

std::string GetString(std::string_view key, std::string_view defaultValue) {
    const nlohmann::json* value = Find(key);
    if (value == nullptr || !value->is_string()) return std::string(defaultValue);
    return value->get<std::string>();
}

void SetInt(std::string_view key, int value) {
    File().Values()[std::string(key)] = value;
    Changed();
}

void SetString(std::string_view key, std::string_view value) {
    File().Values()[std::string(key)] = std::string(value);
    Changed();
}

bool HasKey(std::string_view key) {
    return Find(key) != nullptr;
}

void DeleteKey(std::string_view key) {
    nlohmann::json& values = File().Values();
    auto it = values.find(key);
    // Deleting a missing key leaves the store clean, so no write follows.
    if (it == values.end()) return;
    values.erase(it);
    Changed();
}

void DeleteAll() {
    File().Values() = nlohmann::json::object();
    Changed();
}

bool Save() {
    StoreFile& file = File();
    file.Values();  // a changed data folder drops what belonged to the old one
    if (!file.Dirty()) return true;
    return file.Write();
}

}  // namespace engine::Preferences
