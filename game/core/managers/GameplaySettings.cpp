/*
 * Keeps look sensitivity and field of view in range at both ends, on writing and again on reading.
 * The second check matters because the stored fields are public and reflected, so a value can
 * reach them without passing through a setter.
 */
#include "game/core/managers/GameplaySettings.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/math/Mathf.h"

namespace Tarrow::Core::Managers {

TARROW_REFLECT(Tarrow::Core::Managers::GameplaySettings, void, [](auto& c) {
    TARROW_FIELD(m_AimStyle);
    TARROW_FIELD(m_CrouchStyle);
    TARROW_FIELD(m_SprintStyle);
    TARROW_FIELD(m_LeanStyle);
    TARROW_FIELD(m_OverallMouseSensitivity);
    TARROW_FIELD(m_InvertHorizontalAxis);
    TARROW_FIELD(m_InvertVerticalAxis);
    TARROW_FIELD(m_FieldOfView);
});

namespace {
// A value that is not a number at all falls back to the default rather than poisoning the look.
float ClampOr(float value, float min, float max, float fallback) {
    // NaN has to be tested first, since every ordered comparison with it is false and a clamp
    // built on comparisons may let it through. With the field of view's limits, 120 gives 90, 20
    // gives 50 and NaN gives 75.
    return std::isnan(value) ? fallback : engine::Mathf::Clamp(value, min, max);
}
}  // namespace

float GameplaySettings::OverallMouseSensitivity() const {
    return ClampOr(m_OverallMouseSensitivity, k_MinMouseSensitivity, k_MaxMouseSensitivity, 1.0f);
}

void GameplaySettings::SetOverallMouseSensitivity(float value) {
    m_OverallMouseSensitivity = ClampOr(value, k_MinMouseSensitivity, k_MaxMouseSensitivity, 1.0f);
}

float GameplaySettings::FieldOfView() const { return ClampOr(m_FieldOfView, k_MinFieldOfView, k_MaxFieldOfView, 75.0f); }

void GameplaySettings::SetFieldOfView(float value) {
    m_FieldOfView = ClampOr(value, k_MinFieldOfView, k_MaxFieldOfView, 75.0f);
}

}  // namespace Tarrow::Core::Managers
