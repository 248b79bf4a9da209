// Two passes over the text: the first finds the well-formed tags and pairs each opening tag with the closing tag
// of its kind that closes it in order; the second decodes the characters between them under the style the
// paired tags make. Tags that find no partner stay text.
#include "engine/ui/RichText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace engine {
namespace {

enum class TagKind : std::uint8_t { Color, Bold, Italic, Size };

struct Tag {
    std::size_t begin = 0, end = 0;  // bytes [begin, end) of the text, the angle brackets included
    TagKind kind = TagKind::Bold;
    bool closing = false;
    // Set on both halves of a pair by the first pass; tags without it are dropped before the
    // second.
    bool paired = false;
    Color color;
    float size = 0;
};

constexpr std::size_t kLongestTag = 32;  // "<color=#RRGGBBAA>" and the like; longer is text
constexpr float kLargestSize = 1000;

struct NamedEntry {
    const char* name;
    std::uint32_t rgb;
};
// Colours are packed as 0xRRGGBB; NamedColor takes them apart and gives them full alpha.
constexpr NamedEntry kNamedColors[] = {
    {"aqua", 0x00ffff},   {"black", 0x000000},   {"blue", 0x0000ff},     {"brown", 0xa52a2a},  {"cyan", 0x00ffff},
    {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff}, {"green", 0x008000},  {"grey", 0x808080},   {"lightblue", 0xadd8e6},
    {"lime", 0x00ff00},   {"magenta", 0xff00ff}, {"maroon", 0x800000},   {"navy", 0x000080},   {"olive", 0x808000},
    {"orange", 0xffa500}, {"purple", 0x800080},  {"red", 0xff0000},      {"silver", 0xc0c0c0}, {"teal", 0x008080},
    {"white", 0xffffff},  {"yellow", 0xffff00},
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool HexColor(std::string_view hex, Color& color) {
    // Only even lengths pass, so the loop can read digits two at a time without running past the
    // end.
    if (hex.size() != 6 && hex.size() != 8) return false;
    // Six digits leave alpha at 1. For ff8000 the channels come out as 1, 128/255 (about 0.5) and
    // 0. `color` is written only once every digit has been read.
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        channels[i / 2] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    color = Color(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // Folds only A to Z, whatever the locale; other bytes must match exactly.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x) == (y >= 'A' && y <= 'Z' ? y - 'A' + 'a' : y);
           });
}

// A value may be written in double quotes.
std::string_view Unquoted(std::string_view value) {
    // The length test stops a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return value.substr(1, value.size() - 2);
    return value;
}

// The tag that starts at `text[at]` ('<'), if it is one.
bool ReadTag(std::string_view text, std::size_t at, Tag& tag) {
    const std::size_t close = text.find('>', at + 1);
    // The length counts both angle brackets. The limit also keeps a stray '<' in front of a long
    // text from being taken for a tag.
    if (close == std::string_view::npos || close - at + 1 > kLongestTag) return false;
    std::string_view inside = text.substr(at + 1, close - at - 1);
    tag = Tag{};
    tag.begin = at;
    tag.end = close + 1;
    if (!inside.empty() && inside.front() == '/') {
        tag.closing = true;
        inside.remove_prefix(1);
    }
    const std::size_t equals = inside.find('=');
    // Without an equals sign the position is npos, and substr then takes all of it as the name.
    const std::string_view name = inside.substr(0, equals);
    const bool hasValue = equals != std::string_view::npos;
    const std::string_view value = hasValue ? Unquoted(inside.substr(equals + 1)) : std::string_view();
    if (EqualsIgnoringCase(name, "b") || EqualsIgnoringCase(name, "i")) {
        // Bold and italic take no value, so one written with a value stays text.
        if (hasValue) return false;
        tag.kind = EqualsIgnoringCase(name, "b") ? TagKind::Bold : TagKind::Italic;
        return true;
    }
    if (EqualsIgnoringCase(name, "color")) {
        tag.kind = TagKind::Color;
        if (tag.closing) return !hasValue;
        if (!hasValue || value.empty()) return false;
        // The quotes are already off, so a quoted hex colour works like a bare one.
        if (value.front() == '#') return HexColor(value.substr(1), tag.color);
        return NamedColor(value, tag.color);
    }
    if (EqualsIgnoringCase(name, "size")) {
        tag.kind = TagKind::Size;
        if (tag.closing) return !hasValue;
        if (!hasValue || value.empty()) return false;
        float size = 0;
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
        // The number must use up the whole value: 12px stops at the p and is refused. Writing the
        // test as !(size > 0) refuses NaN as well as zero and negatives.
        if (error != std::errc() || end != value.data() + value.size() || !(size > 0) || size > kLargestSize)
            return false;
        tag.size = size;
        return true;
    }
    return false;
}

// One character from `text[at]`, moving `at` past it; U+FFFD for a malformed sequence (one byte consumed).
char32_t DecodeUtf8(std::string_view text, std::size_t& at) {
    // Read as unsigned, since plain char may be signed and bytes from 0x80 up would then turn
    // negative in the comparisons.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    if (first < 0x80) {
        ++at;
        return first;
    }
    int length = 0;
    char32_t value = 0;
    // The lead byte's high bits give the length and its low bits the first part of the value. E2
    // 82 AC starts with 2, becomes 0x82 after the second byte and 0x20AC after the third.
    if ((first & 0xE0) == 0xC0) length = 2, value = first & 0x1F;
    else if ((first & 0xF0) == 0xE0) length = 3, value = first & 0x0F;
    else if ((first & 0xF8) == 0xF0) length = 4, value = first & 0x07;
    // Length 0 is a byte that cannot begin a character. The size test comes before the following
    // bytes are read, so a sequence cut off by the end of the text is not read past it.
    if (!length || at + static_cast<std::size_t>(length) > text.size()) {
        ++at;
        return 0xFFFD;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80) {
            // Stepping over the lead byte alone lets the next one be tried as a start: C3 41 gives
            // U+FFFD and then A.
            ++at;
            return 0xFFFD;
        }
        value = (value << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are malformed too.
    constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // The table holds the smallest value that needs each length: C0 AF decodes to 0x2F, below the
    // 0x80 that two bytes begin at, and is refused.
    if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++at;
        return 0xFFFD;
    }
    at += static_cast<std::size_t>(length);
    return value;
}

// Scratch of the tag pass; kept per thread so that a steady frame allocates nothing.
struct TagScratch {
    std::vector<Tag> tags;
    // Positions in `tags` rather than pointers, because that vector may move its storage as it
    // grows.
    std::vector<std::size_t> open;
    // The styles to go back to, one for each opening tag still in force.
    std::vector<std::uint32_t> styleStack;
};

}  // namespace

bool NamedColor(std::string_view name, Color& color) {
    for (const NamedEntry& entry : kNamedColors)
        if (EqualsIgnoringCase(name, entry.name)) {
            color = Color(static_cast<float>((entry.rgb >> 16) & 0xFF) / 255.0f,
                          static_cast<float>((entry.rgb >> 8) & 0xFF) / 255.0f,
                          static_cast<float>(entry.rgb & 0xFF) / 255.0f, 1);
            return true;
        }
    return false;
}

void ParseRichText(std::string_view text, bool rich, std::vector<RichTextChar>& chars,
                   std::vector<RichTextStyle>& styles) {
    chars.clear();
    styles.clear();
    // Style 0 is the plain one, used outside all tags. Characters refer to styles by index, so it
    // must come first.
    styles.push_back({});
    thread_local TagScratch scratch;
    std::vector<Tag>& tags = scratch.tags;
    tags.clear();
    // Otherwise `tags` stays empty and the second pass takes every byte as text, angle brackets
    // included.
    if (rich) {
        // Pass 1: the well-formed tags, each closing tag paired with the innermost open tag when that is of its
        // kind; a closing tag of another kind, and tags still open at the end, are text.
        std::vector<std::size_t>& open = scratch.open;
        open.clear();
        for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
            Tag tag;
            // The search goes on from the next byte, so a '<' that starts no tag does not hide a
            // real tag shortly after it.
            if (!ReadTag(text, at, tag)) continue;
            if (!tag.closing) {
                // The index the tag is about to get, so it is taken before the push.
                open.push_back(tags.size());
                tags.push_back(tag);
            } else if (!open.empty() && tags[open.back()].kind == tag.kind) {
                // With bold opened and then italic, a closing bold finds italic innermost and is
                // left as text; a closing italic after it does pair, and the bold opener ends up
                // unpaired.
                tags[open.back()].paired = true;
                tag.paired = true;
                open.pop_back();
                tags.push_back(tag);
            }
            // Leaves `at` on the tag's '>', so the loop's search resumes just behind it.
            at = tag.end - 1;
        }
        // Done only after the scan, since `open` holds indices into this vector. The order is
        // kept, which lets the second pass follow the tags with a single cursor.
        std::erase_if(tags, [](const Tag& tag) { return !tag.paired; });
    }
    // Pass 2: the characters, each under the style of the tags around it.
    std::vector<std::uint32_t>& stack = scratch.styleStack;
    stack.clear();
    std::uint32_t style = 0;
    std::size_t next = 0;
    // No step in the loop head: a tag moves `at` to its end, and DecodeUtf8 moves it by at least
    // one byte.
    for (std::size_t at = 0; at < text.size();) {
        // The cursor cannot miss a tag, because '<' is never a continuation byte and so no decoded
        // character runs over one.
        if (next < tags.size() && tags[next].begin == at) {
            const Tag& tag = tags[next++];
            if (tag.closing) {
                // Goes back to the style in force before the matching opening tag, which that tag
                // put on the stack.
                style = stack.empty() ? 0 : stack.back();
                if (!stack.empty()) stack.pop_back();
            } else {
                stack.push_back(style);
                // Starts from a copy of the surrounding style, so nested tags add up: size 20
                // inside bold gives style 1 bold and style 2 bold at 20, and closing the size
                // returns to 1. It has to be a copy, as the push_back below may move the vector's
                // storage.
                RichTextStyle made = styles[style];
                switch (tag.kind) {
                    case TagKind::Color: made.hasColor = true, made.color = tag.color; break;
                    case TagKind::Bold: made.bold = true; break;
                    case TagKind::Italic: made.italic = true; break;
                    case TagKind::Size: made.size = tag.size; break;
                }
                style = static_cast<std::uint32_t>(styles.size());
                styles.push_back(made);
            }
            at = tag.end;
            continue;
        }
        chars.push_back({DecodeUtf8(text, at), style});
    }
}

std::string StripRichText(std::string_view text) {
    std::vector<RichTextChar> chars;
    std::vector<RichTextStyle> styles;
    // Parsing it as rich text drops just the paired tags; tags that stay text remain in the
    // result, and malformed bytes come out as an encoded U+FFFD.
    ParseRichText(text, true, chars, styles);
    std::string out;
    for (const RichTextChar& c : chars) {
        const char32_t v = c.codepoint;
        // Encodes each character again in the shortest form for its range: 0x20AC becomes E2 82
        // AC. DecodeUtf8 yields no surrogates and nothing above 0x10FFFF, so four ranges cover
        // every value.
        if (v < 0x80) {
            out += static_cast<char>(v);
        } else if (v < 0x800) {
            out += static_cast<char>(0xC0 | (v >> 6));
            out += static_cast<char>(0x80 | (v & 0x3F));
        } else if (v < 0x10000) {
            out += static_cast<char>(0xE0 | (v >> 12));
            out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (v & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (v >> 18));
            out += static_cast<char>(0x80 | ((v >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (v & 0x3F));
        }
    }
    return out;
}

}  // namespace engine
