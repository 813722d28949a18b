#pragma once
// Points the stores at an empty folder of their own for as long as the object lives, then back
// at the folder that was in force: the test sees a first start, and leaves no file and no store
// setting behind for the tests after it.
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "TempDir.h"
#include "engine/store/DataFolder.h"

class FreshStores {
  public:
    explicit FreshStores(const std::string& label = "stores")
        : previous_(engine::DataFolder()), folder_("torvy-" + label) {
        engine::SetDataFolder(folder_.Path());
    }
    ~FreshStores() { engine::SetDataFolder(previous_); }
    FreshStores(const FreshStores&) = delete;
    FreshStores& operator=(const FreshStores&) = delete;

    const std::filesystem::path& Folder() const { return folder_.Path(); }
    // The save store as it stands on disk (an empty object when there is no file).
    nlohmann::json SaveFile() const {
        std::ifstream in(folder_ / "save.json");
        if (!in) return nlohmann::json::object();
        return nlohmann::json::parse(in, nullptr, false);
    }

  private:
    std::filesystem::path previous_;
    TempDir folder_;
};
