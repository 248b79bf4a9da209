// The player's posture: the capsule and eye height of standing and crouching, its sounds, and whether there
// is room above to stand up or jump.

#include "game/core/player/FirstPersonCharacterController.h"

namespace Tarrow::Core::Player {

using engine::Mathf;
using engine::Physics;
using engine::QueryTriggerInteraction;
using engine::RaycastHit;
using engine::Time;
using engine::Vector3;
using Managers::AudioEmitter;

bool FirstPersonCharacterController::PreventStandingInLowHeadroom(Vector3 position) {
    const Vector3 origin = position + m_Capsule->center + Vector3(0.0f, m_Capsule->height * 0.25f, 0.0f);
    // Crouched: room to stand up; standing: room for a jump.
    const float reach = m_IsCrouched ? m_CharacterHeight * 0.6f : m_JumpForce * 0.12f;
    RaycastHit hit;
    return Physics::SphereCast(origin, m_Capsule->radius * 0.75f, transform().up(), hit, reach, Physics::AllLayers,
                               QueryTriggerInteraction::Ignore);
}

void FirstPersonCharacterController::ScaleCapsuleForCrouching(bool isCrouched, float height, float crouchingSpeed) {
    engine::CapsuleCollider& capsule = *m_Capsule;
    const float targetHeight = isCrouched ? height : m_CharacterHeight;
    if (Mathf::Abs(capsule.height - targetHeight) > Mathf::Epsilon) {
        engine::AudioClip* clip = isCrouched ? m_CrouchingDownSound.get() : m_StandingUpSound.get();
        if (AudioEmitter* feet = Feet()) feet->ForcePlay(clip, m_CrouchingVolume);
        // Footsteps wait for the posture sound; a missing clip holds nothing back.
        if (clip) m_NextStep = Time::time() + clip->length();
    }
    capsule.height = targetHeight;
    capsule.radius = m_CharacterShoulderWidth * 0.5f;
    // The bottom of the capsule stays where it is.
    capsule.center = Vector3(0.0f, (m_CharacterHeight - targetHeight) * -0.5f, 0.0f);

    if (engine::Transform* eye = m_MainCamera.get()) {
        const Vector3 eyeTarget(0.0f, isCrouched ? height - 1.0f : m_CharacterHeight * 0.4f, 0.0f);
        eye->SetLocalPosition(
            Vector3::MoveTowards(eye->localPosition(), eyeTarget, Time::deltaTime() * 5.0f * crouchingSpeed));
    }
}

}  // namespace Tarrow::Core::Player
