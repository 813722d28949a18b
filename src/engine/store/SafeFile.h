#pragma once
// Files are outside input: whatever sits at a path may be a folder, a pipe, a link to a device or
// to someone else's file, or far larger than anything the game wrote. Reading here never waits
// on a pipe and never takes more than a stated size; writing never goes through a name that was
// already there, so a link or pipe planted at the file's name or at its temporary name is
// replaced, never followed.
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// No content file the game ships comes near this (the worlds file is under 200 KB); a larger
// one is not content but a mistake or a trap, refused before it fills the memory.
inline constexpr size_t kMaxContentFileBytes = 8 * 1024 * 1024;

enum class ReadResult { Read, Missing, Refused };

// Reads the whole file into `text`. Missing when there is no file; Refused, with the reason in
// `why`, when the path is not a regular file (a link is followed to what it names, which must be
// one), cannot be read, or holds more than `maxBytes`.
ReadResult ReadRegularFile(const std::filesystem::path& path, size_t maxBytes, std::string& text,
                           std::string& why);

// The name pattern of the temporary files ReplaceFile makes for `fileName`: `fileName` +
// ".tmp-" + six letters or digits (what mkstemp fills in).
std::string TempFilePattern(const std::string& fileName);
bool IsTempFileName(const std::string& name, const std::string& fileName);

// Removes what interrupted writes of `fileName` left in `folder`: regular files named by
// TempFilePattern, nothing else. Logs how many went.
void RemoveStaleTempFiles(const std::filesystem::path& folder, const std::string& fileName);

struct ReplaceOptions {
    // The permissions the new file gets.
    mode_t mode = 0600;
    // For tests: fail after the temporary file is written and before it replaces the file, as
    // a crash at that moment would.
    bool stopBeforeRename = false;
};

// Writes `text` as the file `path`: into a temporary file of a name of its own, made fresh in
// the same folder, flushed to the disk, then renamed over `path`. Whatever stood at `path` (a
// file, a link, a pipe) is replaced as a name, its target never touched; a failed or interrupted
// write leaves it as it was. False, with the reason in `why`, when it cannot.
bool ReplaceFile(const std::filesystem::path& path, std::string_view text, std::string& why,
                 const ReplaceOptions& options = {});

}  // namespace engine
