// The locator copy's field list against the classes' own declarations: a field added to the
// mover or the piece fails here until it is copied or named as deliberately left.
#include "pieces/PieceFactoryWithPivot.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace piece_factory_with_pivot_test {
namespace {

// Reduces source text to its structure, so that the braces and semicolons left in it can be
// counted. Comments and strings go first, in one pass over the characters, and the directive lines
// go second, since a '#' can only be judged once the comments around it are gone.
std::string WithoutCommentsAndDirectives(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n') ++i;
            // The inner loop stops on the newline and the outer ++i then steps over it, so it is
            // put back here. Otherwise a directive on the next line would join this one and its
            // '#' would no longer come first.
            out += '\n';
        } else if (text.compare(i, 2, "/*") == 0) {
            size_t end = text.find("*/", i + 2);
            // The index is left on the closing '/', which the loop's ++i passes. A comment that
            // never closes swallows the rest of the text.
            i = end == std::string::npos ? text.size() : end + 1;
            out += ' ';
        } else if (text[i] == '"') {
            // String literals keep their quotes only: a brace or a semicolon inside one is text.
            out += "\"\"";
            // A backslash skips the character after it, so an escaped quote does not end the
            // literal.
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else {
            out += text[i];
        }
    }
    // Preprocessor lines hold no members.
    std::istringstream lines(out);
    std::string line, kept;
    while (std::getline(lines, line)) {
        size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] == '#') continue;
        kept += line + '\n';
    }
    return kept;
}

// Splits on the separator where no bracket of any kind is open.
std::vector<std::string> SplitTopLevel(const std::string& text, char separator) {
    // Starting with one empty part means the result is never empty, even for empty text.
    // DataMembers relies on this when it reads declarators[0].
    std::vector<std::string> parts(1);
    int depth = 0;
    for (char c : text) {
        // Angle brackets count too, so the commas in "std::map<std::tuple<float, int>, int> table"
        // do not split it.
        if (c == '(' || c == '[' || c == '{' || c == '<') ++depth;
        if (c == ')' || c == ']' || c == '}' || c == '>') --depth;
        if (c == separator && depth == 0)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// Matches a whole word after leading blanks: "struct Inner" starts with "struct", but "structure
// x" does not, because a letter, digit or underscore follows the match.
bool StartsWithWord(const std::string& text, const std::string& word) {
    size_t first = text.find_first_not_of(" \t\n");
    if (first == std::string::npos || text.compare(first, word.size(), word) != 0) return false;
    size_t after = first + word.size();
    return after == text.size() ||
           !(std::isalnum(static_cast<unsigned char>(text[after])) || text[after] == '_');
}

// The part of a declarator before its initialiser ('=' or a brace) at the top level.
std::string BeforeInitialiser(const std::string& declarator) {
    int depth = 0;
    for (size_t i = 0; i < declarator.size(); ++i) {
        char c = declarator[i];
        // A brace at depth 0 ends the search at once, so braces need no counting below. "b{1}"
        // gives "b", while the '=' of a default argument sits inside parentheses and does not cut.
        if (depth == 0 && (c == '=' || c == '{')) return declarator.substr(0, i);
        if (c == '(' || c == '[' || c == '<') ++depth;
        if (c == ')' || c == ']' || c == '>') --depth;
    }
    return declarator;
}

// Works backwards from the end: it passes blanks and punctuation, then collects the identifier
// before them. " int a " gives "a", and text without any identifier character gives an empty
// string.
std::string LastIdentifier(const std::string& text) {
    size_t end = text.size();
    while (end > 0 &&
           !(std::isalnum(static_cast<unsigned char>(text[end - 1])) || text[end - 1] == '_'))
        --end;
    size_t begin = end;
    while (begin > 0 &&
           (std::isalnum(static_cast<unsigned char>(text[begin - 1])) || text[begin - 1] == '_'))
        --begin;
    return text.substr(begin, end - begin);
}

// The non-static data members declared in the body of `class name` (or struct), in any access
// section. Member functions, nested types, aliases, friends and static members are left out.
std::vector<std::string> DataMembers(const std::string& source, const std::string& name) {
    const std::string text = WithoutCommentsAndDirectives(source);
    size_t at = std::string::npos;
    // Looks for a class first and turns to struct only when no class of that name has a body.
    for (const char* key : {"class ", "struct "}) {
        std::string head = key + name;
        for (size_t pos = text.find(head); pos != std::string::npos;
             pos = text.find(head, pos + 1)) {
            size_t after = pos + head.size();
            size_t next = text.find_first_not_of(" \t\n", after);
            // The next non-blank character must open the body or a base list. This passes over a
            // forward declaration such as "class Piece;" and a longer name such as SampleTwo when
            // Sample is wanted.
            if (next == std::string::npos || (text[next] != '{' && text[next] != ':')) continue;
            if (after < text.size() &&
                (std::isalnum(static_cast<unsigned char>(text[after])) || text[after] == '_'))
                continue;
            // Searching for the brace from here steps over a base list, even one spread over
            // several lines.
            at = text.find('{', after);
            break;
        }
        if (at != std::string::npos) break;
    }
    if (at == std::string::npos) return {};

    // Cut the body into member declarations: each ends at a top-level ';', or at the closing
    // brace of an inline function body.
    std::vector<std::string> statements;
    std::string current;
    int depth = 0;
    for (size_t i = at + 1; i < text.size(); ++i) {
        char c = text[i];
        // The scan began just past the class's own opening brace, so a closing brace at depth 0 is
        // the end of the class.
        if (depth == 0 && c == '}') break;
        if (c == '{') ++depth;
        if (c == '}') {
            --depth;
            current += c;
            if (depth == 0) {
                const std::string head = current.substr(0, current.find('{'));
                // An inline function has no ';' after its body, so it has to be cut off here or it
                // would run into the next declaration. Parentheses with no '=' before the first
                // brace mark it. "int a = 0, b{1}, c" has none, so it carries on to its semicolon.
                if (head.find('(') != std::string::npos && head.find('=') == std::string::npos) {
                    statements.push_back(current);
                    current.clear();
                }
            }
            continue;
        }
        if (depth == 0 && c == ';') {
            statements.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }

    std::vector<std::string> members;
    // Taken by value because the access labels are erased from it.
    for (std::string statement : statements) {
        // Access labels lead the declaration that follows them.
        for (const char* label : {"public:", "protected:", "private:"}) {
            size_t pos;
            while ((pos = statement.find(label)) != std::string::npos)
                statement.erase(pos, std::string(label).size());
        }
        // A stray ';' after a function body leaves a blank statement, which declares nothing.
        if (statement.find_first_not_of(" \t\n") == std::string::npos) continue;
        bool skip = false;
        // Whole-word matching matters here: "const char* text" is kept although "constexpr" is on
        // the list.
        for (const char* word : {"using", "friend", "static", "struct", "class", "enum", "typedef",
                                 "template", "constexpr", "virtual"})
            skip = skip || StartsWithWord(statement, word);
        if (skip) continue;
        std::vector<std::string> declarators = SplitTopLevel(statement, ',');
        // Cutting at the initialiser first tells functions from fields. "Sample() = default" still
        // shows its '(' and is dropped, while "shared = std::make_shared<...>()" has its
        // parentheses after the '=' and is kept.
        if (BeforeInitialiser(declarators[0]).find('(') != std::string::npos) continue;
        for (const std::string& declarator : declarators) {
            // Only the first declarator carries the type, yet the last identifier is the name in
            // each: "int a = 0, b{1}, c" gives a, b and c.
            std::string member = LastIdentifier(BeforeInitialiser(declarator));
            if (!member.empty()) members.push_back(member);
        }
    }
    return members;
}

// A file that cannot be opened gives empty text and therefore an empty member list, which the
// caller's assertion reports.
std::string ReadSource(const std::string& relative) {
    std::ifstream file(std::string(TORVY_SOURCE_DIR) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(DataMembers, ReadsEveryDeclarationShapeAndNothingElse) {
    const std::string source = R"(
class Other { int notMine; };
class Sample : public Base,
               public Other {
  public:
    struct Inner { int innerField = 0; };
    using Alias = std::vector<int>;
    int a = 0, b{1}, c;  // trailing, with a ; and a { in it
    std::map<std::tuple<float, int>, int> table;
    /* int commentedOut;
       int alsoCommentedOut; */
    std::shared_ptr<std::vector<int>> shared = std::make_shared<std::vector<int>>();
    void Method(int x, float y = 1.0f);
    bool Inline() const { return a > 0; }
    Sample() = default;
    static int shared_count;
    friend class Helper;
    const char* text = "; }";
#define NOT_A_MEMBER 1
  private:
    glm::vec3 rest{0.0f, 1.0f, 2.0f};
    Ref<Piece> x, y;
    float rangeLow = 0.5f, rangeHigh = 1.5f;
};
class SampleTwo { int notThisOne; };
)";
    // The order is that of declaration, as the vectors are compared element by element.
    EXPECT_EQ(DataMembers(source, "Sample"),
              (std::vector<std::string>{"a", "b", "c", "table", "shared", "text", "rest", "x", "y",
                                        "rangeLow", "rangeHigh"}));
}

// Compares the names in both directions: each declared field must be listed as copied or left, and
// each listed name must still be declared. T matters only to the element type of the copied list,
// as nothing but the field's name is read from it.
template <class T>
void ExpectEveryFieldAccountedFor(const std::string& header, const std::string& className,
                                  const std::vector<PieceFactoryWithPivot::CopiedField<T>>& copied,
                                  const std::vector<std::string_view>& left) {
    std::vector<std::string> declared = DataMembers(ReadSource(header), className);
    // With no declared fields the loop over them would pass without checking anything, so an
    // unreadable header or a missing class stops here.
    ASSERT_FALSE(declared.empty()) << "no members read from " << header;
    std::set<std::string> listed;
    for (const auto& field : copied)
        EXPECT_TRUE(listed.insert(field.name).second) << field.name << " is listed twice";
    // Both lists go into the same set, so a name that stands in both fails its second insertion.
    for (std::string_view field : left)
        EXPECT_TRUE(listed.insert(std::string(field)).second)
            << field << " is both copied and left, or left twice";
    for (const std::string& field : declared)
        EXPECT_TRUE(listed.count(field))
            << className << "::" << field
            << " is neither copied by the locator copy nor named as deliberately left";
    // Catches the names left behind in the lists when a field is renamed or removed.
    for (const std::string& field : listed)
        EXPECT_NE(std::find(declared.begin(), declared.end(), field), declared.end())
            << field << " is listed but " << className << " declares no such field";
}

// Only the lists are compared with the headers here; no piece is built or copied.
TEST(PieceFactoryWithPivot, CopyListsNameEveryFieldOfTheMoverAndThePiece) {
    ExpectEveryFieldAccountedFor("src/pieces/PieceMover.h", "PieceMover",
                                 PieceFactoryWithPivot::MoverFields(),
                                 PieceFactoryWithPivot::MoverFieldsLeft());
    ExpectEveryFieldAccountedFor("src/pieces/Piece.h", "Piece",
                                 PieceFactoryWithPivot::PieceFields(),
                                 PieceFactoryWithPivot::PieceFieldsLeft());
}

}  // namespace
}  // namespace piece_factory_with_pivot_test
