#pragma once
// A UI text: a string laid out in its rectangle in one font, with alignment, word wrapping and
// auto-size. Its generated mesh is open to editing one character at a time: the per-character
// info says where each visible character's four vertices are, and edits to those vertices'
// positions and colours stay until the text itself changes (its string, font, size, colour,
// alignment, wrapping or rectangle). Moving or scaling the object keeps them, as the mesh is in
// the text's local space.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/text/Font.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAlignH { Left, Center, Right };
enum class TextAlignV { Top, Middle, Bottom };

struct TextCharacterInfo {
    char32_t character = 0;
    bool isVisible = false;
    int materialIndex = 0;  // which mesh (atlas page)
    int vertexIndex = 0;    // first of its four vertices in that mesh
    int lineNumber = 0;
};

// One mesh per atlas page. Quads: bottom left, top left, top right, bottom right.
struct TextMeshInfo {
    std::shared_ptr<const GlyphPage> page;
    std::vector<glm::vec3> vertices;
    std::vector<glm::u8vec4> colors32;
    std::vector<glm::vec2> uvs;
};

struct TextInfo {
    int characterCount = 0;
    int lineCount = 0;
    std::vector<TextCharacterInfo> characterInfo;
    std::vector<TextMeshInfo> meshInfo;
};

class Text : public Graphic {
  public:
    std::string text;  // UTF-8
    std::shared_ptr<Font> font;
    float fontSize = 36.0f;
    TextAlignH alignH = TextAlignH::Left;
    TextAlignV alignV = TextAlignV::Top;
    bool wrapping = true;
    // Shrinks the size from fontSizeMax until the text fits its rectangle, not below
    // fontSizeMin.
    bool autoSize = false;
    float fontSizeMin = 18.0f;
    float fontSizeMax = 72.0f;

    Text() { raycastTarget = false; }

    // Regenerates the mesh if the text changed since it was made (or always, when forced).
    void ForceMeshUpdate(bool force = false);
    TextInfo& GetTextInfo() { return info_; }
    // Call after editing the mesh, so the next drawing shows it.
    void UpdateVertexData() { ++editVersion_; }
    float FontSizeUsed() const { return sizeUsed_; }
    // Width and height the text takes at its current settings.
    glm::vec2 PreferredSize();

    void AppendDrawItems(const UiDrawContext& ctx, std::vector<UiDrawItem>& out) override;

  private:
    struct Inputs {
        std::string text;
        const Font* font = nullptr;
        float fontSize = 0, fontSizeMin = 0, fontSizeMax = 0;
        Color color{0};
        TextAlignH alignH{};
        TextAlignV alignV{};
        bool wrapping = false, autoSize = false;
        glm::vec2 rectMin{0}, rectSize{0};
        bool operator==(const Inputs&) const = default;
    };
    struct Line {
        size_t first = 0, last = 0;  // characters [first, last)
        float width = 0;
    };
    Inputs CurrentInputs() const;
    std::vector<Line> Layout(const std::u32string& chars, float size, float maxWidth,
                             std::vector<float>& penX);
    void Generate(const Inputs& in);
    // The steps of Generate: the size an auto-sized text takes, then each line's glyphs.
    float LargestFittingSize(const std::u32string& chars, const Inputs& in, float maxWidth,
                             std::vector<float>& penX);
    void PlaceLines(const std::u32string& chars, const std::vector<Line>& lines,
                    const std::vector<float>& penX, const Inputs& in, float size);
    // The glyph's quad in its page's mesh, its pen point on the baseline.
    void AddGlyph(TextCharacterInfo& ci, const Glyph& g, glm::vec2 pen, float scale,
                  glm::u8vec4 rgba);

    TextInfo info_;
    Inputs made_;
    bool generated_ = false;
    float sizeUsed_ = 0.0f;
    uint64_t editVersion_ = 0;
};

std::u32string DecodeUtf8(std::string_view s);

}  // namespace engine
