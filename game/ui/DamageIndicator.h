// The damage indicators: each hurt the health controller reports makes an arrow on a ring around the screen's
// centre that points toward where the damage came from, as the player turns, and fades out over its last
// second. A few at most: once the list holds more than m_MaxIndicators, new damage makes none.
#pragma once

#include <vector>

#include "engine/core/Core.h"
#include "game/ui/Indicator.h"

namespace Tarrow::Core::Player {
class HealthController;
}

namespace Tarrow::UI {

class MenuController;

class DamageIndicator : public engine::Behaviour {
public:
    // ---- Configuration --------------------------------------------------------------------------------------
    bool m_ShowIndicators = true;  // off: indicators are still made, but never placed, faded or removed
    engine::Ref<Indicator> m_IndicatorTemplate;
    int m_Duration = 3;            // seconds an indicator lives
    float m_Radius = 128;          // the ring's radius, in interface units
    int m_MaxIndicators = 5;
    engine::Ref<MenuController> m_MenuController;  // required, with its health and character controllers

    // ---- Run-time -------------------------------------------------------------------------------------------
    std::vector<engine::Ref<Indicator>> m_IndicatorList;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // A new indicator toward `position` (a world point), unless the list is full.
    void AddIndicator(engine::Vector3 position);

private:
    void Unsubscribe();

    engine::Ref<Core::Player::HealthController> m_Subscribed;
    int m_DamageToken = 0;
    bool m_ReportedMissing = false;
};

}  // namespace Tarrow::UI
