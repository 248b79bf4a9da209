/*
 * Turns anchors, pivot and offsets into rectangles and positions, and answers questions about
 * places on the screen. The sizes and positions are computed afresh on each call by climbing
 * through the parents until a canvas that is not nested, or an object without a parent rectangle,
 * ends the climb. The screen functions instead read m_ScreenMatrix and m_LaidOutRect, so they
 * reflect the last layout and not changes made since.
 */
#include "engine/ui/RectTransform.h"

#include <typeinfo>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

// The rectangle of a canvas's root: the screen in canvas units, its origin at the middle.
Rect CanvasRect(const Canvas& canvas) {
    const int width = ScreenCapture::screenWidth(), height = ScreenCapture::screenHeight();
    const float scale = canvas.ScaleFactorFor(width, height);
    // A 1920×1080 screen at scale 2 is 960×540 canvas units, starting at (-480, -270).
    const float w = static_cast<float>(width) / scale, h = static_cast<float>(height) / scale;
    return {-w * 0.5f, -h * 0.5f, w, h};
}

}  // namespace

RectTransform* RectTransform::Find(const GameObject& object) {
    // An exact type match is enough because the class is final, and it makes the static_cast
    // valid.
    for (const auto& component : object.components())
        if (typeid(*component) == typeid(RectTransform)) return static_cast<RectTransform*>(component.get());
    return nullptr;
}

RectTransform& RectTransform::Of(GameObject& object) {
    if (RectTransform* found = Find(object)) return *found;
    return *object.AddComponent<RectTransform>();
}

RectTransform* RectTransform::parentRect() const {
    const Transform* parent = transform().parent();
    return parent ? Find(parent->gameObject()) : nullptr;
}

Rect RectTransform::ParentRect() const {
    RectTransform* parent = parentRect();
    // With an empty parent the anchors contribute nothing: the size is sizeDelta and the position
    // is anchoredPosition.
    if (!parent) return {};
    if (Canvas* canvas = parent->canvas(); canvas && !canvas->isNested()) return CanvasRect(*canvas);
    return parent->rect();
}

Rect RectTransform::rect() const {
    if (Canvas* own = canvas(); own && !own->isNested()) return CanvasRect(*own);
    const Rect parent = ParentRect();
    // Anchors 0 to 1 in a parent 800 wide span 800; a sizeDelta of -40 makes it 760 wide, and a
    // pivot of 0.5 puts its left edge at -380.
    const Vector2 span((anchorMax.x - anchorMin.x) * parent.width, (anchorMax.y - anchorMin.y) * parent.height);
    const Vector2 size = span + sizeDelta;
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vector3 RectTransform::localPosition() const {
    const Rect parent = ParentRect();
    const Vector2 low(parent.x + anchorMin.x * parent.width, parent.y + anchorMin.y * parent.height);
    const Vector2 high(parent.x + anchorMax.x * parent.width, parent.y + anchorMax.y * parent.height);
    // The reference point divides the anchors' span as the pivot divides the rectangle: anchors at
    // -400 and -200 with a pivot of 0.5 give -300.
    const Vector2 reference = low + Vector2::Scale(high - low, pivot);
    const Vector2 position = reference + anchoredPosition;
    return {position.x, position.y, 0};
}

void RectTransform::SetLocalPosition(const Vector3& position) {
    const Vector3 now = localPosition();
    // The position follows anchoredPosition one for one, so adding the difference is enough and
    // the anchors stay as they are.
    anchoredPosition += Vector2(position.x - now.x, position.y - now.y);
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    const Rect parent = ParentRect();
    // Solves rect()'s size for sizeDelta: 760 wide across an 800 span gives -40.
    if (axis == 0) sizeDelta.x = size - (anchorMax.x - anchorMin.x) * parent.width;
    else sizeDelta.y = size - (anchorMax.y - anchorMin.y) * parent.height;
}

void RectTransform::GetScreenCorners(Vector2 (&corners)[4]) const {
    const Rect& r = m_LaidOutRect;
    corners[0] = m_ScreenMatrix({r.xMin(), r.yMin()});
    corners[1] = m_ScreenMatrix({r.xMin(), r.yMax()});
    corners[2] = m_ScreenMatrix({r.xMax(), r.yMax()});
    corners[3] = m_ScreenMatrix({r.xMax(), r.yMin()});
}

Rect RectTransform::screenBounds() const {
    Vector2 corners[4];
    GetScreenCorners(corners);
    Vector2 low = corners[0], high = corners[0];
    // Rotation or a negative scale can make any corner the lowest or highest, so all four are
    // compared.
    for (const Vector2& corner : corners) {
        low = Vector2::Min(low, corner);
        high = Vector2::Max(high, corner);
    }
    return Rect::MinMax(low.x, low.y, high.x, high.y);
}

bool RectTransform::ScreenToLocal(Vector2 screen, Vector2& local) const {
    Affine2 inverse;
    // `local` is left unwritten here, so callers must test the result before reading it.
    if (!m_ScreenMatrix.Invert(inverse)) return false;
    local = inverse(screen);
    return true;
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
    Vector2 local;
    return ScreenToLocal(screen, local) && m_LaidOutRect.Contains(local);
}

}  // namespace engine

TARROW_REFLECT_STRUCT(engine::Rect, [](auto& c) {
    TARROW_FIELD(x);
    TARROW_FIELD(y);
    TARROW_FIELD(width);
    TARROW_FIELD(height);
});
TARROW_REFLECT(engine::RectTransform, engine::Component, [](auto& c) {
    TARROW_FIELD(anchorMin);
    TARROW_FIELD(anchorMax);
    TARROW_FIELD(pivot);
    TARROW_FIELD(anchoredPosition);
    TARROW_FIELD(sizeDelta);
});
