/*
 * Stores the interface texts of one language and a table that pairs each text's name with a
 * pointer to its member, so code can walk the texts in a loop. A compile-time check compares the
 * table with the struct wherever this header is included. A new text needs a struct member, a
 * table row and a larger array count together.
 */
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// The interface texts of one language.
struct Language {
    std::string language;
    std::string resume;
    std::string levels;
    std::string options;
    std::string credits;
    std::string quit;
    std::string sound;
    std::string darkMode;
    std::string unlock;
    std::string clear;
    std::string unlock_question;
    std::string clear_question;
    std::string quit_question;
    std::string yes;
    std::string no;
    std::string fullscreen;
    std::string windowed;
    std::string applyChanges;
    std::string enjoying;
    std::string rate_us;
    std::string rate;
    std::string later;
    std::string thanksForPlaying;
    std::string soundDesign;
    std::string testers;
    std::string thanksMomDad;
    std::string specialThanks;
};

// The pointer is bound to no object: text.*field.member reaches the string in whichever Language
// is at hand.
struct LanguageField {
    std::string_view name;
    std::string Language::*member;
};

// Every string of a language, in record order, by field name.
inline constexpr std::array<LanguageField, 27> kLanguageFields{{
    {"language", &Language::language},
    {"resume", &Language::resume},
    {"levels", &Language::levels},
    {"options", &Language::options},
    {"credits", &Language::credits},
    {"quit", &Language::quit},
    {"sound", &Language::sound},
    {"darkMode", &Language::darkMode},
    {"unlock", &Language::unlock},
    {"clear", &Language::clear},
    {"unlock_question", &Language::unlock_question},
    {"clear_question", &Language::clear_question},
    {"quit_question", &Language::quit_question},
    {"yes", &Language::yes},
    {"no", &Language::no},
    {"fullscreen", &Language::fullscreen},
    {"windowed", &Language::windowed},
    {"applyChanges", &Language::applyChanges},
    {"enjoying", &Language::enjoying},
    {"rate_us", &Language::rate_us},
    {"rate", &Language::rate},
    {"later", &Language::later},
    {"thanksForPlaying", &Language::thanksForPlaying},
    {"soundDesign", &Language::soundDesign},
    {"testers", &Language::testers},
    {"thanksMomDad", &Language::thanksMomDad},
    {"specialThanks", &Language::specialThanks},
}};

// The table is the record: as many entries as the record has strings, and no field twice, so a
// string added to one and not the other fails here rather than going unread.
constexpr bool LanguageFieldsListEveryFieldOnce() {
    // Compares each pair once, as j starts past i; a repeated member or a repeated name fails.
    for (size_t i = 0; i < kLanguageFields.size(); ++i) {
        for (size_t j = i + 1; j < kLanguageFields.size(); ++j) {
            if (kLanguageFields[i].member == kLanguageFields[j].member) return false;
            if (kLanguageFields[i].name == kLanguageFields[j].name) return false;
        }
    }
    // Catches a count that differs: with 28 strings in the struct and 27 rows, 28 *
    // sizeof(std::string) is not 27 * sizeof(std::string). It also relies on Language holding
    // nothing but strings, so adding a member of another type fails the build.
    return sizeof(Language) == kLanguageFields.size() * sizeof(std::string);
}
static_assert(LanguageFieldsListEveryFieldOnce(),
              "kLanguageFields must list every string of Language once");
