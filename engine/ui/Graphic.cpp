/*
 * Keeps a graphic registered on its object's rectangle while it lives, and works out its
 * transition tint from two colours, a start time and a duration rather than stepping it each
 * frame. CrossFadeColor rewrites those four values, TintAt evaluates them for a given time, and
 * VertexColor multiplies the result into a vertex's colour.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

RectTransform& Graphic::rectTransform() const { return RectTransform::Of(gameObject()); }

void Graphic::Awake() { RectTransform::Of(gameObject()).m_Graphic = this; }

void Graphic::OnDestroy() {
    // Cleared only if the rectangle still points here, so a graphic that registered later keeps
    // its place. Find, unlike Of, adds no rectangle to an object going away.
    if (RectTransform* rect = RectTransform::Find(gameObject()); rect && rect->graphic() == this) rect->m_Graphic = nullptr;
    // The layout lists what it drew: it must not hand a destroyed graphic to a raycast.
    if (auto* ui = gameObject().world().FindSubsystem<UiSystem>()) ui->Invalidate();
}

Color Graphic::TintAt(double time) const {
    if (m_TintDuration <= 0) return m_TintTo;
    const float t = static_cast<float>(std::clamp((time - m_TintStart) / m_TintDuration, 0.0, 1.0));
    return Color::Lerp(m_TintFrom, m_TintTo, t);
}

Color Graphic::tint() const { return TintAt(gameObject().world().time().unscaledTime); }

void Graphic::CrossFadeColor(const Color& target, float duration) {
    const double now = gameObject().world().time().unscaledTime;
    if (m_TintTo == target && TintAt(now) == target) return;
    // Read before the fields below change, since TintAt computes from them: a fade cut off half
    // way carries on from the half-way colour.
    m_TintFrom = TintAt(now);
    m_TintTo = target;
    m_TintStart = now;
    m_TintDuration = std::max(0.0f, duration);
}

Color32 Graphic::VertexColor(const Color& base, const GraphicDraw& draw) const {
    Color c = base * TintAt(draw.time);
    c.a *= draw.alpha;
    return Color32::From(c);
}

}  // namespace engine

TARROW_REFLECT(engine::Graphic, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(color);
    TARROW_FIELD(raycastTarget);
});
