// A graphic: what a canvas draws for an interface object (an image, a raw image, a text), tinted by its colour,
// by the transitions of the controls that own it and by the alpha of its canvas groups. A graphic that is a
// raycast target catches pointers and touches over its rectangle.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/ScreenLayer.h"
#include "engine/ui/Rect.h"

namespace engine {

class RectTransform;
class UiSystem;

// What a graphic draws with, from the canvas's layout of this frame.
struct GraphicDraw {
    ScreenDrawList& list;
    UiSystem& ui;
    Rect rect;              // its rectangle in its own space (the origin at its pivot)
    Affine2 toScreen;       // its own space to screen pixels
    float alpha = 1;        // of its canvas groups
    float pixelsPerUnit = 1;  // screen pixels per unit of its own space (how finely text is rasterised)
    float referencePixelsPerUnit = 100;  // its canvas scaler's: how big sprite borders draw
    double time = 0;        // unscaled seconds, for fades
};

class Graphic : public Behaviour {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    RectTransform& rectTransform() const;
    // Fades the transition tint (which multiplies `color`, and is not saved) to `target` over `duration`
    // seconds of unscaled time: the controls' states, a toggle's mark.
    void CrossFadeColor(const Color& target, float duration);
    // The transition tint now, or at `time` (unscaled seconds).
    Color tint() const;
    Color TintAt(double time) const;

    // Adds what it shows to the draw list; called by its canvas each frame it is visible.
    virtual void Draw(GraphicDraw& draw) = 0;

    void Awake() override;
    void OnDestroy() override;

protected:
    // `base` × the transition tint × the groups' alpha, as the layer stores it.
    Color32 VertexColor(const Color& base, const GraphicDraw& draw) const;

private:
    Color m_TintFrom = Color::white();
    Color m_TintTo = Color::white();
    double m_TintStart = 0;
    float m_TintDuration = 0;
};

}  // namespace engine
