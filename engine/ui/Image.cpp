// The images' geometry: one quad (Simple, a raw image), nine (Sliced), or the filled share of the rectangle (a
// cut quad for bar fills; a fan from the turning point for radial ones), with uvs following the positions.
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;

// The sprite's shape, as large as fits in `rect`, placed in the spare room as the pivot says.
Rect PreserveAspect(const Rect& rect, Vector2 spriteSize, Vector2 pivot) {
    // An empty sprite or rectangle has no ratio to keep, and the divisions below need these sizes
    // above zero.
    if (spriteSize.x <= 0 || spriteSize.y <= 0 || rect.width <= 0 || rect.height <= 0) return rect;
    const float spriteRatio = spriteSize.x / spriteSize.y, rectRatio = rect.width / rect.height;
    Rect r = rect;
    // The sprite is relatively wider, so the width is the limit. A 200×100 sprite in a 100×100
    // rectangle has ratio 2 against 1: its height becomes 50, and a pivot y of 0.5 moves it up by
    // 25 of the spare 50.
    if (spriteRatio > rectRatio) {
        r.height = rect.width / spriteRatio;
        r.y += (rect.height - r.height) * pivot.y;
    } else {
        r.width = rect.height * spriteRatio;
        r.x += (rect.width - r.width) * pivot.x;
    }
    return r;
}

// Adds a quad of `positions` (local) and `uv` rectangles, mapped to the screen.
void Quad(ScreenDrawList& list, ScreenTextureId texture, const Affine2& toScreen, const Rect& positions, const Rect& uv,
          Color32 color) {
    // Sliced images come here with empty cells when a border side is zero; those add nothing to
    // the list.
    if (positions.width == 0 || positions.height == 0) return;
    ScreenVertex v[4];
    // Positions and uvs are listed in the same order (bottom left, top left, top right, bottom
    // right), because the loop pairs them by index.
    const Vector2 corners[4] = {{positions.xMin(), positions.yMin()}, {positions.xMin(), positions.yMax()},
                                {positions.xMax(), positions.yMax()}, {positions.xMax(), positions.yMin()}};
    const Vector2 uvs[4] = {{uv.xMin(), uv.yMin()}, {uv.xMin(), uv.yMax()}, {uv.xMax(), uv.yMax()}, {uv.xMax(), uv.yMin()}};
    for (int i = 0; i < 4; ++i) {
        v[i].position = toScreen(corners[i]);
        v[i].uv = uvs[i];
        v[i].color = color;
    }
    list.AddQuad(texture, v);
}

// Carries a point's fraction of the way across `rect` over to `uv`: a quarter of the way in gets
// uv.x plus a quarter of uv.width. The rectangle must not be empty, as its size divides;
// Image::Draw returns early for one that is.
Vector2 UvAt(const Rect& rect, const Rect& uv, Vector2 p) {
    return {uv.x + (p.x - rect.x) / rect.width * uv.width, uv.y + (p.y - rect.y) / rect.height * uv.height};
}

// Where a ray from `from` (inside or on the edge of `rect`) at `degrees` leaves the rectangle.
Vector2 RayExit(const Rect& rect, Vector2 from, float degrees) {
    const Vector2 d(std::cos(degrees * kDegrees), std::sin(degrees * kDegrees));
    // The direction has length 1, so t is a distance, and the nearest side the ray heads for wins.
    // A component within 1e-6 of zero is skipped, as the ray then runs along that pair of sides.
    // From the centre of a 100×50 rectangle at 0 degrees only the right side counts, with t = 50.
    float t = 1e30f;
    if (d.x > 1e-6f) t = std::min(t, (rect.xMax() - from.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, (rect.xMin() - from.x) / d.x);
    if (d.y > 1e-6f) t = std::min(t, (rect.yMax() - from.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, (rect.yMin() - from.y) / d.y);
    // Rounding can put a start point on an edge slightly outside, giving a small negative
    // distance; this and the clamps keep the exit on the rectangle.
    t = std::max(0.0f, t);
    return {std::clamp(from.x + d.x * t, rect.xMin(), rect.xMax()), std::clamp(from.y + d.y * t, rect.yMin(), rect.yMax())};
}

// The radial fill: the rectangle's part between the angles `low` and `high` (degrees, anticlockwise from +x)
// seen from `center`, as a fan of triangles.
void RadialFan(ScreenDrawList& list, ScreenTextureId texture, const Affine2& toScreen, const Rect& rect, const Rect& uv,
               Vector2 center, float low, float high, Color32 color) {
    // In degrees. A corner this close to either end ray is left out, because RayExit already gives
    // a point there and the triangle between them would be a sliver.
    constexpr float kEdge = 1e-3f;
    // Holds the rim of the fan: the two ray exits and, between them, up to four corners.
    Vector2 points[7];
    float angles[4];
    int count = 0, corners = 0;
    points[count++] = RayExit(rect, center, low);
    const Vector2 rectCorners[4] = {{rect.xMin(), rect.yMin()}, {rect.xMax(), rect.yMin()},
                                    {rect.xMax(), rect.yMax()}, {rect.xMin(), rect.yMax()}};
    Vector2 inside[4];
    for (const Vector2& corner : rectCorners) {
        const Vector2 offset = corner - center;
        if (offset.sqrMagnitude() < 1e-10f) continue;  // the corner it turns about
        float angle = std::atan2(offset.y, offset.x) / kDegrees;
        // atan2 answers in -180 to 180, so the angle is brought into the turn that begins at `low`
        // before it is compared. With low = 270, a corner at 45 gives fmod(495, 360) = 135 and so
        // 405, which lies inside a span of 270 to 450. The added 720 keeps the argument of fmod
        // positive for the spans Draw passes.
        angle = low + std::fmod(angle - low + 720.0f, 360.0f);
        if (angle <= low + kEdge || angle >= high - kEdge) continue;
        // An insertion sort: the fan joins neighbouring rim points, so corners out of order would
        // make its triangles overlap.
        int at = corners++;
        while (at > 0 && angles[at - 1] > angle) {  // kept in angle order
            angles[at] = angles[at - 1];
            inside[at] = inside[at - 1];
            --at;
        }
        angles[at] = angle;
        inside[at] = corner;
    }
    for (int i = 0; i < corners; ++i) points[count++] = inside[i];
    points[count++] = RayExit(rect, center, high);

    // One vertex for the centre and one for each rim point; each neighbouring pair of rim points
    // makes a triangle. Half of a square about its middle, from 90 to 270 degrees, has a rim of
    // two exits and two corners: 5 vertices, 9 indices. A full turn has the same first and last
    // rim point, which closes the fan.
    ScreenDrawList::Span span = list.Add(texture, count + 1, (count - 1) * 3);
    span.vertices[0] = {toScreen(center), UvAt(rect, uv, center), color, 0, {}};
    for (int i = 0; i < count; ++i) span.vertices[i + 1] = {toScreen(points[i]), UvAt(rect, uv, points[i]), color, 0, {}};
    for (int i = 0; i + 1 < count; ++i) {
        // Indices count from the span's base in the list, where the centre is vertex 0 and rim
        // point i is vertex i + 1.
        span.indices[i * 3] = span.base;
        span.indices[i * 3 + 1] = span.base + static_cast<std::uint32_t>(i + 1);
        span.indices[i * 3 + 2] = span.base + static_cast<std::uint32_t>(i + 2);
    }
}

}  // namespace

void Image::Draw(GraphicDraw& draw) {
    const Sprite* picture = sprite.get();
    // Without a sprite, the white texture and the whole uv square let the same code draw plain
    // colour.
    const ScreenTextureId texture = picture ? picture->textureId() : kWhiteScreenTexture;
    const Rect uv = picture ? picture->uv() : Rect(0, 0, 1, 1);
    const Color32 tinted = VertexColor(color, draw);
    Rect rect = draw.rect;
    if (preserveAspect && picture && type != ImageType::Sliced)
        rect = PreserveAspect(rect, picture->size(), rectTransform().pivot);
    // Tested before any fill, since UvAt and the border shrinking rely on a rectangle with some
    // size.
    if (rect.width <= 0 || rect.height <= 0) return;

    if (type == ImageType::Sliced && picture && picture->border != Vector4()) {
        // Borders keep their size (pixels × the canvas's reference pixels per unit ÷ the sprite's), shrunk
        // together when the rectangle is smaller than they are.
        const float unit = draw.referencePixelsPerUnit / picture->pixelsPerUnit;
        // The border's x, y, z and w are left, bottom, right and top. A side of 10 with 100
        // reference pixels per unit and a sprite of 50 per unit draws 20 units wide.
        float left = picture->border.x * unit, bottom = picture->border.y * unit;
        float right = picture->border.z * unit, top = picture->border.w * unit;
        if (left + right > rect.width) {
            // Sides of 30 and 10 in a width of 20 are halved to 15 and 5: they meet, keep their
            // proportion and leave no middle column.
            const float k = rect.width / (left + right);
            left *= k;
            right *= k;
        }
        if (bottom + top > rect.height) {
            const float k = rect.height / (bottom + top);
            bottom *= k;
            top *= k;
        }
        // The uv cuts use the border as the sprite gives it, not the drawn widths, so a shrunken
        // border shows its whole picture squeezed instead of cropped.
        const Vector2 size = picture->textureSize();
        const float xs[4] = {rect.xMin(), rect.xMin() + left, rect.xMax() - right, rect.xMax()};
        const float ys[4] = {rect.yMin(), rect.yMin() + bottom, rect.yMax() - top, rect.yMax()};
        const float us[4] = {uv.xMin(), uv.xMin() + picture->border.x / size.x, uv.xMax() - picture->border.z / size.x,
                             uv.xMax()};
        const float vs[4] = {uv.yMin(), uv.yMin() + picture->border.y / size.y, uv.yMax() - picture->border.w / size.y,
                             uv.yMax()};
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column) {
                // Row 1, column 1 is the middle cell; without it a frame is left.
                if (row == 1 && column == 1 && !fillCenter) continue;
                Quad(draw.list, texture, draw.toScreen, Rect::MinMax(xs[column], ys[row], xs[column + 1], ys[row + 1]),
                     Rect::MinMax(us[column], vs[row], us[column + 1], vs[row + 1]), tinted);
            }
        return;
    }

    // Sliced images without a sprite or a border also end here, as one stretched quad.
    if (type != ImageType::Filled) {
        Quad(draw.list, texture, draw.toScreen, rect, uv, tinted);
        return;
    }

    const float amount = Mathf::Clamp01(fillAmount);
    if (amount <= 0) return;
    switch (fillMethod) {
        case FillMethod::Horizontal:
        case FillMethod::Vertical: {
            const bool horizontal = fillMethod == FillMethod::Horizontal;
            const bool fromFar = fillOrigin == 1;  // right, or top
            // Position and uv are cut by the same share, so a bar uncovers its picture instead of
            // squeezing it. A rectangle 200 wide at 0.25 keeps 50 units and a quarter of the uv
            // width; a fill from the far side moves both cuts to that end.
            Rect cut = rect, cutUv = uv;
            if (horizontal) {
                cut.width *= amount;
                cutUv.width *= amount;
                if (fromFar) cut.x = rect.xMax() - cut.width, cutUv.x = uv.xMax() - cutUv.width;
            } else {
                cut.height *= amount;
                cutUv.height *= amount;
                if (fromFar) cut.y = rect.yMax() - cut.height, cutUv.y = uv.yMax() - cutUv.height;
            }
            Quad(draw.list, texture, draw.toScreen, cut, cutUv, tinted);
            return;
        }
        case FillMethod::Radial90:
        case FillMethod::Radial180:
        case FillMethod::Radial360: {
            // The turning point and the span of angles it fills from, anticlockwise: [from, from + span].
            Vector2 center = rect.center();
            float from = 0, span = 360;
            // Indexes the four-entry tables below, so a value out of range takes the nearest
            // entry.
            const int origin = std::clamp(fillOrigin, 0, 3);
            if (fillMethod == FillMethod::Radial90) {
                const Vector2 cornerOf[4] = {{rect.xMin(), rect.yMin()}, {rect.xMin(), rect.yMax()},
                                             {rect.xMax(), rect.yMax()}, {rect.xMax(), rect.yMin()}};
                // The angle at which the rectangle begins to open, seen from each corner: the
                // bottom left one sees it from 0 to 90, the top left one from 270 to 360.
                constexpr float kFrom[4] = {0, 270, 180, 90};
                center = cornerOf[origin];
                from = kFrom[origin];
                span = 90;
            } else if (fillMethod == FillMethod::Radial180) {
                const Vector2 edgeOf[4] = {{rect.center().x, rect.yMin()}, {rect.xMin(), rect.center().y},
                                           {rect.center().x, rect.yMax()}, {rect.xMax(), rect.center().y}};
                // From the middle of an edge the rectangle fills half a turn: 0 to 180 from the
                // bottom, 270 to 450 from the left.
                constexpr float kFrom[4] = {0, 270, 180, 90};
                center = edgeOf[origin];
                from = kFrom[origin];
                span = 180;
            } else {
                constexpr float kStart[4] = {270, 0, 90, 180};  // bottom, right, top, left
                from = kStart[origin];
            }
            // Clockwise fills start from the far end of the span and turn back towards its start.
            const float swept = span * amount;
            // A full circle has one starting ray for both directions, so a clockwise fill goes
            // below `from`: from the top (90), a quarter covers 0 to 90. The other two have a
            // start at each end of their span: half of a bottom left Radial90 covers 45 to 90
            // clockwise and 0 to 45 otherwise.
            const float low = fillClockwise ? (fillMethod == FillMethod::Radial360 ? from - swept : from + span - swept)
                                            : from;
            const float high = fillClockwise ? (fillMethod == FillMethod::Radial360 ? from : from + span) : from + swept;
            RadialFan(draw.list, texture, draw.toScreen, rect, uv, center, low, high, tinted);
            return;
        }
    }
}

void RawImage::Draw(GraphicDraw& draw) {
    // The id starts at -2, which forces a lookup on the first draw; after that only a changed name
    // causes one. A result of -1 is kept as well, so it is not asked for again every frame.
    if (m_TextureId < -1 || m_InternedName != texture) {
        m_InternedName = texture;
        m_TextureId = ScreenTexture(texture);
    }
    Quad(draw.list, m_TextureId, draw.toScreen, draw.rect, uvRect, VertexColor(color, draw));
}

}  // namespace engine

TARROW_REFLECT(engine::Image, engine::Graphic, [](auto& c) {
    TARROW_FIELD(sprite);
    TARROW_FIELD(type);
    TARROW_FIELD(preserveAspect);
    TARROW_FIELD(fillCenter);
    TARROW_FIELD(fillMethod);
    TARROW_FIELD(fillAmount);
    TARROW_FIELD(fillClockwise);
    TARROW_FIELD(fillOrigin);
});
// The cached id and its name are not listed, as Draw derives them from `texture`.
TARROW_REFLECT(engine::RawImage, engine::Graphic, [](auto& c) {
    TARROW_FIELD(texture);
    TARROW_FIELD(uvRect);
});
