// A text: UTF-8 laid out in its rectangle with a font at a size (or the largest size between two that fits, with
// best fit), aligned to one of nine anchors, wrapped at the rectangle's width or left to overflow, with line
// spacing, and rich-text tags for colour, bold, italic and size (engine/ui/RichText.h). Glyphs are rasterised by
// FreeType at the size they take on the screen, with kerning, into the interface's glyph atlas.
#pragma once

#include <memory>
#include <string>

#include "engine/core/EnumNames.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextLayoutState;  // the laid-out glyphs (internal)

class Text : public Graphic {
public:
    std::string text;
    Ref<Font> font;  // none: Font::kDefaultFont
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1;
    bool supportRichText = true;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;  // Truncate: lines that do not fit are left out
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    Text();
    ~Text() override;

    // Measured at the size the text last drew at on the screen (one pixel a unit before it has drawn), in the
    // units of its own space: its width on one line unwrapped, its height wrapped at its rectangle's width.
    float preferredWidth();
    float preferredHeight();
    // Where its glyphs' ink lies in its own space, as laid out now for its rectangle; empty for no glyphs.
    Rect textBounds();
    // The size best fit chose (fontSize without it), as laid out now.
    int fontSizeUsed();

    void Draw(GraphicDraw& draw) override;

private:
    // Lays the text out for its rectangle at this many screen pixels a unit, unless it already is.
    TextLayoutState& LaidOut(UiSystem& ui, const Rect& rect, float pixelsPerUnit);
    std::unique_ptr<TextLayoutState> m_Layout;
};

}  // namespace engine

TARROW_ENUM(engine::FontStyle, {{"Normal", engine::FontStyle::Normal},
                                {"Bold", engine::FontStyle::Bold},
                                {"Italic", engine::FontStyle::Italic},
                                {"BoldAndItalic", engine::FontStyle::BoldAndItalic}});
TARROW_ENUM(engine::TextAnchor, {{"UpperLeft", engine::TextAnchor::UpperLeft},
                                 {"UpperCenter", engine::TextAnchor::UpperCenter},
                                 {"UpperRight", engine::TextAnchor::UpperRight},
                                 {"MiddleLeft", engine::TextAnchor::MiddleLeft},
                                 {"MiddleCenter", engine::TextAnchor::MiddleCenter},
                                 {"MiddleRight", engine::TextAnchor::MiddleRight},
                                 {"LowerLeft", engine::TextAnchor::LowerLeft},
                                 {"LowerCenter", engine::TextAnchor::LowerCenter},
                                 {"LowerRight", engine::TextAnchor::LowerRight}});
TARROW_ENUM(engine::HorizontalWrapMode, {{"Wrap", engine::HorizontalWrapMode::Wrap},
                                         {"Overflow", engine::HorizontalWrapMode::Overflow}});
TARROW_ENUM(engine::VerticalWrapMode, {{"Truncate", engine::VerticalWrapMode::Truncate},
                                       {"Overflow", engine::VerticalWrapMode::Overflow}});
