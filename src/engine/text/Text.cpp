/*
 * Lays out a string and builds one mesh of quads per atlas page. ForceMeshUpdate compares a
 * snapshot of the settings with the one last used and calls Generate only when they differ.
 * Generate decodes the text, picks a size, has Layout break it into lines with pen positions, and
 * PlaceLines then aligns the lines and adds each glyph's quad. AppendDrawItems brings the mesh up
 * to date first, then copies it in world space for the renderer.
 */
#include "engine/text/Text.h"

#include <algorithm>
#include <limits>

namespace engine {
namespace {

// These characters get no quad and do not count towards a line's width. Not all of them allow a
// break: in Layout a tab or a no-break space (0xA0) does not offer one.
bool IsWhitespace(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == 0x3000 || c == 0xA0;
}

// Scripts written without spaces may break between any two characters.
bool BreaksAnywhere(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x2FFFF);
}

// Absorbs float rounding, so a text in a rectangle of exactly its own width does not wrap.
constexpr float kFitSlack = 0.01f;

}  // namespace

// The lead byte tells how many bytes follow, and each adds six bits: for E2 82 AC, cp goes 0x2,
// 0x82, 0x20AC.
std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        size_t extra = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b >> 5) == 0x6) {
            extra = 1;
            cp = b & 0x1F;
        } else if ((b >> 4) == 0xE) {
            extra = 2;
            cp = b & 0x0F;
        } else if ((b >> 3) == 0x1E) {
            extra = 3;
            cp = b & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Checks that the last continuation byte exists before the loop reads it: E2 82 at the end
        // of the text gives 0 + 2 >= 2, so it is bad. For a single byte the added 1 makes the test
        // false.
        bool bad = i + extra >= s.size() + (extra == 0 ? 1 : 0);
        for (size_t k = 1; !bad && k <= extra; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            bad = (c & 0xC0) != 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (bad) {
            // A broken sequence shows one replacement character and resumes at the next byte.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

Text::Inputs Text::CurrentInputs() const {
    Inputs in;
    in.text = text;
    in.font = font.get();
    in.fontSize = fontSize;
    in.fontSizeMin = fontSizeMin;
    in.fontSizeMax = fontSizeMax;
    in.color = color;
    in.alignH = alignH;
    in.alignV = alignV;
    in.wrapping = wrapping;
    in.autoSize = autoSize;
    // Without a rectangle both vectors stay zero, and Generate then sets no width limit.
    if (const RectTransform* rect = Rect()) {
        UiRect r = rect->Rect();
        in.rectMin = r.min;
        in.rectSize = r.size;
    }
    return in;
}

// Fills penX with each character's pen position from the start of its line, already scaled to
// `size`. When a character overflows, the line ends at the last break noted, or before that
// character if there is none.
std::vector<Text::Line> Text::Layout(const std::u32string& chars, float size, float maxWidth,
                                     std::vector<float>& penX) {
    std::vector<Line> lines;
    penX.assign(chars.size(), 0.0f);
    float scale = size / static_cast<float>(Font::kSamplingSize);
    size_t first = 0;
    float x = 0.0f;
    // Where the line would end and where the next would start. For a space at index 5 these are 5
    // and 6, so the space belongs to neither line; npos means no break yet.
    size_t breakEnd = std::string::npos, breakNext = std::string::npos;
    auto endLine = [&](size_t end) {
        Line line{first, end, 0.0f};
        for (size_t j = first; j < end; ++j) {
            if (IsWhitespace(chars[j])) continue;
            line.width = std::max(line.width, penX[j] + font->GetGlyph(chars[j]).advance * scale);
        }
        lines.push_back(line);
    };
    for (size_t i = 0; i < chars.size(); ++i) {
        char32_t c = chars[i];
        if (c == U'\n') {
            penX[i] = x;
            endLine(i);
            first = i + 1;
            x = 0.0f;
            breakEnd = breakNext = std::string::npos;
            continue;
        }
        if (i > first) x += font->Kerning(chars[i - 1], c) * scale;
        float advance = font->GetGlyph(c).advance * scale;
        // Requiring i > first puts at least one character on each line, so a very narrow rectangle
        // cannot stall the loop. Whitespace never causes a wrap; it may hang over the edge.
        if (i > first && !IsWhitespace(c) && x + advance > maxWidth + kFitSlack) {
            size_t end = i, next = i;
            // A break at the very start of the line is not used, as it would make an empty line.
            if (breakEnd != std::string::npos && breakEnd > first) {
                end = breakEnd;
                next = breakNext;
            }
            endLine(end);
            first = next;
            x = 0.0f;
            breakEnd = breakNext = std::string::npos;
            // Goes back to lay out the carried characters again from x = 0; the loop's ++i then
            // lands on `next`. In "ab cd" with the d overflowing, the line is [0, 2) and the loop
            // resumes at 3, the c.
            i = next - 1;
            continue;
        }
        if (BreaksAnywhere(c) && i > first) {
            breakEnd = i;
            breakNext = i;
        }
        penX[i] = x;
        x += advance;
        if (c == U' ' || c == 0x3000) {
            breakEnd = i;
            breakNext = i + 1;
        }
    }
    // Runs even when nothing is left, so an empty text has one line and "a\n" has two.
    endLine(chars.size());
    return lines;
}

glm::vec2 Text::PreferredSize() {
    if (!font) return glm::vec2(0.0f);
    std::u32string chars = DecodeUtf8(text);
    std::vector<float> penX;
    // With no width limit only newlines end a line. The measure is taken at fontSize, whatever
    // size auto-sizing would choose.
    auto lines = Layout(chars, fontSize, std::numeric_limits<float>::infinity(), penX);
    float w = 0.0f;
    for (const Line& l : lines) w = std::max(w, l.width);
    float scale = fontSize / static_cast<float>(Font::kSamplingSize);
    return {w, static_cast<float>(lines.size()) * font->LineHeight() * scale};
}

void Text::ForceMeshUpdate(bool force) {
    Inputs in = CurrentInputs();
    // generated_ covers the first call, when the inputs could equal a default made_ though no mesh
    // exists. Returning here leaves info_ alone, which is what preserves edits to the vertices;
    // Generate replaces it whole.
    if (!force && generated_ && in == made_) return;
    Generate(in);
    made_ = std::move(in);
    generated_ = true;
}

void Text::Generate(const Inputs& in) {
    info_ = TextInfo{};
    std::u32string chars = DecodeUtf8(in.text);
    info_.characterCount = static_cast<int>(chars.size());
    info_.characterInfo.resize(chars.size());
    // Filled before the font is checked, with an entry for every code point, spaces and newlines
    // included, so indices into the decoded text and characterInfo agree.
    for (size_t i = 0; i < chars.size(); ++i) info_.characterInfo[i].character = chars[i];
    if (!font) return;

    float maxWidth = in.wrapping && in.rectSize.x > 0.0f ? in.rectSize.x
                                                         : std::numeric_limits<float>::infinity();
    std::vector<float> penX;
    const float size = in.autoSize ? LargestFittingSize(chars, in, maxWidth, penX) : in.fontSize;
    // Needed after auto-sizing too: penX then holds the positions of the last size tried, which
    // may be one that did not fit.
    const std::vector<Line> lines = Layout(chars, size, maxWidth, penX);
    sizeUsed_ = size;
    PlaceLines(chars, lines, penX, in, size);
    for (TextMeshInfo& mesh : info_.meshInfo) {
        // A text using only page 2 still has entries for pages 0 and 1, with no vertices. They are
        // given the first page so that none is left null while the font has pages.
        if (!mesh.page) mesh.page = font->Pages().empty() ? nullptr : font->Pages().front();
    }
}

float Text::LargestFittingSize(const std::u32string& chars, const Inputs& in, float maxWidth,
                               std::vector<float>& penX) {
    auto fits = [&](float size) {
        const std::vector<Line> lines = Layout(chars, size, maxWidth, penX);
        float scale = size / static_cast<float>(Font::kSamplingSize);
        float height = static_cast<float>(lines.size()) * font->LineHeight() * scale;
        if (height > in.rectSize.y + kFitSlack) return false;
        return std::all_of(lines.begin(), lines.end(),
                           [&](const Line& l) { return l.width <= in.rectSize.x + kFitSlack; });
    };
    float lo = std::min(in.fontSizeMin, in.fontSizeMax),
          hi = std::max(in.fontSizeMin, in.fontSizeMax);
    // The upper bound is tried first, because the halving below only approaches it.
    if (fits(hi)) return hi;
    // The largest size that fits, to a hundredth of a unit.
    for (int k = 0; k < 14 && hi - lo > 0.01f; ++k) {
        float mid = (lo + hi) * 0.5f;
        if (fits(mid)) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    // Either a size that was seen to fit or the untested lower bound, at which the text may still
    // overflow.
    return lo;
}

void Text::PlaceLines(const std::u32string& chars, const std::vector<Line>& lines,
                      const std::vector<float>& penX, const Inputs& in, float size) {
    float scale = size / static_cast<float>(Font::kSamplingSize);
    float lineHeight = font->LineHeight() * scale;
    float ascender = font->Ascender() * scale;
    float blockHeight = static_cast<float>(lines.size()) * lineHeight;
    glm::vec2 rmin = in.rectMin, rmax = in.rectMin + in.rectSize;
    // y grows upward, so this is the block's upper edge. In a rectangle from 0 to 100, a block 40
    // high placed in the middle has its top at 70 and its bottom at 30.
    float top = in.alignV == TextAlignV::Top      ? rmax.y
                : in.alignV == TextAlignV::Middle ? (rmin.y + rmax.y + blockHeight) * 0.5f
                                                  : rmin.y + blockHeight;
    info_.lineCount = static_cast<int>(lines.size());
    glm::u8vec4 rgba = ToBytes(in.color);
    for (size_t ln = 0; ln < lines.size(); ++ln) {
        const Line& line = lines[ln];
        float left = in.alignH == TextAlignH::Left     ? rmin.x
                     : in.alignH == TextAlignH::Center ? (rmin.x + rmax.x - line.width) * 0.5f
                                                       : rmax.x - line.width;
        float baseline = top - ascender - static_cast<float>(ln) * lineHeight;
        // Runs up to the next line's start, not this line's end, so that the space or newline
        // dropped at the break also gets a line number.
        size_t next = ln + 1 < lines.size() ? lines[ln + 1].first : chars.size();
        for (size_t i = line.first; i < next; ++i) {
            TextCharacterInfo& ci = info_.characterInfo[i];
            ci.lineNumber = static_cast<int>(ln);
            if (i >= line.last || IsWhitespace(chars[i])) continue;
            const Glyph& g = font->GetGlyph(chars[i]);
            if (g.page < 0) continue;
            AddGlyph(ci, g, {left + penX[i], baseline}, scale, rgba);
        }
    }
}

void Text::AddGlyph(TextCharacterInfo& ci, const Glyph& g, glm::vec2 pen, float scale,
                    glm::u8vec4 rgba) {
    if (info_.meshInfo.size() <= static_cast<size_t>(g.page)) {
        info_.meshInfo.resize(static_cast<size_t>(g.page) + 1);
    }
    // Taken after the resize, which may move the meshes and would leave an earlier reference
    // dangling.
    TextMeshInfo& mesh = info_.meshInfo[static_cast<size_t>(g.page)];
    mesh.page = font->Pages()[static_cast<size_t>(g.page)];
    ci.isVisible = true;
    ci.materialIndex = g.page;
    // Must be read before the insertion, while the size is still the index of this quad's first
    // vertex.
    ci.vertexIndex = static_cast<int>(mesh.vertices.size());
    float x0 = pen.x + g.bearing.x * scale;
    // The bearing leads from the pen up to the bitmap's top. At scale 0.5, with the pen at y = 20,
    // a bearing of 40 and a height of 44, the quad runs from 40 down to 18, 2 below the baseline.
    float y1 = pen.y + g.bearing.y * scale;
    float x1 = x0 + g.size.x * scale;
    float y0 = y1 - g.size.y * scale;
    mesh.vertices.insert(mesh.vertices.end(),
                         {{x0, y0, 0.0f}, {x0, y1, 0.0f}, {x1, y1, 0.0f}, {x1, y0, 0.0f}});
    // Page rows run from the top, so v grows downward.
    mesh.uvs.insert(mesh.uvs.end(), {{g.uvMin.x, g.uvMax.y},
                                     {g.uvMin.x, g.uvMin.y},
                                     {g.uvMax.x, g.uvMin.y},
                                     {g.uvMax.x, g.uvMax.y}});
    mesh.colors32.insert(mesh.colors32.end(), 4, rgba);
}

void Text::AppendDrawItems(const UiDrawContext& ctx, std::vector<UiDrawItem>& out) {
    ForceMeshUpdate();
    glm::mat4 m = GetTransform().LocalToWorldMatrix();
    for (const TextMeshInfo& mesh : info_.meshInfo) {
        if (mesh.vertices.empty()) continue;
        UiDrawItem item;
        item.glyphs = mesh.page;
        item.clipped = ctx.clipped;
        item.clip = ctx.clip;
        item.vertices.reserve(mesh.vertices.size());
        for (size_t i = 0; i < mesh.vertices.size(); ++i) {
            // The mesh is open to editing, so its arrays may differ in length; a missing colour
            // becomes opaque white and a missing uv zero.
            glm::u8vec4 c = i < mesh.colors32.size() ? mesh.colors32[i] : glm::u8vec4(255);
            // Fades a copy, so the stored colours are not dimmed again at each drawing. Adding 0.5
            // rounds to nearest: 255 at alpha 0.5 gives 128.
            c.w = static_cast<uint8_t>(static_cast<float>(c.w) * std::clamp(ctx.alpha, 0.0f, 1.0f) +
                                       0.5f);
            glm::vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : glm::vec2(0.0f);
            item.vertices.push_back({glm::vec2(m * glm::vec4(mesh.vertices[i], 1.0f)), uv, c});
        }
        out.push_back(std::move(item));
    }
}

}  // namespace engine
