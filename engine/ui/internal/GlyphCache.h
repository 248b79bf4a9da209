// Private to engine/ui: glyph metrics by font, size, style and character, and the one atlas their bitmaps are
// rasterised into (a coverage image the screen layer reads). The atlas grows from 1024 to 2048 pixels a side
// and, full at that, starts again empty: a new generation, whose texts lay themselves out again.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "engine/render/ScreenLayer.h"

namespace engine {

class Font;

struct GlyphInfo {
    float advance = 0;       // pixels, to the next glyph's origin
    int left = 0, top = 0;   // the bitmap's corner from the origin: right, and up from the baseline
    int width = 0, height = 0;
    int atlasX = -1, atlasY = 0;  // the bitmap's bottom-left corner in the atlas; -1 until rasterised
    unsigned glyphIndex = 0;
};

struct FaceMetrics {
    float ascender = 0;    // pixels above the baseline
    float descender = 0;   // pixels below it (negative)
    float lineHeight = 0;  // from one baseline to the next
};

class GlyphCache {
public:
    static constexpr int kFirstAtlasSize = 1024;
    static constexpr int kLastAtlasSize = 2048;
    static constexpr int kMaxPixels = 256;  // larger glyphs are drawn at this size, scaled

    GlyphCache();

    // The glyph at `pixels` per em (1 … kMaxPixels), its bitmap in the atlas when `rasterise`; null when the font
    // cannot be used. A character the font lacks is its missing-glyph box.
    const GlyphInfo* Glyph(Font& font, int pixels, bool bold, bool italic, char32_t codepoint, bool rasterise);
    // The kerning between two characters at that size, in pixels (0 for fonts without kerning).
    float Kerning(Font& font, int pixels, unsigned leftGlyph, unsigned rightGlyph);
    bool Metrics(Font& font, int pixels, FaceMetrics& metrics);

    const CoverageImage& atlas() const { return m_Atlas; }
    // Increases whenever the atlas starts again: bitmap places from an earlier generation are gone.
    unsigned generation() const { return m_Generation; }

private:
    bool Place(int width, int height, int& x, int& y);
    bool Rasterise(Font& font, int pixels, bool bold, bool italic, GlyphInfo& glyph);
    void Grow();
    void Restart();

    struct Shelf {
        int y, height, x;
    };
    std::unordered_map<std::uint64_t, GlyphInfo> m_Glyphs;
    std::unordered_map<std::uint64_t, FaceMetrics> m_Metrics;
    CoverageImage m_Atlas;
    std::vector<Shelf> m_Shelves;
    int m_NextShelfY = 0;
    unsigned m_Generation = 1;
};

}  // namespace engine
