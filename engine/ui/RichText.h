// Rich text: the tags a text may carry, <color=#RRGGBB>, <color=#RRGGBBAA>, <color=name> (aqua, black, blue,
// brown, cyan, darkblue, fuchsia, green, grey, lightblue, lime, magenta, maroon, navy, olive, orange, purple,
// red, silver, teal, white, yellow), <b>, <i> and <size=N>, nested, each closed by its own closing tag
// (</color>, </b>, </i>, </size>). Only a well-formed tag closed in order is a tag; anything else (an unknown or
// misspelt tag, a broken value, a tag left open, a closing tag out of order) is plain text, drawn as written.
// Texts are UTF-8; a malformed sequence reads as U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"

namespace engine {

struct RichTextStyle {
    bool hasColor = false;
    Color color;
    bool bold = false;
    bool italic = false;
    float size = 0;  // 0: the text's own size
};

struct RichTextChar {
    char32_t codepoint;
    std::uint32_t style;  // index into the styles
};

// The characters of `text` to draw, each with its style (styles[0] is the plain one). Tags are read only when
// `rich`. The lists are cleared and refilled, so a caller that keeps them allocates nothing once they are grown.
void ParseRichText(std::string_view text, bool rich, std::vector<RichTextChar>& chars,
                   std::vector<RichTextStyle>& styles);
// The drawn characters of `text` as UTF-8: the text without its tags.
std::string StripRichText(std::string_view text);
// A colour of the named list above (lower case), or false.
bool NamedColor(std::string_view name, Color& color);

}  // namespace engine
