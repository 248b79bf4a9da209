// A sprite: a rectangle of a texture (a whole picture, or one cell of an atlas) with a border for nine-slice
// scaling, as a named asset: {"type": "Sprite", "fields": {"texture": "textures/ui/hud", "rect": {...},
// "border": [8, 8, 8, 8]}}. Its texture is measured when the file is read: a missing or unreadable picture, or
// a rectangle or border outside it, refuses the file with the reason.
#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/math/Vector.h"
#include "engine/render/ScreenLayer.h"
#include "engine/ui/Rect.h"

namespace engine {

class Sprite : public Object {
public:
    std::string texture;            // the texture's name, as materials name theirs
    Rect rect;                      // pixels from the picture's bottom-left corner; empty means the whole picture
    Vector4 border;                 // nine-slice border in pixels: left, bottom, right, top
    float pixelsPerUnit = 100;      // with a canvas's reference pixels per unit, how big the border draws

    // The rectangle as fractions of the picture (its uv), and the picture's size, once measured.
    Rect uv() const;
    Vector2 textureSize() const { return {static_cast<float>(m_TextureWidth), static_cast<float>(m_TextureHeight)}; }
    // The rectangle's size in pixels.
    Vector2 size() const { return {rect.width, rect.height}; }
    ScreenTextureId textureId() const;
    // Measures the texture: false, with the reason, when it cannot be read (also a rectangle or border beyond it).
    bool Measure(std::string& why);

private:
    int m_TextureWidth = 0, m_TextureHeight = 0;
    mutable ScreenTextureId m_TextureId = -2;  // interned on first draw
    mutable std::string m_InternedName;
};

}  // namespace engine
