/*
 * Registers its object with the radars at the start and removes it on destruction.
 */
#include "game/ui/RadarTarget.h"

#include "engine/core/Reflection.h"
#include "game/ui/RadarUI.h"

namespace Tarrow::UI {

void RadarTarget::Start() {
    if (!m_Image) {
        engine::Log::Warning("RadarTarget on \"{}\": m_Image was not assigned; it will not show on the radar",
                             gameObject().name);
        return;
    }
    RadarUI::RegisterRadarObject(gameObject(), *m_Image);
}

// Also runs when Start registered nothing; the removal then finds no entry and changes nothing.
void RadarTarget::OnDestroy() { RadarUI::RemoveRadarObject(gameObject()); }

}  // namespace Tarrow::UI

TARROW_REFLECT(Tarrow::UI::RadarTarget, engine::Behaviour, [](auto& c) { TARROW_FIELD(m_Image); });
