#pragma once
// Reading the driver's arguments without trusting them: a level file may be a folder or a
// device, a level may be nested deeper than any level is, a number may not fit an int. Each
// gives a clear error text instead of a crash, a hang or a silently wrong value.
#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace torvy::drive {

// No level file comes near this.
inline constexpr size_t kMaxLevelFileBytes = 4 * 1024 * 1024;
// A level nests six deep (level, list, track, knots, knot, vector); this leaves room.
inline constexpr int kMaxLevelDepth = 32;

// The text of a level file; nullopt with `error` set when it is no regular file, cannot be
// read or is larger than kMaxLevelFileBytes.
std::optional<std::string> ReadLevelFile(const std::string& path, std::string& error);

// Whether `value` nests no deeper than maxDepth (a plain value has depth 0). Walks without
// recursion, so any depth is safe to ask about.
bool NestsAtMost(const nlohmann::json& value, int maxDepth);

// The integer `value` when it is a whole number within [min, max]; nullopt otherwise (numbers
// too large for an int included, never wrapped).
std::optional<long long> WholeInRange(const nlohmann::json& value, long long min, long long max);

}  // namespace torvy::drive
