#pragma once
// Reads the authored content: worlds of levels, palettes, languages and instruments.
//
// A loader checks everything the records' readers rely on. A bad file, or a bad entry of it, is
// rejected with one error naming the file, the place in it and the reason; the error goes to
// the log and to the result's `errors`, and the result keeps what loaded. Where the position of
// an entry is its number in the game (worlds, languages), loading stops at the first bad entry so
// that the entries before it keep their numbers.
#include <string>
#include <string_view>
#include <vector>

#include "track/ColorSet.h"
#include "track/Instrument.h"
#include "track/Language.h"
#include "track/Level.h"

struct PaletteContent {
    // Colour sets in file order; set 0 is the level palette.
    std::vector<ColorSet> colorSets;
    std::vector<std::string> names;
    std::vector<std::string> errors;
};

struct WorldContent {
    std::vector<World> worlds;
    World bonusWorld;
    bool hasBonusWorld = false;
    std::vector<std::string> errors;
};

struct LanguageContent {
    // Languages in file-name order; the position is the language number.
    std::vector<Language> languages;
    std::vector<std::string> fontFamilies;
    std::vector<std::string> errors;
};

struct InstrumentContent {
    std::vector<Instrument> instruments;
    std::vector<std::string> names;
    std::vector<std::string> errors;
};

struct Content {
    PaletteContent palettes;
    WorldContent worlds;
    LanguageContent languages;
    InstrumentContent instruments;

    std::vector<std::string> Errors() const;
};

class ContentLoader {
  public:
    // Coordinates, tangents and sizes beyond this many units are refused: no board comes near,
    // and the waypoint laying and piece cells stay small.
    static constexpr double kBoardLimit = 1000.0;

    // `file` names the source in messages.
    static PaletteContent ParsePalettes(std::string_view text, const std::string& file);
    // `levelPaletteSize` is the number of colours of colour set 0, which bounds the piece kinds
    // of a level.
    static WorldContent ParseWorlds(std::string_view text, const std::string& file,
                                    int levelPaletteSize);
    // One language; on success appends it to `into`, else adds the error and returns false.
    static bool ParseLanguage(std::string_view text, const std::string& file,
                              LanguageContent& into);
    static InstrumentContent ParseInstruments(std::string_view text, const std::string& file);

    static PaletteContent LoadPalettes(const std::string& path);
    static WorldContent LoadWorlds(const std::string& path, int levelPaletteSize);
    // Every .json file of the folder, in file-name order.
    static LanguageContent LoadLanguages(const std::string& folder);
    static InstrumentContent LoadInstruments(const std::string& path);

    // palettes.json, worlds.json, languages/ and instruments.json of a content folder.
    static Content LoadContent(const std::string& folder);
};
