// The hand grenade the player carries: pulls the pin, throws, and releases a physical grenade from its template
// along the throw reference's forward axis. The weapon manager shows the model, calls Use, and waits
// PullAndThrowLength before drawing the weapon again.
#pragma once

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Core.h"
#include "game/core/items/ItemAnimation.h"
#include "game/core/weapons/CarriedWeapons.h"
#include "game/interfaces/Interfaces.h"

namespace Tarrow::Core::Managers {
class AudioEmitter;
}

namespace Tarrow::Core::Items {

class Grenade : public engine::Behaviour, public Interfaces::IUsable, public Weapons::IItemStock {
public:
    static constexpr int k_InfiniteAmount = 99;  // what the display reads for unlimited grenades

    engine::Ref<engine::GameObject> m_Grenade;  // required: the thrown grenade's template (a physics body)
    engine::Ref<engine::Transform> m_ThrowTransformReference;  // required: release point and direction
    float m_ThrowForce = 20;           // release speed, units per second
    float m_DelayToInstantiate = 0.14f;  // from the start of the throw to the release
    int m_Amount = 3;
    bool m_InfiniteGrenades = false;
    int m_MaxAmount = 3;
    engine::Ref<engine::Animator> m_Animator;  // required
    std::string m_PullAnimation;
    engine::Ref<engine::AudioClip> m_PullSound;
    float m_PullVolume = 0.2f;
    std::string m_ThrowAnimation;
    engine::Ref<engine::AudioClip> m_ThrowSound;
    float m_ThrowVolume = 0.2f;

    int Amount() const override { return m_InfiniteGrenades ? k_InfiniteAmount : m_Amount; }
    bool CanRefill() const override { return m_Amount < m_MaxAmount; }
    // The pull clip's length plus the larger of the throw clip's length and the release delay; 0 without a
    // controller or without either animation name.
    float PullAndThrowLength() const;
    float UseLength() const override { return PullAndThrowLength(); }  // what the weapon manager waits

    // Pulls and throws, unless no grenade is left (then it logs and does nothing).
    void Use() override;
    void Refill() override { m_Amount = m_MaxAmount; }

    void Init();
    engine::Routine ThrowGrenade();
    // A copy of the template at the throw reference, flying along its forward axis; one grenade fewer.
    void InstantiateGrenade();
    void DisableShadowCasting();

    void OnDisable() override;

    // The last grenade released, for whoever wants to follow it.
    engine::GameObject* LastThrown() const { return m_LastThrown.get(); }

private:
    engine::Animator* AnimatorOrNull() const;
    void PlayOnBody(engine::AudioClip* clip, float volume);

    bool m_Initialized = false;
    float m_PullDuration = 0;
    float m_InstantiateDelay = 0;
    // Set while a throw is on its way to the release, with the time the release falls due (the pull and the delay
    // after the throw began).
    bool m_ReleasePending = false;
    double m_ReleaseTime = 0;
    Managers::AudioEmitter* m_PlayerBodySource = nullptr;
    engine::Ref<engine::GameObject> m_LastThrown;
};

}  // namespace Tarrow::Core::Items
