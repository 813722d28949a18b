#pragma once
// Fonts found through fontconfig and read with FreeType. Glyphs are rasterised on first use, at
// one sampling size per font, into 8-bit atlas pages; text of any size scales those quads.
//
// A font is checked and measured when it is found, then its face is closed again until a glyph
// is first asked for: a face's tables (about a megabyte for each CJK face) are held only for the
// fonts that text actually uses, while every language's font stays ready to switch to.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Texture.h"

namespace engine {

// One page of a font's glyph atlas: coverage, one byte a pixel, rows from the top (v = 0). It is
// the texture the renderer draws text with; adding glyphs bumps its version, so the renderer
// uploads it again.
//
// The page keeps only its glyphs' bitmaps, packed tight. The whole page is laid out from them
// when a renderer asks for it and let go once uploaded, so a page costs the CPU what its glyphs
// cover (a few kilobytes each), not a megabyte; a glyph added after an upload works the same.
class GlyphPage : public Texture {
  public:
    explicit GlyphPage(int size);

    // Copies a glyph's bitmap (`rows` of `w` bytes, `pitch` apart) to (x, y) on the page.
    void Add(int x, int y, int w, int h, const uint8_t* rows, int pitch);

    const uint8_t* PixelsToUpload() const override;
    void Uploaded() const override;

    // Bytes the page holds on the CPU now: its glyphs, and the laid-out page until uploaded.
    size_t HeldBytes() const;
    // Whether the laid-out page is held now (between a change or a request and its upload).
    bool HoldsPage() const { return !page_.empty(); }

  private:
    struct Placed {
        int x = 0, y = 0, w = 0, h = 0;
        size_t offset = 0;  // of its rows in bitmaps_
    };
    void Draw(const Placed& glyph) const;

    std::vector<Placed> placed_;
    std::vector<uint8_t> bitmaps_;
    mutable std::vector<uint8_t> page_;
};

// Metrics in pixels at the font's sampling size; y up from the baseline.
struct Glyph {
    uint32_t index = 0;  // in the font; 0 is the missing-glyph box
    float advance = 0.0f;
    glm::vec2 bearing{0.0f};  // from the pen to the bitmap's top left
    glm::vec2 size{0.0f};     // of the bitmap
    int page = -1;            // -1: nothing to draw (a space)
    glm::vec2 uvMin{0.0f};    // top left in the page
    glm::vec2 uvMax{0.0f};
};

class Font {
  public:
    static constexpr int kSamplingSize = 64;
    static constexpr int kPageSize = 1024;

    // The installed font of this family (e.g. "DejaVu Sans", "Noto Sans CJK SC"); null, with an
    // error logged, when fontconfig has no such family. Fonts are loaded once and shared.
    static std::shared_ptr<Font> Find(std::string_view family);
    static std::shared_ptr<Font> FromFile(const std::string& path, int faceIndex = 0);
    // Bytes of atlas pages every live font holds on the CPU (see GlyphPage).
    static size_t TotalAtlasBytes();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& Family() const { return family_; }
    const std::string& File() const { return file_; }
    bool HasGlyph(char32_t codepoint) const;
    const Glyph& GetGlyph(char32_t codepoint);
    // Pen adjustment between two characters, sampling pixels.
    float Kerning(char32_t left, char32_t right) const;
    float Ascender() const { return ascender_; }
    float Descender() const { return descender_; }
    float LineHeight() const { return lineHeight_; }
    const std::vector<std::shared_ptr<GlyphPage>>& Pages() const { return pages_; }
    size_t AtlasBytes() const;
    size_t GlyphCount() const { return glyphs_.size(); }

    // Whether the face's tables are loaded now (for tests and memory checks).
    bool FaceOpen() const { return face_ != nullptr; }

  private:
    struct Face;
    Font() = default;
    bool Place(int w, int h, int& page, int& x, int& y);
    // Opens the face on first use; false (logged once) when the file can no longer be read.
    bool OpenFace() const;

    mutable std::unique_ptr<Face> face_;
    mutable bool openFailed_ = false;
    int faceIndex_ = 0;
    std::string family_;
    std::string file_;
    float ascender_ = 0.0f;
    float descender_ = 0.0f;
    float lineHeight_ = 0.0f;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::vector<std::shared_ptr<GlyphPage>> pages_;
    // Shelf packing on the last page.
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
};

}  // namespace engine
