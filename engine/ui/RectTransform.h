// Where a user-interface object sits in its parent's rectangle: its anchors (a point of the parent, or a stretch
// of it), its pivot, its position from the anchors and its size beyond them. Its object's transform adds local
// rotation and scale; its transform's position is not used. A canvas lays its tree out every frame for the
// screen's size, so a layout keeps its corners and edges on any window size or aspect.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/ui/Rect.h"

namespace engine {

class Canvas;
class CanvasGroup;
class Graphic;
class RectMask2D;
class Selectable;

class RectTransform final : public Component {
public:
    // Fractions of the parent's rectangle: equal for a point, apart to stretch with the parent.
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    // The point of its own rectangle (fractions of its size) that sits at the position, and turns and scales about.
    Vector2 pivot{0.5f, 0.5f};
    // The pivot's offset from the anchors' reference point, in the canvas's units.
    Vector2 anchoredPosition;
    // Its size minus the anchors' span: its size, for anchors that meet in a point.
    Vector2 sizeDelta{100, 100};

    // Its rectangle in its own space (the origin at its pivot), for its parent's size now.
    Rect rect() const;
    // The pivot's place in its parent's space (the origin at the parent's pivot); setting it moves
    // anchoredPosition by the difference. z is not used.
    Vector3 localPosition() const;
    void SetLocalPosition(const Vector3& position);
    // Makes it this wide (axis 0) or tall (axis 1) for its parent's size now, keeping its anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);
    // The nearest rectangle above it, or null at the top of a canvas's tree.
    RectTransform* parentRect() const;

    // As the canvas last laid it out: its own space to screen pixels (from the bottom-left corner of the screen).
    const Affine2& screenMatrix() const { return m_ScreenMatrix; }
    Rect laidOutRect() const { return m_LaidOutRect; }
    // Its corners on the screen, in pixels from the bottom left: bottom left, top left, top right, bottom right.
    void GetScreenCorners(Vector2 (&corners)[4]) const;
    // The smallest screen rectangle holding its corners.
    Rect screenBounds() const;
    // A screen point in its own space; false when it is squashed flat (a zero scale).
    bool ScreenToLocal(Vector2 screen, Vector2& local) const;
    bool ContainsScreenPoint(Vector2 screen) const;

    // The interface components of its object, kept by them as they wake and go (read by the layout).
    Graphic* graphic() const { return m_Graphic.get(); }
    CanvasGroup* group() const { return m_Group.get(); }
    RectMask2D* mask() const { return m_Mask.get(); }
    Canvas* canvas() const { return m_Canvas.get(); }
    Selectable* selectable() const { return m_Selectable.get(); }

    // The object's rectangle, made when missing (every interface component needs one).
    static RectTransform& Of(GameObject& object);
    // The object's rectangle, or null; cheaper than GetComponent.
    static RectTransform* Find(const GameObject& object);

private:
    friend class UiSystem;
    friend class Graphic;
    friend class CanvasGroup;
    friend class RectMask2D;
    friend class Canvas;
    friend class Selectable;

    // The parent's rectangle in the parent's own space, as rect() finds it.
    Rect ParentRect() const;

    Affine2 m_ScreenMatrix;
    Rect m_LaidOutRect;
    Ref<Graphic> m_Graphic;
    Ref<CanvasGroup> m_Group;
    Ref<RectMask2D> m_Mask;
    Ref<Canvas> m_Canvas;
    Ref<Selectable> m_Selectable;
};

}  // namespace engine
