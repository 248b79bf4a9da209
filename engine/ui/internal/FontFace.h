// Private to engine/ui: a font's FreeType face. Each face has a FreeType library of its own (FreeType's objects
// are not shared between threads), made on the main thread when the font is first drawn with.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/ui/Font.h"

namespace engine {

struct Font::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int pixels = 0;  // the size the face is set to now

    ~Face();
    // Sets the face to `pixels` pixels per em, unless it is already.
    bool SetPixels(int size);
};

}  // namespace engine
