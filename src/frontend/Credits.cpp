/*
 * Turns a JSON text into credit words and library entries, and reports a malformed or incomplete
 * text as a logged message instead of an exception. Load reads the file and hands its text to
 * Parse, whose helpers throw a local error type that Parse itself catches. A result therefore
 * holds either the whole content or an error, and callers draw on it through For and LibraryLines.
 */
#include "frontend/Credits.h"

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/store/SafeFile.h"

namespace {

struct CreditsError {
    std::string message;
};

const nlohmann::json& Field(const nlohmann::json& parent, const char* name,
                            const std::string& where) {
    // On a value that is not an object find also gives end(), so an entry that is a bare number is
    // reported as a missing field.
    auto it = parent.find(name);
    if (it == parent.end()) throw CreditsError{where + ": missing \"" + name + "\""};
    return *it;
}

std::string Str(const nlohmann::json& parent, const char* name, const std::string& where) {
    const nlohmann::json& v = Field(parent, name, where);
    if (!v.is_string()) throw CreditsError{where + ": \"" + name + "\" is not a string"};
    return v.get<std::string>();
}

}  // namespace

const CreditsContent::Words* CreditsContent::For(std::string_view languageName) const {
    if (auto it = words.find(languageName); it != words.end()) return &it->second;
    if (auto it = words.find(std::string_view("English")); it != words.end()) return &it->second;
    // The map is sorted by key, so this last resort is the first name in byte order, whatever the
    // order in the file.
    return words.empty() ? nullptr : &words.begin()->second;
}

std::string CreditsContent::LibraryLines() const {
    std::string out;
    for (const Library& l : libraries) {
        if (!out.empty()) out += '\n';
        out += l.name + " \xE2\x80\x94 " + l.licence;
    }
    return out;
}

CreditsContent CreditsContent::Parse(std::string_view text, const std::string& file) {
    CreditsContent out;
    try {
        nlohmann::json doc = nlohmann::json::parse(text);
        if (!doc.is_object()) throw CreditsError{file + ": not a JSON object"};
        const nlohmann::json& team = Field(doc, "team", file);
        if (!team.is_object()) throw CreditsError{file + ": \"team\" is not an object"};
        for (const auto& [language, entry] : team.items()) {
            std::string where = file + ": team." + language;
            out.words[language] = {Str(entry, "design", where), Str(entry, "team", where),
                                   Str(entry, "builtWith", where)};
        }
        const nlohmann::json& libs = Field(doc, "libraries", file);
        if (!libs.is_array()) throw CreditsError{file + ": \"libraries\" is not a list"};
        for (size_t i = 0; i < libs.size(); ++i) {
            // The index counts from 0: a third library without a licence is reported under
            // "libraries[2]".
            std::string where = file + ": libraries[" + std::to_string(i) + "]";
            out.libraries.push_back({Str(libs[i], "name", where), Str(libs[i], "licence", where)});
        }
    } catch (const CreditsError& e) {
        // Drops whatever was filled in before the throw, so that no half-read credits are shown.
        out = {};
        out.errors.push_back(e.message);
    } catch (const nlohmann::json::exception& e) {
        out = {};
        out.errors.push_back(file + ": " + e.what());
    }
    for (const std::string& e : out.errors) engine::Log::Error("{0}", e);
    return out;
}

CreditsContent CreditsContent::Load(const std::string& path) {
    std::string text;
    std::string why;
    if (engine::ReadRegularFile(path, engine::kMaxContentFileBytes, text, why) !=
        engine::ReadResult::Read) {
        CreditsContent out;
        out.errors.push_back(path + ": cannot be read" + (why.empty() ? "" : " (" + why + ")"));
        engine::Log::Error("{0}", out.errors.back());
        return out;
    }
    return Parse(text, path);
}
