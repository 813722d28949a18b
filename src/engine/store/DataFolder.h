#pragma once
// The per-user folder that holds the game's stores. By default the platform's per-user data
// folder, named by the product (engine/core/Product.h): on Linux
// $XDG_DATA_HOME/<organisation>/<application>/, else ~/.local/share/<organisation>/<application>/.
// Headless runs and tests point it at a folder of their own.
#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

// The folder in force; empty when there is none (the reason is logged once). The stores then
// keep their values in memory only.
std::filesystem::path DataFolder();

// Uses folder from now on; an empty path goes back to the per-user folder. The stores forget
// what they hold, unsaved changes included, and read the new folder at their next use.
void SetDataFolder(std::filesystem::path folder);

// Changes with every SetDataFolder call, so stores can tell that they must read afresh.
uint64_t DataFolderGeneration();

// A folder of its own inside the per-user folder, made private to the player when missing, for a
// run whose stores must stay apart from the player's. Empty (logged) when there is no per-user
// folder or something other than a folder (a link, a file) stands at its name.
std::filesystem::path PerUserSubfolder(const std::string& name);

}  // namespace engine
