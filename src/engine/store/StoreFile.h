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
    // file reads as empty; a damaged or unreadable one is logged and reads as empty, except that
    // a key holding a nested value is skipped alone. A damaged file is kept beside the store,
    // under a name of its own, when the store is next written.
    nlohmann::json& Values();

    void MarkDirty() { dirty_ = true; }
    bool Dirty() const { return dirty_; }

    // Writes the values; on failure logs an error, keeps the old file and the values in memory
    // (still dirty) and returns false.
    bool Write();

    std::filesystem::path Path() const;

  private:
    void Read();
    static bool IsRegularFile(const std::filesystem::path& path);
    // Keeps the damaged file under a name of its own beside it, before a write replaces it.
    void KeepDamagedCopy(const std::filesystem::path& path);

    std::string fileName_;
    std::string kind_;
    nlohmann::json values_ = nlohmann::json::object();
    bool dirty_ = false;
    bool loaded_ = false;
    // The file last read was damaged: a copy of it is kept before it is next written.
    bool damaged_ = false;
    uint64_t generation_ = 0;
};

// Makes every store write fail after the temp file is written and before it replaces the store
// file, as a crash at that moment would.
void SetStoreWriteFailsBeforeRenameForTesting(bool fail);

}  // namespace engine
