// The user interface: canvases of rectangles laid out for any screen from a reference resolution, drawn on the
// renderer's screen layer over the cameras' picture (images and sprites, raw images, texts rasterised by
// FreeType with rich-text tags), canvas groups and clipping masks; controls (buttons, sliders, toggles) and the
// event system that turns pointers, touches and navigation keys into their events. docs/ui.md says how it fits
// together.
#pragma once

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/TouchControls.h"
#include "engine/ui/UiSystem.h"
