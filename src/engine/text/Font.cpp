/*
 * Finds font files, rasterises their glyphs on demand and packs the bitmaps into atlas pages. A
 * font is opened once to be checked and measured, then closed; the first glyph, kerning or
 * coverage query opens it again through OpenFace, and it then stays open. GetGlyph renders a
 * character, Place reserves room on the last page, and GlyphPage::Add copies the bitmap there,
 * since FreeType reuses its own buffer at the next load. Fonts share one FreeType library and a
 * list of weak references used to total their memory.
 */
#include "engine/text/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <map>

#include "engine/log/Log.h"
#include "engine/platform/RunStats.h"

namespace engine {
namespace {

// Wide enough that the smaller mip levels a small text samples keep neighbours apart.
constexpr int kPadding = 4;

// Started once and never shut down: fonts cached in statics may die at exit in any order, and
// each needs the library alive to close its face.
FT_Library Library() {
    // A failed start is remembered as null as well, so it is tried and logged once, and callers
    // must check for null.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) {
            Log::Error("FreeType could not start: no text can be drawn");
            return static_cast<FT_Library>(nullptr);
        }
        return lib;
    }();
    return library;
}

// Weak references, so the list keeps no font alive; users must expect expired entries.
std::vector<std::weak_ptr<Font>>& LiveFonts() {
    static std::vector<std::weak_ptr<Font>> fonts;
    return fonts;
}

bool SameFamily(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: tolower is undefined for negative values, which bytes of UTF-8
               // names are where char is signed.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

struct Font::Face {
    FT_Face face = nullptr;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

GlyphPage::GlyphPage(int size) {
    width = size;
    height = size;
}

// Rows are stored without the source's padding: with w = 5 and pitch = 8, each row gives 5 bytes
// and the next is read 8 further on. The rectangle must lie inside the page, as Draw writes it
// unclipped.
void GlyphPage::Add(int x, int y, int w, int h, const uint8_t* rows, int pitch) {
    Placed glyph{x, y, w, h, bitmaps_.size()};
    for (int row = 0; row < h; ++row) {
        const uint8_t* src = rows + static_cast<ptrdiff_t>(row) * pitch;
        bitmaps_.insert(bitmaps_.end(), src, src + w);
    }
    placed_.push_back(glyph);
    // A page waiting for its upload takes the glyph at once; one already uploaded is laid out
    // again from all its glyphs when next asked for.
    if (!page_.empty()) Draw(glyph);
    ++version;
}

void GlyphPage::Draw(const Placed& glyph) const {
    for (int row = 0; row < glyph.h; ++row) {
        const uint8_t* src = bitmaps_.data() + glyph.offset + static_cast<size_t>(row) * glyph.w;
        uint8_t* dst = page_.data() +
                       static_cast<size_t>(glyph.y + row) * static_cast<size_t>(width) +
                       static_cast<size_t>(glyph.x);
        std::copy(src, src + glyph.w, dst);
    }
}

const uint8_t* GlyphPage::PixelsToUpload() const {
    if (page_.empty()) {
        page_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        for (const Placed& glyph : placed_) Draw(glyph);
    }
    return page_.data();
}

void GlyphPage::Uploaded() const {
    // Swapping with an empty vector frees the memory, where clear() would keep the capacity. An
    // empty page_ is also the sign that the page must be laid out again.
    std::vector<uint8_t>().swap(page_);
}

size_t GlyphPage::HeldBytes() const {
    // Capacities, not sizes: what the vectors have reserved is what the page really costs.
    return bitmaps_.capacity() + placed_.capacity() * sizeof(Placed) + page_.capacity();
}

// Defined here because destroying the unique_ptr needs the complete Face type, which the header
// only declares.
Font::~Font() = default;

std::shared_ptr<Font> Font::FromFile(const std::string& path, int faceIndex) {
    FT_Library lib = Library();
    if (lib == nullptr) return nullptr;
    // The constructor is private, so make_shared could not call it.
    std::shared_ptr<Font> font(new Font());
    font->file_ = path;
    font->faceIndex_ = faceIndex;
    if (!font->OpenFace()) return nullptr;
    FT_Face f = font->face_->face;
    font->family_ = f->family_name ? f->family_name : "";
    RunStats::Mark("font " + font->family_);
    // FreeType gives these in 1/64 pixel, at the size OpenFace has set: 3776 means 59 pixels. They
    // must be copied before the face is closed below.
    const FT_Size_Metrics& m = f->size->metrics;
    font->ascender_ = static_cast<float>(m.ascender) / 64.0f;
    font->descender_ = static_cast<float>(m.descender) / 64.0f;
    font->lineHeight_ = static_cast<float>(m.height) / 64.0f;
    // FreeType maps the file itself; what it allocates beside the map is let go until needed.
    font->face_.reset();
    auto& live = LiveFonts();
    std::erase_if(live, [](const std::weak_ptr<Font>& w) { return w.expired(); });
    live.push_back(font);
    return font;
}

std::shared_ptr<Font> Font::Find(std::string_view family) {
    // The cache owns its fonts, so a font found here lives until exit. It is keyed by the spelling
    // asked for, and failures are not stored: a missing family is searched for again at each call.
    static std::map<std::string, std::shared_ptr<Font>, std::less<>> cache;
    if (auto it = cache.find(family); it != cache.end()) return it->second;
    Library();
    if (!FcInit()) {
        Log::Error("Font \"{0}\" not found: fontconfig could not start", family);
        return nullptr;
    }
    std::string name(family);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // Both substitutions must come before FcFontMatch, which expects a completed pattern. The
    // match is the nearest font, even when the family is not installed, hence the comparison of
    // names below.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::shared_ptr<Font> font;
    if (match != nullptr) {
        FcChar8* file = nullptr;
        FcChar8* matchedFamily = nullptr;
        int index = 0;
        bool sameFamily = false;
        // A face may list several family names (localised ones too); any will do.
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &matchedFamily) == FcResultMatch;
             ++i) {
            sameFamily =
                sameFamily || SameFamily(reinterpret_cast<const char*>(matchedFamily), family);
        }
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        if (sameFamily && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            // `file` points into `match`, so the font must be made before the pattern is
            // destroyed.
            font = FromFile(reinterpret_cast<const char*>(file), index);
            if (font) font->family_ = name;
        }
        FcPatternDestroy(match);
    }
    // Fonts are looked up a handful of times per run; fontconfig's caches need not stay.
    FcFini();
    if (!font) {
        Log::Error("Font \"{0}\" not found on this system", family);
        return nullptr;
    }
    cache.emplace(name, font);
    return font;
}

bool Font::OpenFace() const {
    if (face_) return true;
    FT_Library lib = Library();
    // A failed open is final for this font: later calls return at once, without touching the disk
    // or logging again.
    if (lib == nullptr || openFailed_) return false;
    auto face = std::make_unique<Face>();
    if (FT_New_Face(lib, file_.c_str(), faceIndex_, &face->face) != 0) {
        // Keeps ~Face from closing a face that was never opened.
        face->face = nullptr;
        openFailed_ = true;
        Log::Error("Font \"{0}\" (face {1}) could not be read", file_, faceIndex_);
        return false;
    }
    // The size belongs to the open face, so it is set again at each opening. A width of 0 means
    // the same as the height.
    FT_Set_Pixel_Sizes(face->face, 0, kSamplingSize);
    face_ = std::move(face);
    return true;
}

size_t Font::TotalAtlasBytes() {
    size_t total = 0;
    for (const auto& w : LiveFonts()) {
        if (auto f = w.lock()) total += f->AtlasBytes();
    }
    return total;
}

size_t Font::AtlasBytes() const {
    size_t total = 0;
    for (const auto& p : pages_) total += p->HeldBytes();
    return total;
}

bool Font::HasGlyph(char32_t codepoint) const {
    return OpenFace() && FT_Get_Char_Index(face_->face, static_cast<FT_ULong>(codepoint)) != 0;
}

float Font::Kerning(char32_t left, char32_t right) const {
    if (!OpenFace()) return 0.0f;
    FT_Face f = face_->face;
    if (!FT_HAS_KERNING(f)) return 0.0f;
    FT_Vector k{};
    FT_UInt a = FT_Get_Char_Index(f, static_cast<FT_ULong>(left));
    FT_UInt b = FT_Get_Char_Index(f, static_cast<FT_ULong>(right));
    // Index 0 is the missing-glyph box, which has no kerning of its own. Unfitted values keep
    // their fractions, so they scale well: -96 becomes -1.5 pixels.
    if (a == 0 || b == 0 || FT_Get_Kerning(f, a, b, FT_KERNING_UNFITTED, &k) != 0) return 0.0f;
    return static_cast<float>(k.x) / 64.0f;
}

// Fills the last page in shelves, left to right and then down; earlier pages are never revisited.
// With shelfX_ at 1000, a width of 40 would reach 1040, past 1024, so a new shelf starts below the
// tallest glyph of the current one. If the height does not fit there either, a new page is added.
// Fails only for a rectangle larger than a page.
bool Font::Place(int w, int h, int& page, int& x, int& y) {
    if (w > kPageSize || h > kPageSize) return false;
    if (pages_.empty() || shelfX_ + w > kPageSize) {
        if (!pages_.empty()) {
            shelfY_ += shelfHeight_;
            shelfX_ = 0;
            shelfHeight_ = 0;
        }
    }
    if (pages_.empty() || shelfY_ + h > kPageSize) {
        pages_.push_back(std::make_shared<GlyphPage>(kPageSize));
        shelfX_ = shelfY_ = shelfHeight_ = 0;
    }
    page = static_cast<int>(pages_.size()) - 1;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

// The returned reference stays valid while the font lives, as an unordered_map does not move its
// elements when it grows. Failures are cached too, as a glyph with page -1, so they are not tried
// again.
const Glyph& Font::GetGlyph(char32_t codepoint) {
    if (auto it = glyphs_.find(codepoint); it != glyphs_.end()) return it->second;
    Glyph g;
    if (!OpenFace()) return glyphs_.emplace(codepoint, g).first->second;
    FT_Face f = face_->face;
    g.index = FT_Get_Char_Index(f, static_cast<FT_ULong>(codepoint));
    if (FT_Load_Glyph(f, g.index, FT_LOAD_RENDER) == 0) {
        FT_GlyphSlot slot = f->glyph;
        const FT_Bitmap& bmp = slot->bitmap;
        g.advance = static_cast<float>(slot->advance.x) / 64.0f;
        g.bearing = {static_cast<float>(slot->bitmap_left), static_cast<float>(slot->bitmap_top)};
        g.size = {static_cast<float>(bmp.width), static_cast<float>(bmp.rows)};
        int w = static_cast<int>(bmp.width), h = static_cast<int>(bmp.rows);
        int page = -1, x = 0, y = 0;
        // The padding goes on every side: a 30 by 40 bitmap reserves 38 by 48, leaving 8 empty
        // pixels between neighbours. A space has no bitmap, so it keeps page -1 but still has its
        // advance.
        if (w > 0 && h > 0 && Place(w + 2 * kPadding, h + 2 * kPadding, page, x, y)) {
            pages_[static_cast<size_t>(page)]->Add(x + kPadding, y + kPadding, w, h, bmp.buffer,
                                                   bmp.pitch);
            g.page = page;
            float inv = 1.0f / static_cast<float>(kPageSize);
            // The coordinates cover the bitmap without its padding: at x = 0 with w = 30 they run
            // from 4/1024 to 34/1024.
            g.uvMin = glm::vec2(x + kPadding, y + kPadding) * inv;
            g.uvMax = glm::vec2(x + kPadding + w, y + kPadding + h) * inv;
        }
    }
    return glyphs_.emplace(codepoint, g).first->second;
}

}  // namespace engine
