#pragma once
// What the credits panel says beyond the language records: who made the game, in each
// language's words, and the free software and fonts it is built on, with their licences.
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct CreditsContent {
    // The lines that credit the team, in one language.
    struct Words {
        std::string design;     // heading over the team line, e.g. "Design, code and levels"
        std::string team;       // the team's name in that language
        std::string builtWith;  // the line over the list of libraries
    };
    struct Library {
        std::string name;
        std::string licence;
    };
    // By the language's own name (`Language.language`).
    std::map<std::string, Words, std::less<>> words;
    std::vector<Library> libraries;
    std::vector<std::string> errors;

    // The words of that language, else those of the first language listed, else null.
    const Words* For(std::string_view languageName) const;
    // The library list as one text, a line a library.
    std::string LibraryLines() const;

    static CreditsContent Parse(std::string_view text, const std::string& file);
    static CreditsContent Load(const std::string& path);
};
