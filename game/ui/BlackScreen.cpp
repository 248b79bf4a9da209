#include "game/ui/BlackScreen.h"

#include "engine/core/Reflection.h"
#include "engine/math/Mathf.h"

namespace Tarrow::UI {

void BlackScreen::Start() {
    if (!m_Blackscreen && !m_ReportedMissingImage) {
        m_ReportedMissingImage = true;
        engine::Log::Warning("BlackScreen on \"{}\": m_Blackscreen was not assigned; nothing will fade",
                             gameObject().name);
    }
    if (!m_ShowAtStart) {
        SetAlpha(0);
        return;
    }
    m_Show = true;
    SetAlpha(1);
    Invoke(&BlackScreen::FadeBlackscreen, m_StartDelay);
}

void BlackScreen::Update() {
    engine::Image* image = m_Blackscreen.get();
    if (!image) return;
    const float target = m_Show ? 1.0f : 0.0f;
    SetAlpha(engine::Mathf::MoveTowards(image->color.a, target, engine::Time::deltaTime()));
}

void BlackScreen::FadeBlackscreen() { m_Show = false; }

void BlackScreen::SetAlpha(float alpha) {
    engine::Image* image = m_Blackscreen.get();
    if (!image) return;
    image->color = engine::Color(0, 0, 0, alpha);
    // A black screen on its way in or out is in front of the menus: clicks stop at it instead of reaching
    // buttons the player cannot see. A transparent one lets them through.
    image->raycastTarget = alpha > 0;
}

}  // namespace Tarrow::UI

TARROW_REFLECT(Tarrow::UI::BlackScreen, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(m_ShowAtStart);
    TARROW_FIELD(m_StartDelay);
    TARROW_FIELD(m_Blackscreen);
    c.op("FadeBlackscreen", &Tarrow::UI::BlackScreen::FadeBlackscreen);
});
