// Private to engine/ui: a text laid out in its rectangle, glyph by glyph, kept until anything it was laid out
// from changes (the text, its settings, its rectangle, its size on the screen, the atlas's generation).
#pragma once

#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"

namespace engine {

class GlyphCache;

struct LaidGlyph {
    Rect quad;              // in the text's own space
    int atlasX, atlasY, width, height;
    std::uint32_t style;    // its rich-text style
};

struct TextLayoutState {
    // What it was laid out from.
    std::string text;
    int fontId = 0;
    int fontSize = 0;
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 0;
    bool rich = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontal = HorizontalWrapMode::Wrap;
    VerticalWrapMode vertical = VerticalWrapMode::Truncate;
    bool bestFit = false;
    int minSize = 0, maxSize = 0;
    Rect rect;
    float pixelsPerUnit = 0;
    unsigned generation = 0;
    bool valid = false;

    // What came of it.
    std::vector<RichTextChar> chars;
    std::vector<RichTextStyle> styles;
    std::vector<LaidGlyph> glyphs;
    Rect inkBounds;
    bool hasInk = false;
    int sizeUsed = 0;
    bool placeholder = false;  // no font could be had: boxes stand for the characters

    // Scratch of the line breaker, kept to spare allocations.
    struct Line {
        std::size_t first, end;  // characters [first, end)
        float width;             // pixels, trailing spaces left out
        float height, ascender;
    };
    std::vector<Line> lines;
    std::vector<float> advances;  // per character, pixels, kerning included
};

}  // namespace engine
