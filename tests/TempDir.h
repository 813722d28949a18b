#pragma once
// A fresh, empty folder of its own under the system's temporary folder, removed with everything
// in it when the object goes. Every test or benchmark that writes files makes one, so that two
// runs at once (a sanitizer build beside a plain one) never share, overwrite or delete each
// other's files. The name only says who made it; the unique part comes from mkdtemp.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

class TempDir {
  public:
    explicit TempDir(const std::string& label = "torvy") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (label + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempDir() { Remove(); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    TempDir(TempDir&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
    TempDir& operator=(TempDir&& other) noexcept {
        if (this != &other) {
            Remove();
            path_ = std::move(other.path_);
            other.path_.clear();
        }
        return *this;
    }

    // Empty when the folder could not be made; a test should assert on `Made()` first.
    const std::filesystem::path& Path() const { return path_; }
    bool Made() const { return !path_.empty(); }
    std::filesystem::path operator/(const std::filesystem::path& child) const {
        return path_ / child;
    }

  private:
    void Remove() {
        if (path_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        path_.clear();
    }

    std::filesystem::path path_;
};
