// The adrenaline syringe the player carries: plays the injection, then heals the player through the health
// controller and, with a bonus duration, lets him run unwearied for that long. The weapon manager shows the
// model, calls Use and waits ShotLength before drawing the weapon again.
#pragma once

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Core.h"
#include "game/core/items/ItemAnimation.h"
#include "game/core/weapons/CarriedWeapons.h"
#include "game/interfaces/Interfaces.h"

#include "game/core/player/HealthController.h"

namespace Tarrow::Core::Managers {
class AudioEmitter;
}

namespace Tarrow::Core::Items {

class Adrenaline : public engine::Behaviour, public Interfaces::IUsable, public Weapons::IItemStock {
public:
    static constexpr int k_InfiniteAmount = 99;  // what the display reads for unlimited syringes

    engine::Ref<Player::HealthController> m_HealthController;  // required
    float m_HealAmount = 100;
    float m_DelayToInject = 1.3f;          // from the start of the animation to the effect
    float m_StaminaBonusDuration = 10;     // 0: no stamina bonus
    int m_Amount = 3;
    bool m_InfiniteShots = false;
    int m_MaxAmount = 3;
    engine::Ref<engine::Animator> m_Animator;
    std::string m_ShotAnimation = "Inject";
    engine::Ref<engine::AudioClip> m_ShotSound;
    float m_ShotVolume = 0.3f;

    int Amount() const override { return m_InfiniteShots ? k_InfiniteAmount : m_Amount; }
    bool CanRefill() const override { return m_Amount < m_MaxAmount; }
    // The larger of the injection clip's length and the delay; 0 without a controller or animation name.
    float ShotLength() const;
    float UseLength() const override { return ShotLength(); }  // what the weapon manager waits

    // Injects, unless no syringe is left (then it logs and does nothing).
    void Use() override;
    void Refill() override { m_Amount = m_MaxAmount; }

    void Init();
    engine::Routine AdrenalineShot();
    void DisableShadowCasting();

    void OnDisable() override;

private:
    // The injection takes effect: the health controller heals, with the stamina bonus when there is one.
    void Heal(float healthAmount, bool bonus, float bonusDuration);

    engine::Animator* AnimatorOrNull() const;
    void Inject();

    bool m_Initialized = false;
    float m_ShotDuration = 0;
    bool m_InjectionPending = false;
    double m_InjectionTime = 0;
    Managers::AudioEmitter* m_PlayerBodySource = nullptr;
};

}  // namespace Tarrow::Core::Items
