// An image: a sprite (or plain colour without one) drawn over its rectangle, stretched (Simple), nine-sliced
// with the sprite's border (Sliced), or cut to a share of it (Filled: horizontally, vertically, or radially
// about a corner, an edge or the centre, as a bar or a dial fills). Tinted by its colour.
#pragma once

#include "engine/core/EnumNames.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic {
public:
    Ref<Sprite> sprite;
    ImageType type = ImageType::Simple;
    bool preserveAspect = false;  // Simple and Filled: the sprite's shape, as large as fits, placed by the pivot
    bool fillCenter = true;       // Sliced: draw the middle too
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1;         // 0 … 1
    bool fillClockwise = true;    // radial fills
    // Where a fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial90 (the corner it turns
    // about): 0 bottom left, 1 top left, 2 top right, 3 bottom right. Radial180 (the edge it turns about) and
    // Radial360 (the edge it starts from): 0 bottom, 1 left, 2 top, 3 right for Radial180; 0 bottom, 1 right,
    // 2 top, 3 left for Radial360.
    int fillOrigin = 0;

    void Draw(GraphicDraw& draw) override;
};

// A texture by name (an image of the asset folders, or a render texture) drawn over the rectangle through a uv
// rectangle; moving the rectangle scrolls the picture (textures repeat), as a compass strip does.
class RawImage : public Graphic {
public:
    std::string texture;
    Rect uvRect{0, 0, 1, 1};

    void Draw(GraphicDraw& draw) override;

private:
    ScreenTextureId m_TextureId = -2;
    std::string m_InternedName;
};

}  // namespace engine

TARROW_ENUM(engine::ImageType, {{"Simple", engine::ImageType::Simple},
                                {"Sliced", engine::ImageType::Sliced},
                                {"Filled", engine::ImageType::Filled}});
TARROW_ENUM(engine::FillMethod, {{"Horizontal", engine::FillMethod::Horizontal},
                                 {"Vertical", engine::FillMethod::Vertical},
                                 {"Radial90", engine::FillMethod::Radial90},
                                 {"Radial180", engine::FillMethod::Radial180},
                                 {"Radial360", engine::FillMethod::Radial360}});
