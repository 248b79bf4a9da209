// Glyphs are measured on first use and rasterised on first draw: best fit measures many sizes and draws one.
// Bitmaps go onto shelves (rows as tall as their first glyph) with a pixel of space around each.
#include "engine/ui/internal/GlyphCache.h"

#include <algorithm>
#include <cstring>

#include "engine/ui/internal/FontFace.h"

#include FT_OUTLINE_H

namespace engine {
namespace {

// Added once to each width and height, so the gap lies to the right of a glyph and above it.
constexpr int kPadding = 1;
// Italic is the face slanted by this much (x += 0.2126 y, FreeType's own oblique), bold the outline widened by
// this share of the em on each side.
constexpr FT_Fixed kSlant = 0x0366A;
constexpr float kEmboldenShare = 1.0f / 24.0f;

// The font's id fills the high 32 bits, the size starts at bit 23, bold is bit 22, italic bit 21
// and the codepoint the 21 bits below. Bold 'A' at 16 pixels has the low half 0x08400041. A size
// of 512 or more would run into the id's bits, so callers clamp it first.
std::uint64_t KeyOf(const Font& font, int pixels, bool bold, bool italic, char32_t codepoint) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(font.GetInstanceID())) << 32) ^
           (static_cast<std::uint64_t>(pixels) << 23) ^ (static_cast<std::uint64_t>(bold) << 22) ^
           (static_cast<std::uint64_t>(italic) << 21) ^ static_cast<std::uint64_t>(codepoint & 0x1FFFFF);
}

// In FreeType's 64ths of a pixel: 24 pixels give 64, one whole pixel; 12 give 32, half of one.
FT_Pos Emboldening(int pixels) { return static_cast<FT_Pos>(static_cast<float>(pixels) * kEmboldenShare * 64.0f); }

// Loads a glyph into the face's slot with the style applied to its outline.
bool LoadStyled(FT_Face face, unsigned glyphIndex, int pixels, bool bold, bool italic) {
    // Embedded bitmaps are refused because the slant and the emboldening below work on outlines
    // only.
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return true;
    if (italic) {
        FT_Matrix slant{0x10000, kSlant, 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &slant);
    }
    if (bold) FT_Outline_EmboldenXY(&slot->outline, Emboldening(pixels), 0);
    return true;
}

}  // namespace

GlyphCache::GlyphCache() {
    m_Atlas.width = m_Atlas.height = kFirstAtlasSize;
    m_Atlas.pixels.assign(static_cast<std::size_t>(kFirstAtlasSize) * kFirstAtlasSize, 0);
    m_Atlas.Changed();
}

bool GlyphCache::Metrics(Font& font, int pixels, FaceMetrics& metrics) {
    pixels = std::clamp(pixels, 1, kMaxPixels);
    // One entry serves all four styles; 0x1FFFFF lies above Unicode's last codepoint, 0x10FFFF.
    const std::uint64_t key = KeyOf(font, pixels, false, false, 0x1FFFFF);
    if (auto found = m_Metrics.find(key); found != m_Metrics.end()) {
        metrics = found->second;
        return true;
    }
    Font::Face* face = font.face();
    if (!face || !face->SetPixels(pixels)) return false;
    const FT_Size_Metrics& size = face->face->size->metrics;
    metrics.ascender = static_cast<float>(size.ascender) / 64.0f;
    metrics.descender = static_cast<float>(size.descender) / 64.0f;
    metrics.lineHeight = static_cast<float>(size.height) / 64.0f;
    m_Metrics.emplace(key, metrics);
    return true;
}

const GlyphInfo* GlyphCache::Glyph(Font& font, int pixels, bool bold, bool italic, char32_t codepoint, bool rasterise) {
    pixels = std::clamp(pixels, 1, kMaxPixels);
    const std::uint64_t key = KeyOf(font, pixels, bold, italic, codepoint);
    auto found = m_Glyphs.find(key);
    if (found == m_Glyphs.end()) {
        Font::Face* face = font.face();
        if (!face || !face->SetPixels(pixels)) return nullptr;
        GlyphInfo glyph;
        // A character the font lacks gets index 0, the font's own missing-glyph shape, and is
        // cached like any other.
        glyph.glyphIndex = FT_Get_Char_Index(face->face, codepoint);
        if (!LoadStyled(face->face, glyph.glyphIndex, pixels, bold, italic)) return nullptr;
        glyph.advance = static_cast<float>(face->face->glyph->advance.x) / 64.0f;
        // Emboldening the outline leaves the slot's advance as it was, so the extra width is added
        // here.
        if (bold) glyph.advance += static_cast<float>(Emboldening(pixels)) / 64.0f;
        found = m_Glyphs.emplace(key, glyph).first;
    }
    GlyphInfo& glyph = found->second;
    // A glyph that could not be drawn is still returned for its advance; its atlasX stays
    // negative, so the next draw tries again.
    if (rasterise && glyph.atlasX < 0 && !Rasterise(font, pixels, bold, italic, glyph)) return &glyph;
    return &glyph;
}

float GlyphCache::Kerning(Font& font, int pixels, unsigned leftGlyph, unsigned rightGlyph) {
    Font::Face* face = font.face();
    if (!face || !FT_HAS_KERNING(face->face) || !leftGlyph || !rightGlyph) return 0;
    // Kerning comes back scaled to the face's current size, which another caller may have changed.
    if (!face->SetPixels(std::clamp(pixels, 1, kMaxPixels))) return 0;
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(face->face, leftGlyph, rightGlyph, FT_KERNING_DEFAULT, &delta) != 0) return 0;
    return static_cast<float>(delta.x) / 64.0f;
}

bool GlyphCache::Rasterise(Font& font, int pixels, bool bold, bool italic, GlyphInfo& glyph) {
    Font::Face* face = font.face();
    if (!face || !face->SetPixels(pixels)) return false;
    // The face has a single slot that every load overwrites, so the glyph measured earlier must be
    // loaded again.
    if (!LoadStyled(face->face, glyph.glyphIndex, pixels, bold, italic)) return false;
    FT_GlyphSlot slot = face->face->glyph;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    if (glyph.width == 0 || glyph.height == 0) {
        // Any atlasX from 0 up counts as rasterised, so blanks are not rendered again at each
        // draw.
        glyph.atlasX = 0;  // nothing to draw (a space)
        glyph.atlasY = 0;
        return true;
    }
    int x = 0, y = 0;
    if (!Place(glyph.width, glyph.height, x, y)) {
        // The atlas doubles until it reaches its last size; after that it is emptied and filled
        // afresh. Either way placing is tried just once more.
        if (m_Atlas.width < kLastAtlasSize) Grow();
        else Restart();
        if (!Place(glyph.width, glyph.height, x, y)) return false;  // larger than the atlas
    }
    // FreeType's rows run from the top down; the atlas's from the bottom up.
    for (int row = 0; row < glyph.height; ++row) {
        // Rows are stepped by pitch, which may differ from the width. A glyph 3 high placed at y
        // 10 has its top row written to atlas row 12 and its last to row 10.
        const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        std::uint8_t* target = m_Atlas.pixels.data() +
                               static_cast<std::size_t>(y + glyph.height - 1 - row) * m_Atlas.width + x;
        std::memcpy(target, source, static_cast<std::size_t>(glyph.width));
    }
    // Set after placing, since Restart may have just reset this glyph's atlasX along with the
    // others.
    glyph.atlasX = x;
    glyph.atlasY = y;
    m_Atlas.Changed();
    return true;
}

// Takes the first shelf with room whose height is not wasted: the padded glyph must fill at least
// two thirds of it. A shelf 24 high takes padded heights from 16 to 24. Otherwise a new shelf
// opens above the last, exactly as tall as this glyph; on failure x and y are left alone.
bool GlyphCache::Place(int width, int height, int& x, int& y) {
    const int w = width + kPadding, h = height + kPadding;
    for (Shelf& shelf : m_Shelves)
        if (h <= shelf.height && h * 3 >= shelf.height * 2 && shelf.x + w <= m_Atlas.width) {
            x = shelf.x;
            y = shelf.y;
            shelf.x += w;
            return true;
        }
    if (m_NextShelfY + h > m_Atlas.height || w > m_Atlas.width) return false;
    m_Shelves.push_back({m_NextShelfY, h, w});
    x = 0;
    y = m_NextShelfY;
    m_NextShelfY += h;
    return true;
}

void GlyphCache::Grow() {
    // Twice the side; what is placed stays where it is, so only the uvs' scale changes.
    const int old = m_Atlas.width, side = old * 2;
    // Rows must be copied one by one, as each now starts at a multiple of the new side. Existing
    // shelves gain the room on their right.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side, 0);
    for (int row = 0; row < m_Atlas.height; ++row)
        std::memcpy(pixels.data() + static_cast<std::size_t>(row) * side,
                    m_Atlas.pixels.data() + static_cast<std::size_t>(row) * old, static_cast<std::size_t>(old));
    m_Atlas.pixels = std::move(pixels);
    m_Atlas.width = m_Atlas.height = side;
    m_Atlas.Changed();
}

void GlyphCache::Restart() {
    std::fill(m_Atlas.pixels.begin(), m_Atlas.pixels.end(), 0);
    m_Shelves.clear();
    m_NextShelfY = 0;
    // Measurements stay valid and only the placements are void, so each glyph is rasterised again
    // when next drawn. The generation rises here but not in Grow, which moves nothing.
    for (auto& [key, glyph] : m_Glyphs) glyph.atlasX = -1;
    ++m_Generation;
    m_Atlas.Changed();
}

}  // namespace engine
