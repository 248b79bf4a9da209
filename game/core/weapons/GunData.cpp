/*
 * Computes what a gun record can't simply store: a rolled damage value, the share of it left at a
 * distance, and whether the field values fit their limits. The load check at the end runs
 * FindRangeFault on a gun asset, so bad values are reported at load rather than met in play.
 * Damage and DamageFactorAt change no state and are independent of each other; combining the two
 * is left to the caller.
 */
#include "game/core/weapons/GunData.h"

#include <fmt/core.h>

#include "engine/core/Reflection.h"
#include "engine/data/Data.h"
#include "game/core/utility/FieldLimits.h"

namespace Tarrow::Core::Weapons {

engine::AnimationCurve GunData::DefaultDamageFalloffCurve() {
    // With a range of 50, the factor stays 1 up to distance 20, drops to 0.5 by 30 and holds there
    // to 50.
    return engine::AnimationCurve({{0.0f, 1.0f, 0, 0}, {0.4f, 1.0f, 0, 0}, {0.6f, 0.5f, 0, 0}, {1.0f, 0.5f, 0, 0}});
}

float GunData::Damage() const { return engine::Random::Range(m_Damage.x, m_Damage.y); }

float GunData::DamageFactorAt(float distance) const {
    // The mode is tested first, so a constant gun ignores both its range and its curve.
    if (m_DamageMode == DamageMode::Constant) return 1.0f;
    // A gun of no range reaches nothing; should a hit be reported anyway it counts as at the far end.
    const float share = m_Range > 0.0f ? distance / m_Range : 1.0f;
    // The share is not clamped: distance 25 of range 50 looks up 0.5, while distance 60 looks up
    // 1.2, past the last default key.
    return m_DamageFalloffCurve.Evaluate(share);
}

std::optional<GunData::RangeFault> GunData::FindRangeFault() const {
    constexpr float kAny = FieldLimits::k_Unbounded;
    // Rows give name, value, lowest and highest. m_Damage has two, one per end. The rate limits
    // also protect the accessors' division: 1 to 1500 rounds per minute means 60 to 0.04 seconds
    // between shots.
    if (auto fault = FieldLimits::FirstFault({
            {"m_Weight", m_Weight, 0, kAny},
            {"m_Size", m_Size, 0.001f, kAny},
            {"m_MeleeDamage", m_MeleeDamage, 0, kAny},
            {"m_MeleeForce", m_MeleeForce, 0, kAny},
            {"m_PrimaryRateOfFire", static_cast<float>(m_PrimaryRateOfFire), 1, 1500},
            {"m_SecondaryRateOfFire", m_SecondaryRateOfFire, 1, 1500},
            {"m_Force", m_Force, 0, kAny},
            {"m_Range", m_Range, 0, kAny},
            {"m_BulletsPerShoot", static_cast<float>(m_BulletsPerShoot), 1, kAny},
            {"m_BulletsPerBurst", static_cast<float>(m_BulletsPerBurst), 1, kAny},
            {"m_Damage", m_Damage.x, 0, 400},
            {"m_Damage", m_Damage.y, 0, 400},
            {"m_PenetrationPower", m_PenetrationPower, 0, 10},
            {"m_RoundsPerMagazine", static_cast<float>(m_RoundsPerMagazine), 0, kAny},
            {"m_InitialMagazines", static_cast<float>(m_InitialMagazines), 0, kAny},
            {"m_MaxMagazines", static_cast<float>(m_MaxMagazines), 0, kAny},
            {"m_MaximumSpread", m_MaximumSpread, 0.001f, kAny},
            {"m_BaseAccuracy", m_BaseAccuracy, 0.01f, 1},
            {"m_HIPAccuracy", m_HIPAccuracy, 0.01f, 1},
            {"m_AIMAccuracy", m_AIMAccuracy, 0.01f, 1},
            {"m_DecreaseRateByWalking", m_DecreaseRateByWalking, 0, 3},
            {"m_DecreaseRateByShooting", m_DecreaseRateByShooting, 0, 3},
        }))
        return fault;
    // Both ends can pass their own limits and still be reversed, such as 30 and 15. Equal ends
    // pass and give fixed damage.
    if (m_Damage.x > m_Damage.y)
        return RangeFault{"m_Damage", fmt::format("m_Damage's minimum {:g} is above its maximum {:g}", m_Damage.x,
                                                  m_Damage.y)};
    return std::nullopt;
}

namespace {
// A gun file whose values lie outside the editor's limits is refused: the gun would fire at no rate, heal
// what it hits or spread backwards. The pickup to drop is the weapon's to require, when one is made.
const bool k_ChecksGunFiles = engine::RegisterAssetLoadCheck<GunData>([](GunData& gun, engine::AssetCheck& check) {
    // The field name becomes part of the reported path, so the table's names must match the
    // reflected ones. Only one fault is reported per check.
    if (auto fault = gun.FindRangeFault()) check.Error("/fields/" + fault->m_Field, fault->m_Message);
    if (gun.m_InitialMagazines > gun.m_MaxMagazines)
        check.Warning(fmt::format("m_InitialMagazines {} is above m_MaxMagazines {}: the start reserve is more "
                                  "than the player may carry",
                                  gun.m_InitialMagazines, gun.m_MaxMagazines));
});
}  // namespace

}  // namespace Tarrow::Core::Weapons

// Lists the stored fields in the header's order; a new one needs an entry here, and a row in
// FindRangeFault if it has limits.
TARROW_REFLECT(Tarrow::Core::Weapons::GunData, engine::Object, [](auto& c) {
    TARROW_FIELD(m_GunName);
    TARROW_FIELD(m_DroppableTemplate);
    TARROW_FIELD(m_Weight);
    TARROW_FIELD(m_Size);
    TARROW_FIELD(m_MeleeDamage);
    TARROW_FIELD(m_MeleeForce);
    TARROW_FIELD(m_PrimaryFireMode);
    TARROW_FIELD(m_SecondaryFireMode);
    TARROW_FIELD(m_PrimaryRateOfFire);
    TARROW_FIELD(m_SecondaryRateOfFire);
    TARROW_FIELD(m_Force);
    TARROW_FIELD(m_Range);
    TARROW_FIELD(m_BulletsPerShoot);
    TARROW_FIELD(m_BulletsPerBurst);
    TARROW_FIELD(m_AffectedLayers);
    TARROW_FIELD(m_DamageMode);
    TARROW_FIELD(m_Damage);
    TARROW_FIELD(m_DamageFalloffCurve);
    TARROW_FIELD(m_PenetrateObjects);
    TARROW_FIELD(m_PenetrationPower);
    TARROW_FIELD(m_ReloadMode);
    TARROW_FIELD(m_RoundsPerMagazine);
    // Also enlarges the reserves: 30 rounds plus a chamber and 3 initial magazines start with 93
    // spare rounds, not 90.
    TARROW_FIELD(m_HasChamber);
    TARROW_FIELD(m_InitialMagazines);
    TARROW_FIELD(m_MaxMagazines);
    TARROW_FIELD(m_MaximumSpread);
    TARROW_FIELD(m_BaseAccuracy);
    TARROW_FIELD(m_HIPAccuracy);
    TARROW_FIELD(m_AIMAccuracy);
    TARROW_FIELD(m_DecreaseRateByWalking);
    TARROW_FIELD(m_DecreaseRateByShooting);
});
