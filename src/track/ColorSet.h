#pragma once
#include <vector>

#include "engine/render/Color.h"

// A palette read by index; what each index means belongs to its readers.
struct ColorSet {
    std::vector<engine::Color> colorList;
};
