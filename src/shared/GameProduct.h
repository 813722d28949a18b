#pragma once
// What the game is called. Each of its programs (the game, the tools, the tests) names it to the
// engine first thing in main: the window's title, the usage text, the lock file and the per-user
// data folder ($XDG_DATA_HOME/torvy/Torvy/) follow from it.
#include "engine/core/Product.h"

inline engine::Product GameProduct() {
    return {.title = "Torvy", .command = "torvy", .organisation = "torvy", .application = "Torvy"};
}
