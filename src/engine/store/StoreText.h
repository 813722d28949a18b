#pragma once
// Reading a store file without trusting it: the file may be anything a crash, another program
// or a player left at its path (a folder, a pipe, a link to a device, a huge or deeply nested
// document). Everything here is bounded in time, memory and stack.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/store/SafeFile.h"

namespace engine {

// No store the game writes comes near these; anything larger is not one of ours.
inline constexpr size_t kMaxStoreFileBytes = 64 * 1024;
inline constexpr size_t kMaxStoreKeys = 1024;

// Reads the whole file into `text`. Missing when there is no file; Refused, with the reason in
// `why`, when the path is not a regular file (never waiting on a pipe), cannot be read or holds
// more than kMaxStoreFileBytes.
ReadResult ReadStoreText(const std::filesystem::path& path, std::string& text, std::string& why);

// Parses a store's text: one JSON object whose values are plain (true, false, a number, a text
// or null). A key holding a nested value (a list or an object) is skipped and named in
// Skipped(), the rest kept, so one bad value never costs the whole store; anything that is no
// JSON object fails as a whole. Parsing is not recursive, so the depth of a nested value costs
// no stack, and the values read can always be written back flat.
class FlatObjectReader {
  public:
    bool Parse(const std::string& text);
    const std::string& Why() const { return why_; }
    nlohmann::json Take() { return std::move(values_); }
    // The keys whose values were nested, in file order.
    const std::vector<std::string>& Skipped() const { return skipped_; }

    // The parser's events (nlohmann's SAX interface).
    bool null();
    bool boolean(bool value);
    bool number_integer(nlohmann::json::number_integer_t value);
    bool number_unsigned(nlohmann::json::number_unsigned_t value);
    bool number_float(nlohmann::json::number_float_t value, const std::string& text);
    bool string(std::string& value);
    bool binary(nlohmann::json::binary_t& value);
    bool start_object(std::size_t elements);
    bool key(std::string& key);
    bool end_object();
    bool start_array(std::size_t elements);
    bool end_array();
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& error);

  private:
    bool Value(nlohmann::json value);
    bool Fail(std::string why);
    bool OpenNested();
    bool CloseNested();

    nlohmann::json values_ = nlohmann::json::object();
    std::string key_;
    bool open_ = false;    // inside the top-level object
    bool closed_ = false;  // the top-level object has ended
    // Lists and objects open inside the value being skipped.
    size_t nestedDepth_ = 0;
    std::vector<std::string> skipped_;
    std::string why_;
};

// The name pattern of a store's temporary files: `fileName` + ".tmp-" + six letters or digits
// (what mkstemp fills in).
std::string StoreTempPattern(const std::string& fileName);
bool IsStoreTempName(const std::string& name, const std::string& fileName);

// Removes what interrupted saves of the store `fileName` left in `folder`: regular files named
// by StoreTempPattern, nothing else. Logs how many went.
void RemoveStaleTempFiles(const std::filesystem::path& folder, const std::string& fileName);

}  // namespace engine
