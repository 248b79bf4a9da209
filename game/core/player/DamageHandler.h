// One part of the player's body (head, chest, a leg, ...) on one of the player's hit colliders: its own
// vitality, which weapons, blasts and burning areas take through the combat contracts, and which can bleed,
// be injured, regenerate and be healed. The health controller on the player's root sums the parts.
#pragma once

#include "engine/core/Core.h"
#include "game/core/player/BodyPart.h"
#include "game/core/player/TraumaType.h"
#include "game/interfaces/Interfaces.h"

namespace Tarrow::Core::Player {

class HealthController;

class DamageHandler : public engine::Behaviour,
                      public Interfaces::IDamageable,
                      public Interfaces::IProjectileDamageable,
                      public Interfaces::IExplosionDamageable,
                      public Interfaces::IStunnable,
                      public Interfaces::IKillable {
public:
    // ---- Configuration --------------------------------------------------------------------------------------
    Player::BodyPart m_BodyPart = Player::BodyPart::FullBody;  // falls hurt legs and the whole body
    bool m_Vital = true;                 // the player dies when this part reaches 0
    float m_Vitality = 100.0f;           // full health of the part
    bool m_AllowInjury = false;
    float m_BleedThreshold = 35.0f;      // smallest single damage that can start bleeding
    float m_BleedChance = 50.0f;         // percent
    float m_DamageThreshold = 50.0f;     // vitality at or below which an injurable part is injured
    Player::TraumaType m_TraumaType = Player::TraumaType::None;
    float m_BleedRate = 0.5f;            // vitality lost per second while bleeding
    bool m_AllowRegeneration = false;    // heals by itself, and then is never injured nor bleeds from damage
    float m_StartDelay = 5.0f;           // seconds after the last damage before regenerating
    float m_RegenerationRate = 7.5f;     // per second

    // ---- Run-time -------------------------------------------------------------------------------------------
    float m_NextRegenTime = 0.0f;        // game time after which regeneration may run
    bool m_Healing = false;              // a heal is in progress; damage stops it
    engine::Ref<HealthController> m_HealthController;

    // ---- Properties -----------------------------------------------------------------------------------------
    float Vitality() const { return m_Vitality; }
    float CurrentVitality() const { return m_CurrentVitality; }
    void SetCurrentVitality(float value) { m_CurrentVitality = value; }
    bool CanRegenerate() const { return m_AllowRegeneration; }
    bool Injured() const { return m_Injured; }
    void SetInjured(bool injured) { m_Injured = injured; }
    bool Bleeding() const { return m_Bleeding; }
    void SetBleeding(bool bleeding) { m_Bleeding = bleeding; }
    bool Vital() const { return m_Vital; }
    Player::BodyPart BodyPart() const { return m_BodyPart; }
    Player::TraumaType TraumaType() const { return m_TraumaType; }

    // ---- Combat contracts -----------------------------------------------------------------------------------
    bool IsAlive() const override { return m_CurrentVitality > 0.0f; }
    // Quiet damage: no sound, no event.
    void Damage(float damage) override;
    // A burning area: damage with the pain sound, the damage event and the hit kick.
    void Damage(float damage, engine::Vector3 targetPosition, engine::Vector3 hitPosition) override;
    // A bullet or a strike: as above, then a chance of bleeding and the hit response (the hit sound wins);
    // a harmless one still plays the hit sound and kicks the view once.
    void ProjectileDamage(float damage, engine::Vector3 targetPosition, engine::Vector3 hitPosition,
                          float penetrationPower) override;
    // A gun's bullet striking this part first: the same as a projectile hit. Guns report their first hit only
    // through this contract, so without it a shot at the player would pass unfelt.
    void Kill(float damage, engine::Vector3 targetPosition, engine::Vector3 hitPosition,
              float penetrationPower) override;
    // A blast: a chance of bleeding even when it does no damage; no hit kick. The damage event and the pain
    // sound come from the first part a blast hurts.
    void ExplosionDamage(float damage, engine::Vector3 targetPosition, engine::Vector3 hitPosition) override;
    // Blasts stronger than half intensity deafen the player.
    void DeafnessEffect(float intensity) override;

    // Stops injury and bleeding and eases `healthAmount` in over `healDuration` seconds.
    void Heal(float healthAmount, float healDuration);
    // Called by the health controller before the first frame: the part starts whole.
    void Init(HealthController* healthController);

    // Vitality = max(vitality - damage, 0); stops a running heal, restarts the regeneration delay, and may
    // injure the part.
    void ApplyDamage(float damage);
    // A damage of at least the bleed threshold starts bleeding with the bleed chance (never when regenerating).
    void ApplyBleedEffect(float damage);
    // Closes, every physics step, the fraction t / duration of the gap to the target fixed at the start.
    engine::Routine HealProgressively(float healthAmount, float duration);

    void Start() override;
    void Update() override;

private:
    float m_CurrentVitality = 100.0f;
    bool m_Injured = false;
    bool m_Bleeding = false;
    bool m_Initialised = false;  // Init ran: a part's own start leaves its vitality alone
};

}  // namespace Tarrow::Core::Player
