#pragma once
// One store's JSON file in the data folder and its values in memory: read on first use, written
// whole and atomically (temp file in the same folder, fsync, rename), so a crash or a failed
// write leaves the previous file intact. Keys live only inside the file: they never shape a path.
#include <cstdint>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class StoreFile {
  public:
    // kind names the store in log lines ("preference store").
    StoreFile(std::string fileName, std::string kind);

    // The values, a JSON object; (re)read from the data folder when it has changed. A missing
    // file reads as empty; a damaged or unreadable one is logged and reads as empty.
    nlohmann::json& Values();

    void MarkDirty() { dirty_ = true; }
    bool Dirty() const { return dirty_; }

    // Writes the values; on failure logs an error, keeps the old file and the values in memory
    // (still dirty) and returns false.
    bool Write();

    std::filesystem::path Path() const;

  private:
    void Read();

    std::string fileName_;
    std::string kind_;
    nlohmann::json values_ = nlohmann::json::object();
    bool dirty_ = false;
    bool loaded_ = false;
    uint64_t generation_ = 0;
};

// Makes every store write fail after the temp file is written and before it replaces the store
// file, as a crash at that moment would.
void SetStoreWriteFailsBeforeRenameForTesting(bool fail);

}  // namespace engine
