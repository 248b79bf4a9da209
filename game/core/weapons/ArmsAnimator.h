// The look and sound of the bare-handed arms: draw, hide, left and right punches, interaction and vault states
// on the arms' animation controller, the walk/run blend, the swing sounds on the player's body emitter and the
// hit sound where a punch lands. A plain sub-object owned by the arms, which call it.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Core.h"
#include "game/core/items/ItemAnimation.h"
#include "game/interfaces/Interfaces.h"

namespace Tarrow::Core::Managers {
class AudioEmitter;
}
namespace Tarrow::Core::Player {
class FirstPersonCharacterController;
}

namespace Tarrow::Core::Weapons {

class ArmsAnimator : public Interfaces::IWeaponComponent {
public:
    static constexpr const char* kReflectedStruct = "ArmsAnimator";
    enum class AnimationType : int { Sequential = 0, Random = 1 };
    static constexpr float k_CrossFadeSeconds = 0.1f;

    engine::Ref<engine::Animator> m_Animator;  // required
    std::string m_VelocityParameter = "Velocity";

    bool m_Draw = false;
    std::string m_DrawAnimation = "Draw";
    engine::Ref<engine::AudioClip> m_DrawSound;
    float m_DrawVolume = 0.25f;

    bool m_Hide = false;
    std::string m_HideAnimation = "Hide";
    engine::Ref<engine::AudioClip> m_HideSound;
    float m_HideVolume = 0.25f;

    bool m_Attack = false;
    std::vector<std::string> m_RightAttackAnimationList;
    std::vector<std::string> m_LeftAttackAnimationList;
    AnimationType m_AttackAnimationType = AnimationType::Sequential;
    std::vector<engine::Ref<engine::AudioClip>> m_AttackSoundList;
    float m_AttackVolume = 0.5f;
    std::vector<engine::Ref<engine::AudioClip>> m_HitSoundList;
    float m_HitVolume = 0.3f;

    bool m_Interact = false;
    std::string m_InteractAnimation = "Interact";
    float m_InteractDelay = 0.1f;
    engine::Ref<engine::AudioClip> m_InteractSound;
    float m_InteractVolume = 0.2f;

    bool m_Vault = false;
    std::string m_VaultAnimation = "Vault";
    engine::Ref<engine::AudioClip> m_VaultSound;
    float m_VaultVolume = 0.2f;

    // Stores the controller, registers the body emitter, hashes the velocity parameter.
    void Init(Player::FirstPersonCharacterController* controller);
    bool Initialized() const { return m_Initialized; }
    // Blends toward running (and not sliding) or walking, and matches the playback speed to the pace.
    void SetSpeed(bool running);
    void LeftAttack();
    void RightAttack();

    void Draw() override;
    void Hide() override;
    void Hit(engine::Vector3 position) override;  // a hit sound where the punch landed
    void Interact() override;
    void Vault() override;

    float DrawAnimationLength() const;
    float HideAnimationLength() const;
    float InteractAnimationLength() const;
    float InteractDelay() const { return m_Interact ? m_InteractDelay : 0.0f; }

    float Velocity() const { return m_Velocity; }
    engine::Animator* Animator() const;

private:
    void Attack(const std::vector<std::string>& animations);
    void PlayOnBody(engine::AudioClip* clip, float volume, bool stopFirst = false);

    int m_VelocityParameterHash = 0;
    int m_LastIndex = 0;  // the sequential attack counter, shared by both hands
    float m_Velocity = 0;
    engine::Ref<Player::FirstPersonCharacterController> m_FPController;
    Managers::AudioEmitter* m_PlayerBodySource = nullptr;
    bool m_Initialized = false;
};

}  // namespace Tarrow::Core::Weapons

TARROW_ENUM(Tarrow::Core::Weapons::ArmsAnimator::AnimationType,
            {{"Sequential", Tarrow::Core::Weapons::ArmsAnimator::AnimationType::Sequential},
             {"Random", Tarrow::Core::Weapons::ArmsAnimator::AnimationType::Random}});
