// Text layout in screen pixels (the size the glyphs take on the screen), kept in the text's own units: characters
// and their styles from the rich-text parser, advances with kerning, greedy line breaking at spaces (a word longer
// than the line breaks where it must), lines aligned in the rectangle, and glyph quads on whole pixels.
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/internal/GlyphCache.h"
#include "engine/ui/internal/TextLayout.h"

namespace engine {
namespace {

// Line breaking, the best-fit test and truncation share this slack. If they differed, best fit
// could settle on a size whose last line Build then leaves out.
constexpr float kFitSlack = 0.5f;  // pixels a line may pass the rectangle by and still count as fitting

// The no-break space 0xA0 is not listed, so it is not taken as a place to break. IsDrawn still
// excludes it, so it moves the pen without getting a quad.
bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }
bool IsDrawn(char32_t c) { return !IsSpace(c) && c != '\n' && c != '\r' && c != 0xA0; }

// Where glyph metrics come from: the font through the glyph cache, or, without a font, boxes of fixed shares of
// the size that stand for the characters.
struct Metrics {
    GlyphCache& cache;
    Font* font;

    // Pixels per em to rasterise at, and the scale from those to the size wanted (beyond the cache's largest).
    static void Raster(float pixels, int& raster, float& scale) {
        // Whole pixels, at least 1. Above the cache's limit the glyph is rasterised at the limit
        // and enlarged: if kMaxPixels were 100, a wanted 150 would give raster 100 and scale 1.5.
        // Up to the limit, scale is 1.
        const float wanted = std::max(1.0f, std::round(pixels));
        raster = static_cast<int>(std::min(wanted, static_cast<float>(GlyphCache::kMaxPixels)));
        scale = wanted / static_cast<float>(raster);
    }
    FaceMetrics Face(float pixels) const {
        int raster = 0;
        float scale = 1;
        Raster(pixels, raster, scale);
        FaceMetrics m;
        if (font && cache.Metrics(*font, raster, m)) {
            m.ascender *= scale;
            m.descender *= scale;
            m.lineHeight *= scale;
            return m;
        }
        // Reached without a font, and also when the cache has no metrics for it. At 20 pixels this
        // gives 16 above the baseline, 4 below it and 24 from line to line.
        const float p = std::max(1.0f, std::round(pixels));
        return {0.8f * p, -0.2f * p, 1.2f * p};
    }
};

struct CharStyle {
    float pixels;
    bool bold, italic;
};

// Tags add to the component's own style: a tag can turn bold or italic on, but not off. A size
// given by a tag replaces `size` altogether, so best fit does not shrink those characters. With
// pixelsPerUnit 2, size 14 gives 28 pixels and a tag's size 20 gives 40.
CharStyle StyleOf(const TextLayoutState& s, const RichTextChar& c, float size, float pixelsPerUnit) {
    const RichTextStyle& style = s.styles[c.style];
    const bool bold = style.bold || s.fontStyle == FontStyle::Bold || s.fontStyle == FontStyle::BoldAndItalic;
    const bool italic = style.italic || s.fontStyle == FontStyle::Italic || s.fontStyle == FontStyle::BoldAndItalic;
    return {(style.size > 0 ? style.size : size) * pixelsPerUnit, bold, italic};
}

// Advances (kerning with the character before included) of every character at `size`.
void Advance(TextLayoutState& s, const Metrics& metrics, float size, std::vector<float>& kerns) {
    s.advances.resize(s.chars.size());
    kerns.resize(s.chars.size());
    // Zero means there is no glyph on the left to kern against. A line end or a character without
    // a glyph sets it back to zero, so kerning does not reach across either.
    unsigned previousGlyph = 0;
    CharStyle previous{-1, false, false};
    for (std::size_t i = 0; i < s.chars.size(); ++i) {
        const RichTextChar& c = s.chars[i];
        const CharStyle style = StyleOf(s, c, size, s.pixelsPerUnit);
        kerns[i] = 0;
        if (c.codepoint == '\n' || c.codepoint == '\r') {
            s.advances[i] = 0;
            previousGlyph = 0;
            continue;
        }
        int raster = 0;
        float scale = 1;
        Metrics::Raster(style.pixels, raster, scale);
        const GlyphInfo* glyph =
            metrics.font ? metrics.cache.Glyph(*metrics.font, raster, style.bold, style.italic, c.codepoint, false) : nullptr;
        if (!glyph) {
            // raster * scale is the rounded size wanted. At 20 pixels a space takes 6 and another
            // character 12. Without a font, Build's box covers 1.6 to 10.4 of those 12, which
            // leaves equal margins.
            s.advances[i] = IsSpace(c.codepoint) ? 0.3f * raster * scale : 0.6f * raster * scale;
            previousGlyph = 0;
            continue;
        }
        // A kerning pair belongs to one face at one size, so neighbours in different styles get
        // none.
        if (previousGlyph && previous.pixels == style.pixels && previous.bold == style.bold &&
            previous.italic == style.italic)
            kerns[i] = metrics.cache.Kerning(*metrics.font, raster, previousGlyph, glyph->glyphIndex) * scale;
        // The kerning is part of the advance, so line widths include it. It is also kept in
        // kerns[i], so that Build can shift the pen before it places the glyph.
        s.advances[i] = glyph->advance * scale + kerns[i];
        previousGlyph = glyph->glyphIndex;
        previous = style;
    }
}

// Breaks the characters into lines no wider than `width` pixels (when wrapping) and measures each.
void BreakLines(TextLayoutState& s, const Metrics& metrics, float size, float width, bool wrap) {
    s.lines.clear();
    const float basePixels = size * s.pixelsPerUnit;
    auto close = [&](std::size_t first, std::size_t end) {
        TextLayoutState::Line line{first, end, 0, 0, 0};
        // `last` drops trailing spaces and a '\r' from the width, so they do not push centred or
        // right-aligned text aside; a no-break space still counts. The line keeps its full range
        // up to `end`, and the dropped characters still count for its height.
        std::size_t last = end;
        while (last > first && !IsDrawn(s.chars[last - 1].codepoint) && s.chars[last - 1].codepoint != 0xA0) --last;
        float largest = 0;
        for (std::size_t i = first; i < end; ++i) {
            if (i < last) line.width += s.advances[i];
            largest = std::max(largest, StyleOf(s, s.chars[i], size, s.pixelsPerUnit).pixels);
        }
        // A line without characters, as between two '\n', takes the height of the base size
        // instead of the one-pixel height Face would give for 0.
        const FaceMetrics face = metrics.Face(largest > 0 ? largest : basePixels);
        line.height = face.lineHeight * s.lineSpacing;
        line.ascender = face.ascender;
        s.lines.push_back(line);
    };
    std::size_t lineStart = 0, lastSpace = std::string::npos;
    float pen = 0;
    for (std::size_t i = 0; i < s.chars.size(); ++i) {
        const char32_t c = s.chars[i].codepoint;
        if (c == '\n') {
            close(lineStart, i);
            lineStart = i + 1;
            lastSpace = std::string::npos;
            pen = 0;
            continue;
        }
        const float advance = s.advances[i];
        // A space does not start a new line; it may hang past the edge. `i > lineStart` makes a
        // wrapped line take at least one character, so a rectangle narrower than a letter still
        // makes progress.
        if (wrap && !IsSpace(c) && i > lineStart && pen + advance > width + kFitSlack) {
            if (lastSpace != std::string::npos && lastSpace > lineStart) {
                // The space broken at belongs to neither line. With advances of 10 and a width of
                // 50, "aaa bbbb" overflows at the second b (60 > 50.5): the line closes as "aaa"
                // and the next starts at the first b.
                close(lineStart, lastSpace);
                lineStart = lastSpace + 1;
            } else {
                close(lineStart, i);
                lineStart = i;
            }
            lastSpace = std::string::npos;
            pen = 0;
            // The characters between the break and i now stand on the new line, so the pen counts
            // them again: 10 in the example above, for the first b.
            for (std::size_t k = lineStart; k < i; ++k) pen += s.advances[k];
        }
        if (IsSpace(c)) lastSpace = i;
        pen += advance;
    }
    // The last line has no '\n' to close it. This also gives an empty text one line, and a text
    // ending in '\n' an empty last line.
    close(lineStart, s.chars.size());
}

// Whether the lines at this size fit the rectangle (`width` × `height` pixels).
bool Fits(const TextLayoutState& s, float width, float height) {
    float total = 0, widest = 0;
    for (const auto& line : s.lines) {
        total += line.height;
        widest = std::max(widest, line.width);
    }
    // The width counts even when lines may overflow horizontally, so best fit also shrinks such a
    // text to get its widest line inside.
    return total <= height + kFitSlack && widest <= width + kFitSlack;
}

void Build(TextLayoutState& s, const Metrics& metrics, std::vector<float>& kerns) {
    s.glyphs.clear();
    s.hasInk = false;
    s.inkBounds = {};
    s.placeholder = !metrics.font;
    const float ppu = s.pixelsPerUnit;
    const float width = s.rect.width * ppu, height = s.rect.height * ppu;
    const bool wrap = s.horizontal == HorizontalWrapMode::Wrap;

    int size = s.fontSize;
    if (s.bestFit) {
        // The largest size in [min, max] whose lines fit; the smallest when none does.
        int low = std::min(s.minSize, s.maxSize), high = std::max(s.minSize, s.maxSize);
        size = low;
        // Bisection, which relies on a size fitting whenever a larger one does. From 10 to 40,
        // with 21 the largest that fits, it tries 25, 17, 21, 23 and 22.
        while (low <= high) {
            const int middle = low + (high - low) / 2;
            Advance(s, metrics, static_cast<float>(middle), kerns);
            BreakLines(s, metrics, static_cast<float>(middle), width, wrap);
            if (Fits(s, width, height)) {
                size = middle;
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
    }
    s.sizeUsed = std::max(1, size);
    const float fsize = static_cast<float>(s.sizeUsed);
    // The search leaves behind the advances and lines of the last size it tried, which may be one
    // that failed (22 in the example above), so both are made again for the size chosen.
    Advance(s, metrics, fsize, kerns);
    BreakLines(s, metrics, fsize, width, wrap);

    // Lines that do not fit whole are left out, unless they may overflow.
    std::size_t kept = s.lines.size();
    float block = 0;
    for (std::size_t i = 0; i < s.lines.size(); ++i) {
        // The first line that passes the bottom ends the text, even if a later, smaller one would
        // fit. With a height of 50 and lines of 24, two are kept (72 > 50.5). `block` sums only
        // the kept lines, so alignment places what is shown.
        if (s.vertical == VerticalWrapMode::Truncate && block + s.lines[i].height > height + kFitSlack) {
            kept = i;
            break;
        }
        block += s.lines[i].height;
    }
    const int anchor = static_cast<int>(s.alignment);
    // This relies on the order of TextAnchor: MiddleRight is 5, so column 2 and row 1.
    const int column = anchor % 3, row = anchor / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    // y grows upwards, and lineTop starts as the top of the first line. For a height of 100 and a
    // block of 40 it is 100, 70 or 40. An overflowing block in the middle row passes both edges by
    // the same amount.
    float lineTop = row == 0 ? height : row == 1 ? (height + block) * 0.5f : block;
    for (std::size_t l = 0; l < kept; ++l) {
        const auto& line = s.lines[l];
        const float x0 = std::round(column == 0 ? 0 : column == 1 ? (width - line.width) * 0.5f : width - line.width);
        // Only the baseline is rounded. lineTop keeps its fraction, so rounding does not add up
        // over many lines.
        const float baseline = std::round(lineTop - line.ascender);
        lineTop -= line.height;
        float pen = x0;
        for (std::size_t i = line.first; i < line.end; ++i) {
            const RichTextChar& c = s.chars[i];
            pen += kerns[i];
            const float advance = s.advances[i] - kerns[i];
            if (IsDrawn(c.codepoint)) {
                const CharStyle style = StyleOf(s, c, fsize, ppu);
                LaidGlyph laid{};
                laid.style = c.style;
                laid.atlasX = -1;
                if (metrics.font) {
                    int raster = 0;
                    float scale = 1;
                    Metrics::Raster(style.pixels, raster, scale);
                    const GlyphInfo* glyph =
                        metrics.cache.Glyph(*metrics.font, raster, style.bold, style.italic, c.codepoint, true);
                    if (glyph && glyph->atlasX >= 0 && glyph->width > 0 && glyph->height > 0) {
                        laid.atlasX = glyph->atlasX;
                        laid.atlasY = glyph->atlasY;
                        laid.width = glyph->width;
                        laid.height = glyph->height;
                        // glyph->top is measured from the baseline up to the bitmap's top, so top
                        // - height is its bottom edge: top 15 and height 20 reach 5 below the
                        // baseline. Dividing by ppu turns pixels back into the text's units.
                        laid.quad = {s.rect.x + (pen + static_cast<float>(glyph->left) * scale) / ppu,
                                     s.rect.y + (baseline + static_cast<float>(glyph->top - glyph->height) * scale) / ppu,
                                     static_cast<float>(glyph->width) * scale / ppu,
                                     static_cast<float>(glyph->height) * scale / ppu};
                    }
                } else {
                    // A box where the character would be: about a letter's ink.
                    const float p = style.pixels;
                    laid.quad = {s.rect.x + (pen + 0.08f * p) / ppu, s.rect.y + baseline / ppu, 0.44f * p / ppu,
                                 0.7f * p / ppu};
                }
                // A glyph without a bitmap has left its quad at zero size, so it is dropped here
                // but still moves the pen.
                if (laid.quad.width > 0 && laid.quad.height > 0) {
                    s.inkBounds = s.hasInk ? Rect::MinMax(std::min(s.inkBounds.xMin(), laid.quad.xMin()),
                                                          std::min(s.inkBounds.yMin(), laid.quad.yMin()),
                                                          std::max(s.inkBounds.xMax(), laid.quad.xMax()),
                                                          std::max(s.inkBounds.yMax(), laid.quad.yMax()))
                                           : laid.quad;
                    s.hasInk = true;
                    s.glyphs.push_back(laid);
                }
            }
            pen += advance;
        }
    }
}

// The kerning scratch of the layout, kept for the thread so that laying texts out allocates nothing once grown.
std::vector<float>& KernScratch() {
    thread_local std::vector<float> kerns;
    return kerns;
}

}  // namespace

Text::Text() = default;
Text::~Text() = default;

// Compares the layout's inputs with the copies kept from last time and builds only on a
// difference. A new input must be both compared and copied here, or changes to it would not show.
// The text's colour is left out because Draw applies it. The result is the text's own state, which
// the next layout overwrites.
TextLayoutState& Text::LaidOut(UiSystem& ui, const Rect& rect, float pixelsPerUnit) {
    if (!m_Layout) m_Layout = std::make_unique<TextLayoutState>();
    TextLayoutState& s = *m_Layout;
    Font* used = font ? font.get() : ui.defaultFont();
    // A font without a face counts as no font: its id becomes 0, and boxes are laid out until the
    // face is there.
    if (used && !used->face()) used = nullptr;
    const int fontId = used ? used->GetInstanceID() : 0;
    GlyphCache& cache = ui.glyphs();
    const bool same = s.valid && s.generation == cache.generation() && s.fontId == fontId && s.fontSize == fontSize &&
                      s.fontStyle == fontStyle && s.lineSpacing == lineSpacing && s.rich == supportRichText &&
                      s.alignment == alignment && s.horizontal == horizontalOverflow && s.vertical == verticalOverflow &&
                      s.bestFit == resizeTextForBestFit && s.minSize == resizeTextMinSize &&
                      s.maxSize == resizeTextMaxSize && s.rect == rect && s.pixelsPerUnit == pixelsPerUnit &&
                      s.text == text;
    if (same) return s;
    s.text = text;
    s.fontId = fontId;
    s.fontSize = fontSize;
    s.fontStyle = fontStyle;
    s.lineSpacing = lineSpacing;
    s.rich = supportRichText;
    s.alignment = alignment;
    s.horizontal = horizontalOverflow;
    s.vertical = verticalOverflow;
    s.bestFit = resizeTextForBestFit;
    s.minSize = resizeTextMinSize;
    s.maxSize = resizeTextMaxSize;
    s.rect = rect;
    // Build divides by this, so zero or less becomes 1.
    s.pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 1;
    ParseRichText(text, supportRichText, s.chars, s.styles);
    const Metrics metrics{cache, used};
    // A full atlas starts again while glyphs are placed: the earlier ones are gone, so once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Read before Build and stored after it. If the atlas restarts in the second pass too, the
        // stored number no longer matches the cache's, so the next call lays out again instead of
        // reusing stale atlas positions.
        const unsigned generation = cache.generation();
        Build(s, metrics, KernScratch());
        s.generation = generation;
        if (cache.generation() == generation) break;
    }
    s.valid = true;
    return s;
}

namespace {
// Measuring at the scale last laid out lets the queries below reuse the drawn layout; another
// scale would replace it and make Draw build again.
float LastPixelsPerUnit(const std::unique_ptr<TextLayoutState>& layout) {
    return layout && layout->valid ? layout->pixelsPerUnit : 1.0f;
}
}  // namespace

float Text::preferredWidth() {
    UiSystem& ui = UiSystem::Of(gameObject().world());
    // A separate state, so that measuring leaves the kept layout alone. Lines end only at '\n',
    // and fontSize is used even with best fit. A widest line of 240 pixels at 2 pixels a unit
    // gives 120.
    TextLayoutState probe;
    probe.text = text;
    probe.fontSize = fontSize;
    probe.fontStyle = fontStyle;
    probe.lineSpacing = lineSpacing;
    probe.rich = supportRichText;
    probe.pixelsPerUnit = LastPixelsPerUnit(m_Layout);
    ParseRichText(text, supportRichText, probe.chars, probe.styles);
    Font* used = font ? font.get() : ui.defaultFont();
    if (used && !used->face()) used = nullptr;
    const Metrics metrics{ui.glyphs(), used};
    std::vector<float> kerns;
    Advance(probe, metrics, static_cast<float>(fontSize), kerns);
    BreakLines(probe, metrics, static_cast<float>(fontSize), 0, false);
    float widest = 0;
    for (const auto& line : probe.lines) widest = std::max(widest, line.width);
    return widest / probe.pixelsPerUnit;
}

float Text::preferredHeight() {
    UiSystem& ui = UiSystem::Of(gameObject().world());
    TextLayoutState& s = LaidOut(ui, rectTransform().rect(), LastPixelsPerUnit(m_Layout));
    float total = 0;
    // s.lines still holds the lines that truncation left without glyphs, so the sum is the height
    // the whole text needs, not the height shown.
    for (const auto& line : s.lines) total += line.height;
    return total / s.pixelsPerUnit;
}

Rect Text::textBounds() {
    UiSystem& ui = UiSystem::Of(gameObject().world());
    TextLayoutState& s = LaidOut(ui, rectTransform().rect(), LastPixelsPerUnit(m_Layout));
    return s.hasInk ? s.inkBounds : Rect();
}

int Text::fontSizeUsed() {
    UiSystem& ui = UiSystem::Of(gameObject().world());
    return LaidOut(ui, rectTransform().rect(), LastPixelsPerUnit(m_Layout)).sizeUsed;
}

void Text::Draw(GraphicDraw& draw) {
    if (text.empty()) return;
    TextLayoutState& s = LaidOut(draw.ui, draw.rect, draw.pixelsPerUnit);
    if (s.glyphs.empty()) return;
    if (s.placeholder) {
        // No font: hollow boxes stand for the characters, so the missing font shows.
        for (const LaidGlyph& glyph : s.glyphs) {
            const RichTextStyle& style = s.styles[glyph.style];
            // A tag's colour replaces the text's, but its alpha is multiplied by the text's, so
            // fading the text fades tagged characters too: 0.5 and 0.5 give 0.25.
            const Color32 c = VertexColor(style.hasColor ? Color(style.color.r, style.color.g, style.color.b,
                                                                 style.color.a * color.a)
                                                         : color,
                                          draw);
            const Rect& q = glyph.quad;
            const Vector2 p[4] = {draw.toScreen({q.xMin(), q.yMin()}), draw.toScreen({q.xMin(), q.yMax()}),
                                  draw.toScreen({q.xMax(), q.yMax()}), draw.toScreen({q.xMax(), q.yMin()})};
            for (int i = 0; i < 4; ++i) draw.list.AddLine(p[i], p[(i + 1) % 4], 1.0f, c);
        }
        return;
    }
    const CoverageImage& atlas = draw.ui.glyphs().atlas();
    draw.list.SetCoverage(&atlas);
    const float invWidth = 1.0f / static_cast<float>(atlas.width), invHeight = 1.0f / static_cast<float>(atlas.height);
    const bool snap = draw.toScreen.axisAligned();
    const int count = static_cast<int>(s.glyphs.size());
    ScreenDrawList::Span span = draw.list.Add(kGlyphScreenTexture, count * 4, count * 6);
    for (int g = 0; g < count; ++g) {
        const LaidGlyph& glyph = s.glyphs[static_cast<std::size_t>(g)];
        const RichTextStyle& style = s.styles[glyph.style];
        const Color32 c = VertexColor(
            style.hasColor ? Color(style.color.r, style.color.g, style.color.b, style.color.a * color.a) : color, draw);
        const Rect& q = glyph.quad;
        Vector2 corners[4];
        if (snap) {
            // On whole pixels, so that each texel of the atlas lands on one pixel of the screen.
            Vector2 low = draw.toScreen({q.xMin(), q.yMin()});
            const Vector2 high = draw.toScreen({q.xMax(), q.yMax()});
            // The extent is measured before the corner moves and is then kept. Rounding both
            // corners on their own could make the glyph a pixel wider or narrower.
            const Vector2 extent = high - low;
            low = {std::round(low.x), std::round(low.y)};
            corners[0] = low;
            corners[1] = {low.x, low.y + extent.y};
            corners[2] = low + extent;
            corners[3] = {low.x + extent.x, low.y};
        } else {
            corners[0] = draw.toScreen({q.xMin(), q.yMin()});
            corners[1] = draw.toScreen({q.xMin(), q.yMax()});
            corners[2] = draw.toScreen({q.xMax(), q.yMax()});
            corners[3] = draw.toScreen({q.xMax(), q.yMin()});
        }
        const float u0 = static_cast<float>(glyph.atlasX) * invWidth, v0 = static_cast<float>(glyph.atlasY) * invHeight;
        const float u1 = static_cast<float>(glyph.atlasX + glyph.width) * invWidth;
        const float v1 = static_cast<float>(glyph.atlasY + glyph.height) * invHeight;
        // Same order as the corners, so atlasY belongs to the quad's yMin edge. Reordering one
        // array without the other would twist the glyph.
        const Vector2 uvs[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
        ScreenVertex* v = span.vertices + g * 4;
        for (int k = 0; k < 4; ++k) {
            v[k].position = corners[k];
            v[k].uv = uvs[k];
            v[k].color = c;
            v[k].glyph = 1;
        }
        constexpr std::uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};
        // Indices count from the span's first vertex: glyph 2 gives base plus 8, 9, 10, 8, 10, 11.
        for (int k = 0; k < 6; ++k) span.indices[g * 6 + k] = span.base + static_cast<std::uint32_t>(g * 4) + kQuad[k];
    }
}

}  // namespace engine

// m_Layout is not among the reflected members, since LaidOut makes it again from these.
TARROW_REFLECT(engine::Text, engine::Graphic, [](auto& c) {
    TARROW_FIELD(text);
    TARROW_FIELD(font);
    TARROW_FIELD(fontSize);
    TARROW_FIELD(fontStyle);
    TARROW_FIELD(lineSpacing);
    TARROW_FIELD(supportRichText);
    TARROW_FIELD(alignment);
    TARROW_FIELD(horizontalOverflow);
    TARROW_FIELD(verticalOverflow);
    TARROW_FIELD(resizeTextForBestFit);
    TARROW_FIELD(resizeTextMinSize);
    TARROW_FIELD(resizeTextMaxSize);
});
