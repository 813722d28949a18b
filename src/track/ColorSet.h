#pragma once
#include <cstddef>
#include <vector>

#include "engine/render/Color.h"

// A palette read by index; what each index means belongs to its readers.
struct ColorSet {
    std::vector<engine::Color> colorList;
};

// Entry `index` of a palette, or null where there is no palette or no such entry: the palettes
// are content, and each reader says what a missing entry means (keep the colour, or white).
inline const engine::Color* PaletteEntry(const ColorSet* set, int index) {
    if (set == nullptr || index < 0 || index >= static_cast<int>(set->colorList.size())) {
        return nullptr;
    }
    return &set->colorList[static_cast<size_t>(index)];
}
