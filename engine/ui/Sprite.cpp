/*
 * Ties a rectangle of a texture, in pixels, to what drawing needs: texture coordinates and a
 * texture id. Measure runs as a load check on each sprite asset, reads the texture's size, fills
 * in a missing rect and rejects bad values. uv depends on the size it stored, while textureId
 * works from the name alone.
 */
#include "engine/ui/Sprite.h"

#include "engine/core/Reflection.h"
#include "engine/data/Data.h"
#include "engine/render/TextureFiles.h"

namespace engine {

Rect Sprite::uv() const {
    // Until Measure has found the size, the whole texture is used, which also avoids dividing by
    // zero.
    if (m_TextureWidth <= 0 || m_TextureHeight <= 0) return {0, 0, 1, 1};
    const float w = static_cast<float>(m_TextureWidth), h = static_cast<float>(m_TextureHeight);
    // A rect of (32, 0, 32, 64) in a 128 × 64 texture gives (0.25, 0, 0.25, 1).
    return {rect.x / w, rect.y / h, rect.width / w, rect.height / h};
}

ScreenTextureId Sprite::textureId() const {
    // The id is cached with its name, so changing texture looks it up again.
    if (m_TextureId < 0 || m_InternedName != texture) {
        m_InternedName = texture;
        m_TextureId = ScreenTexture(texture);
    }
    return m_TextureId;
}

bool Sprite::Measure(std::string& why) {
    if (texture.empty()) {
        why = "names no texture";
        return false;
    }
    auto file = FindTextureFile(texture, why);
    if (!file) return false;
    m_TextureWidth = file->width;
    m_TextureHeight = file->height;
    const float w = static_cast<float>(file->width), h = static_cast<float>(file->height);
    // A rect without area means the whole texture; its x and y are replaced too.
    if (rect.width <= 0 || rect.height <= 0) rect = {0, 0, w, h};
    if (rect.x < 0 || rect.y < 0 || rect.xMax() > w || rect.yMax() > h) {
        why = "its rect (" + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " + std::to_string(rect.width) +
              " × " + std::to_string(rect.height) + ") reaches outside " + file->file + " (" + std::to_string(file->width) +
              " × " + std::to_string(file->height) + " pixels)";
        return false;
    }
    // Opposite borders may meet but not overlap: 8 and 8 fit a width of 16, 8 and 9 do not.
    if (border.x < 0 || border.y < 0 || border.z < 0 || border.w < 0 || border.x + border.z > rect.width ||
        border.y + border.w > rect.height) {
        why = "its border (left, bottom, right, top) must be 0 or more and fit inside its rect";
        return false;
    }
    // Written as a negation so that NaN fails too.
    if (!(pixelsPerUnit > 0)) {
        why = "pixelsPerUnit must be above 0";
        return false;
    }
    return true;
}

namespace {
// Initialising this constant registers the check before any call is made to it.
const bool kSpriteMeasured = RegisterAssetLoadCheck<Sprite>([](Sprite& sprite, AssetCheck& check) {
    std::string why;
    if (!sprite.Measure(why))
        check.Error("/fields", "sprite texture \"" + sprite.texture + "\": " + why +
                                   " (the game's pictures are made at build time: cmake --build <build folder> "
                                   "--target texture_assets)");
});
}  // namespace

}  // namespace engine

TARROW_REFLECT(engine::Sprite, engine::Object, [](auto& c) {
    TARROW_FIELD(texture);
    TARROW_FIELD(rect);
    TARROW_FIELD(border);
    TARROW_FIELD(pixelsPerUnit);
});
