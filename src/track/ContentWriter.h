#pragma once
// Writes an edited level back into a worlds file, in the format the loader reads.
//
// Only the level at its world and level index is replaced; the rest of the file keeps its text
// as parsed (key order, number forms), and within the level every value that did not change
// keeps its form, and a field the file left out stays out while it holds the record's default.
// So loading and saving without edits gives back an equal file. The new text must pass the
// loader's own parse and checks before it replaces the file, through a temporary file of a name
// of its own and a rename, so that a refused or interrupted save leaves the old file whole. One
// save at a time holds the content folder; a worlds.json that is a link is refused, never
// silently replaced by a plain file.
#include <string>

#include "track/Level.h"

class ContentWriter {
  public:
    static constexpr int kBonusWorldIndex = 99;

    // The worlds file's text with `level` in place of level `levelIndex` of world `worldIndex`
    // (the bonus world's level for world 99). False with `error` when the text is no worlds file
    // or has no such level.
    static bool ReplaceLevel(const std::string& worldsText, int worldIndex, int levelIndex,
                             const Level& level, std::string& out, std::string& error);

    // Replaces the level in `contentFolder`/worlds.json, checked with the folder's palettes.
    // False, logged, with the file untouched, when it cannot; `refusal`, when given, then says
    // why.
    static bool SaveLevel(const std::string& contentFolder, int worldIndex, int levelIndex,
                          const Level& level, std::string* refusal = nullptr);
};
