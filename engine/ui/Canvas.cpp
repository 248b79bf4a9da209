/*
 * Ties canvases, their scalers, groups and masks to the RectTransform of their object, and works
 * out how large a canvas's units are on screen. Awake stores a plain pointer to the component in
 * the rect, and OnDestroy takes it back. Enabling and disabling instead add a canvas to the
 * world's UiSystem or remove it, or invalidate that system when a scaler changes.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void Canvas::Awake() {
    RectTransform& rect = RectTransform::Of(gameObject());
    rect.m_Canvas = this;
    // A scaler enabled earlier has already set this link from its own OnEnable, so either
    // component may come first.
    if (!m_Scaler) m_Scaler = gameObject().GetComponent<CanvasScaler>();
}

void Canvas::OnEnable() { UiSystem::Of(gameObject().world()).Add(*this); }

void Canvas::OnDisable() {
    if (auto* ui = gameObject().world().FindSubsystem<UiSystem>()) ui->Remove(*this);
}

void Canvas::OnDestroy() {
    // Cleared only while the rect still points here, so a link since taken by another canvas
    // survives.
    if (RectTransform* rect = RectTransform::Find(gameObject()); rect && rect->canvas() == this) rect->m_Canvas = nullptr;
}

bool Canvas::isNested() const {
    // A disabled canvas above does not count, and the walk goes on past it to the root.
    for (const Transform* up = transform().parent(); up; up = up->parent())
        if (const RectTransform* rect = RectTransform::Find(up->gameObject()))
            if (const Canvas* canvas = rect->canvas(); canvas && canvas->isActiveAndEnabled()) return true;
    return false;
}

CanvasScaler* Canvas::scaler() const {
    CanvasScaler* scaler = m_Scaler.get();
    return scaler && scaler->enabled() ? scaler : nullptr;
}

float Canvas::ScaleFactorFor(int screenWidth, int screenHeight) const {
    const CanvasScaler* own = scaler();
    return own ? own->ScaleFactorFor(screenWidth, screenHeight) : 1.0f;
}

float CanvasScaler::ScaleFactorFor(int screenWidth, int screenHeight) const {
    float scale = scaleFactor;
    // A zero or negative size has no usable logarithm, so scaleFactor stands in.
    if (uiScaleMode == CanvasScaleMode::ScaleWithScreenSize && referenceResolution.x > 0 && referenceResolution.y > 0 &&
        screenWidth > 0 && screenHeight > 0) {
        // Blended in powers of two, so that halving the width and doubling the height cancel at 0.5.
        const float widthScale = std::log2(static_cast<float>(screenWidth) / referenceResolution.x);
        const float heightScale = std::log2(static_cast<float>(screenHeight) / referenceResolution.y);
        const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
        // A 3840x1080 screen with a 1920x1080 reference gives logs 1 and 0; match 0.5 blends them
        // to 0.5, a scale of about 1.41.
        scale = std::exp2(widthScale + (heightScale - widthScale) * match);
    }
    // NaN, infinity, zero, negative and tiny scales all become 1.
    return std::isfinite(scale) && scale > 1e-4f ? scale : 1.0f;
}

void CanvasScaler::OnEnable() {
    if (auto* canvas = gameObject().GetComponent<Canvas>()) canvas->m_Scaler = this;
    if (auto* ui = gameObject().world().FindSubsystem<UiSystem>()) ui->Invalidate();
}

void CanvasScaler::OnDisable() {
    // The canvas keeps its link, but scaler() now returns null and the factor falls to 1.
    if (auto* ui = gameObject().world().FindSubsystem<UiSystem>()) ui->Invalidate();
}

void CanvasGroup::Awake() { RectTransform::Of(gameObject()).m_Group = this; }

void CanvasGroup::OnDestroy() {
    if (RectTransform* rect = RectTransform::Find(gameObject()); rect && rect->group() == this) rect->m_Group = nullptr;
}

void RectMask2D::Awake() { RectTransform::Of(gameObject()).m_Mask = this; }

void RectMask2D::OnDestroy() {
    if (RectTransform* rect = RectTransform::Find(gameObject()); rect && rect->mask() == this) rect->m_Mask = nullptr;
}

}  // namespace engine

TARROW_REFLECT(engine::Canvas, engine::Behaviour, [](auto& c) { TARROW_FIELD(sortingOrder); });
TARROW_REFLECT(engine::CanvasScaler, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(uiScaleMode);
    TARROW_FIELD(scaleFactor);
    TARROW_FIELD(referenceResolution);
    TARROW_FIELD(matchWidthOrHeight);
    TARROW_FIELD(referencePixelsPerUnit);
});
TARROW_REFLECT(engine::CanvasGroup, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(alpha);
    TARROW_FIELD(interactable);
    TARROW_FIELD(blocksRaycasts);
    TARROW_FIELD(ignoreParentGroups);
});
TARROW_REFLECT(engine::RectMask2D, engine::Behaviour, [](auto&) {});
