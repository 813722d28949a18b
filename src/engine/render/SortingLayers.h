#pragma once
// Named sorting layers in drawing order. "Default" always exists; a renderer naming a layer that
// was never defined draws on "Default" (logged once per name).
#include <string>
#include <string_view>
#include <vector>

namespace engine {

namespace SortingLayers {

inline constexpr const char* kDefault = "Default";

// Replaces the list, first drawn first. "Default" is put first when the list leaves it out.
void Define(const std::vector<std::string>& namesInDrawOrder);
const std::vector<std::string>& Names();
// The layer's place in the drawing order (Default's when unknown).
int ValueOf(std::string_view name);
bool Exists(std::string_view name);

}  // namespace SortingLayers

}  // namespace engine
