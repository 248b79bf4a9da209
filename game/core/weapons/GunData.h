// The definition of one type of firearm: name, weight and size, fire modes and rates, ballistics (range,
// force, damage range and fall-off, penetration), magazine and reload scheme, and accuracy. A named,
// read-only asset (assets/data/guns/*.json) that guns and gun pickups share; its engine instance identifier
// is the gun type's identity.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Core.h"
#include "engine/core/EnumNames.h"
#include "engine/physics/Physics.h"
#include "game/core/utility/FieldLimits.h"

namespace Tarrow::Core::Weapons {

class GunData : public engine::Object {
public:
    enum class FireMode : int { None = 0, FullAuto = 1, Single = 2, Burst = 3, ShotgunSingle = 4, ShotgunAuto = 5 };
    enum class ReloadMode : int { Magazines = 0, BulletByBullet = 1 };
    enum class DamageMode : int { DecreaseByDistance = 0, Constant = 1 };

    // Shots within this share of the range deal full damage, beyond the second share half.
    static engine::AnimationCurve DefaultDamageFalloffCurve();

    // Stored fields, in the order of the files; each has a read-only accessor below.
    std::string m_GunName = "Gun";
    engine::Ref<engine::GameObject> m_DroppableTemplate;  // the pickup dropped when this gun is swapped away
    float m_Weight = 4.0f;
    float m_Size = 1.0f;                                  // length; half of it adds to the melee reach
    float m_MeleeDamage = 50.0f;
    float m_MeleeForce = 5.0f;
    FireMode m_PrimaryFireMode = FireMode::FullAuto;
    FireMode m_SecondaryFireMode = FireMode::None;        // None: the fire-mode button does nothing
    int m_PrimaryRateOfFire = 600;                        // rounds per minute
    float m_SecondaryRateOfFire = 600.0f;
    float m_Force = 5.0f;                                 // impulse on a struck body
    float m_Range = 50.0f;                                // longest shot; 1 on the fall-off curve
    int m_BulletsPerShoot = 5;                            // pellets per round in the shotgun modes
    int m_BulletsPerBurst = 3;
    engine::LayerMask m_AffectedLayers = 1;
    DamageMode m_DamageMode = DamageMode::Constant;
    engine::Vector2 m_Damage{15.0f, 30.0f};               // (minimum, maximum) per bullet before fall-off
    engine::AnimationCurve m_DamageFalloffCurve = DefaultDamageFalloffCurve();
    bool m_PenetrateObjects = true;
    float m_PenetrationPower = 1.0f;
    ReloadMode m_ReloadMode = ReloadMode::Magazines;
    int m_RoundsPerMagazine = 30;
    bool m_HasChamber = false;                            // one more round fits in the chamber
    int m_InitialMagazines = 3;                           // spare magazines at the start
    int m_MaxMagazines = 6;                               // spare magazines that can be carried
    float m_MaximumSpread = 1.75f;
    float m_BaseAccuracy = 0.75f;                         // while moving or shooting; the lower bound
    float m_HIPAccuracy = 0.6f;                           // from the hip, standing still
    float m_AIMAccuracy = 0.9f;                           // aiming, standing still; the upper bound
    float m_DecreaseRateByWalking = 1.0f;                 // accuracy units per second toward the target
    float m_DecreaseRateByShooting = 1.0f;

    const std::string& GunName() const { return m_GunName; }
    engine::GameObject* DroppableTemplate() const { return m_DroppableTemplate.get(); }
    float Weight() const { return m_Weight; }
    float Size() const { return m_Size; }
    float MeleeDamage() const { return m_MeleeDamage; }
    float MeleeForce() const { return m_MeleeForce; }
    FireMode PrimaryFireMode() const { return m_PrimaryFireMode; }
    FireMode SecondaryFireMode() const { return m_SecondaryFireMode; }
    // Seconds between two shots of the mode: 60 over its rounds per minute.
    float PrimaryRateOfFire() const { return 60.0f / static_cast<float>(m_PrimaryRateOfFire); }
    float SecondaryRateOfFire() const { return 60.0f / m_SecondaryRateOfFire; }
    float Force() const { return m_Force; }
    float Range() const { return m_Range; }
    int BulletsPerShoot() const { return m_BulletsPerShoot; }
    int BulletsPerBurst() const { return m_BulletsPerBurst; }
    engine::LayerMask AffectedLayers() const { return m_AffectedLayers; }
    DamageMode DamageType() const { return m_DamageMode; }
    // A fresh uniform draw between the minimum and the maximum, both included, on every call.
    float Damage() const;
    const engine::AnimationCurve& DamageFalloffCurve() const { return m_DamageFalloffCurve; }
    bool PenetrateObjects() const { return m_PenetrateObjects; }
    float PenetrationPower() const { return m_PenetrationPower; }
    ReloadMode ReloadType() const { return m_ReloadMode; }
    int RoundsPerMagazine() const { return m_RoundsPerMagazine; }
    bool HasChamber() const { return m_HasChamber; }
    int InitialMagazines() const { return m_InitialMagazines; }
    int MaxMagazines() const { return m_MaxMagazines; }
    float MaximumSpread() const { return m_MaximumSpread; }
    float BaseAccuracy() const { return m_BaseAccuracy; }
    float HIPAccuracy() const { return m_HIPAccuracy; }
    float AIMAccuracy() const { return m_AIMAccuracy; }
    float DecreaseRateByWalking() const { return m_DecreaseRateByWalking; }
    float DecreaseRateByShooting() const { return m_DecreaseRateByShooting; }

    // ---- What the fields mean to a gun ----------------------------------------------------------------------
    // The identity of a gun type: the record's engine instance identifier, -1 without a record. Guns,
    // pickups, icons and the weapon choice compare these.
    static int IdentifierOf(const GunData* record) { return record ? record->GetInstanceID() : -1; }
    // Rounds the gun holds when full: a magazine, plus one in the chamber when it has one.
    int Capacity() const { return m_RoundsPerMagazine + (m_HasChamber ? 1 : 0); }
    // Spare rounds at the start and at most (the reserve counts rounds, not magazines).
    int InitialReserve() const { return m_InitialMagazines * Capacity(); }
    int MaxReserve() const { return m_MaxMagazines * Capacity(); }
    // The damage factor of a hit this far away: the fall-off curve at distance / range, or 1 when constant.
    float DamageFactorAt(float distance) const;
    // Reach of a melee strike with this gun for a character of this capsule radius.
    float MeleeReach(float capsuleRadius) const { return m_Size * 0.5f + capsuleRadius; }

    // The first field whose value lies outside what the editor allows, with the reason; empty when all fit.
    using RangeFault = FieldFault;
    std::optional<RangeFault> FindRangeFault() const;
};

}  // namespace Tarrow::Core::Weapons

TARROW_ENUM(Tarrow::Core::Weapons::GunData::FireMode,
            {{"None", Tarrow::Core::Weapons::GunData::FireMode::None},
             {"FullAuto", Tarrow::Core::Weapons::GunData::FireMode::FullAuto},
             {"Single", Tarrow::Core::Weapons::GunData::FireMode::Single},
             {"Burst", Tarrow::Core::Weapons::GunData::FireMode::Burst},
             {"ShotgunSingle", Tarrow::Core::Weapons::GunData::FireMode::ShotgunSingle},
             {"ShotgunAuto", Tarrow::Core::Weapons::GunData::FireMode::ShotgunAuto}});
TARROW_ENUM(Tarrow::Core::Weapons::GunData::ReloadMode,
            {{"Magazines", Tarrow::Core::Weapons::GunData::ReloadMode::Magazines},
             {"BulletByBullet", Tarrow::Core::Weapons::GunData::ReloadMode::BulletByBullet}});
TARROW_ENUM(Tarrow::Core::Weapons::GunData::DamageMode,
            {{"DecreaseByDistance", Tarrow::Core::Weapons::GunData::DamageMode::DecreaseByDistance},
             {"Constant", Tarrow::Core::Weapons::GunData::DamageMode::Constant}});
