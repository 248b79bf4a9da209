// A canvas: the root of a tree of interface objects drawn on the screen layer over the cameras' picture, in the
// order of its sortingOrder among the other canvases and, inside it, in tree order (a child over its parent, a
// later sibling over an earlier one). Its rectangle is the screen, in units its CanvasScaler chooses. A canvas
// under another canvas is part of that one's tree.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/math/Vector.h"

namespace engine {

class CanvasScaler;

class Canvas : public Behaviour {
public:
    int sortingOrder = 0;  // higher draws over lower; equal ones in the order they were enabled

    // Units of the canvas per screen pixel, for a screen of this size (its scaler's, or 1 without one).
    float ScaleFactorFor(int screenWidth, int screenHeight) const;
    // Whether another canvas above it in the tree draws it.
    bool isNested() const;
    CanvasScaler* scaler() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class CanvasScaler;
    Ref<CanvasScaler> m_Scaler;
};

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

// How big a canvas's units are on the screen: a fixed number of pixels per unit, or so that a layout made for
// `referenceResolution` fills any screen, following its width (matchWidthOrHeight 0), its height (1) or a blend.
class CanvasScaler : public Behaviour {
public:
    CanvasScaleMode uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    float scaleFactor = 1;                      // ConstantPixelSize: pixels per unit
    Vector2 referenceResolution{1920, 1080};    // ScaleWithScreenSize: the layout's own screen
    float matchWidthOrHeight = 0.5f;            // 0 follows the width, 1 the height, between blends them
    float referencePixelsPerUnit = 100;         // a sprite of this many pixels per unit shows one pixel per unit

    float ScaleFactorFor(int screenWidth, int screenHeight) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine

TARROW_ENUM(engine::CanvasScaleMode, {{"ConstantPixelSize", engine::CanvasScaleMode::ConstantPixelSize},
                                      {"ScaleWithScreenSize", engine::CanvasScaleMode::ScaleWithScreenSize}});
