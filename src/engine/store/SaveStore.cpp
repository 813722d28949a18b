/*
 * Loads and saves typed values in one StoreFile that is created at first use. Loads look the key
 * up and check its JSON type, warning and giving the default on a mismatch; both Save overloads go
 * through Store, which changes the object and writes the whole file at once.
 */
#include "engine/store/SaveStore.h"

#include <limits>
#include <string>

#include "engine/log/Log.h"
#include "engine/store/StoreFile.h"

namespace engine::SaveStore {
namespace {

StoreFile& File() {
    static StoreFile file("save.json", "save store");
    return file;
}

const nlohmann::json* Find(std::string_view key) {
    nlohmann::json& values = File().Values();
    auto it = values.find(key);
    return it == values.end() ? nullptr : &*it;
}

void WrongType(std::string_view key, const char* wanted, const nlohmann::json& value) {
    Log::Warning("Save store key \"{0}\" holds a {1}, not a {2}; using the default.", key,
                 value.type_name(), wanted);
}

// The whole object is written, so a value left in memory by a failed save goes out with the next
// one that succeeds.
bool Store(std::string_view key, nlohmann::json value) {
    StoreFile& file = File();
    file.Values()[std::string(key)] = std::move(value);
    file.MarkDirty();
    return file.Write();
}

}  // namespace

bool Exists(std::string_view key) {
    return Find(key) != nullptr;
}

bool LoadBool(std::string_view key, bool defaultValue) {
    const nlohmann::json* value = Find(key);
    if (value == nullptr) return defaultValue;
    if (!value->is_boolean()) {
        WrongType(key, "boolean", *value);
        return defaultValue;
    }
    return value->get<bool>();
}

int LoadInt(std::string_view key, int defaultValue) {
    const nlohmann::json* value = Find(key);
    if (value == nullptr) return defaultValue;
    if (value->is_number_integer()) {
        // The range is tested in the number's own signedness before narrowing: 2147483647 fits,
        // while 2147483648 falls through to the warning and the default.
        bool fits =
            value->is_number_unsigned()
                ? value->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
                : value->get<int64_t>() >= std::numeric_limits<int>::min() &&
                      value->get<int64_t>() <= std::numeric_limits<int>::max();
        if (fits) return value->get<int>();
    }
    WrongType(key, "int", *value);
    return defaultValue;
}

// Stored as a JSON boolean, where the int overload stores a number; that is how the loads tell
// them apart.
bool Save(std::string_view key, bool value) {
    return Store(key, value);
}
bool Save(std::string_view key, int value) {
    return Store(key, value);
}

}  // namespace engine::SaveStore
