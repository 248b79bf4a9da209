/*
 * Turns look input into two target rotations, yaw for the body and pitch for the camera, and moves
 * the real transforms to them, at once or eased. Init has to run first to supply both transforms,
 * and UpdateRotation does nothing until SetControllable(true). UpdateRotation and LookAt write the
 * same yaw target, so each carries on from where the other left it. The pitch limits in force can
 * be swapped at run time; UpdateRotation applies them.
 */
#include "game/core/player/CameraController.h"

#include "engine/core/Reflection.h"
#include "engine/input/Input.h"
#include "game/core/managers/GameplayManager.h"
#include "game/core/utility/MathfUtilities.h"

namespace Tarrow::Core::Player {

using engine::Quaternion;
using engine::Time;
using engine::Vector2;
using engine::Vector3;

TARROW_REFLECT_STRUCT(Tarrow::Core::Player::CameraController, [](auto& c) {
    TARROW_FIELD(m_YawSensitivity);
    TARROW_FIELD(m_PitchSensitivity);
    TARROW_FIELD(m_AimingYawSensitivity);
    TARROW_FIELD(m_AimingPitchSensitivity);
    TARROW_FIELD(m_LimitPitchRotation);
    TARROW_FIELD(m_PitchLimit);
    TARROW_FIELD(m_Smoothness);
    TARROW_FIELD(m_CharacterReference);
    TARROW_FIELD(m_CameraReference);
});

// Starting the targets at the current local rotations keeps the first update from snapping the
// view. Calling this again also drops a pitch override.
void CameraController::Init(engine::Transform& character, engine::Transform& camera) {
    m_CharacterReference = &character;
    m_CameraReference = &camera;
    m_CharacterTargetRot = character.localRotation();
    m_CameraTargetRot = camera.localRotation();
    m_MinPitch = m_PitchLimit.x;
    m_MaxPitch = m_PitchLimit.y;
}

void CameraController::UpdateRotation(bool isAiming) {
    // While paused the targets must not collect mouse movement, or the view would swing round on
    // resuming.
    if (!m_Controllable || Time::timeScale() == 0.0f) return;
    engine::Transform* character = m_CharacterReference.get();
    engine::Transform* camera = m_CameraReference.get();
    if (!character || !camera) return;  // not initialised, or the body is gone

    m_CurrentSensitivity = isAiming ? Vector2(m_AimingYawSensitivity, m_AimingPitchSensitivity)
                                    : Vector2(m_YawSensitivity, m_PitchSensitivity);

    // Without a manager the look still works, at factor 1 and with neither axis inverted.
    const auto* manager = Managers::GameplayManager::Instance();
    const float overall = manager ? manager->OverallMouseSensitivity() : 1.0f;
    const bool invertX = manager && manager->InvertHorizontalAxis();
    const bool invertY = manager && manager->InvertVerticalAxis();

    // The look axes are this frame's deltas: no frame-time factor.
    float lookX = engine::Input::GetAxis("Mouse X");
    float lookY = engine::Input::GetAxis("Mouse Y");
    if (invertX) lookX = -lookX;
    if (invertY) lookY = -lookY;
    const float yaw = lookX * m_CurrentSensitivity.x * overall;
    const float pitch = -lookY * m_CurrentSensitivity.y * overall;  // pushing up looks up
    // This is the yaw the input asked for; with smoothing the body may turn by a different amount
    // this frame.
    m_CurrentYaw = yaw;

    // Input adds to the targets, not to the eased transforms, so a turn still pending from
    // smoothing isn't lost.
    m_CharacterTargetRot = m_CharacterTargetRot * Quaternion::Euler(0.0f, yaw, 0.0f);
    m_CameraTargetRot = m_CameraTargetRot * Quaternion::Euler(pitch, 0.0f, 0.0f);
    // The limits count up as positive while angles about x count down as positive, hence the
    // negation and swap: (-75, 80) becomes -80 to 75, which is 80° up and 75° down.
    if (m_LimitPitchRotation)
        m_CameraTargetRot = MathfUtilities::ClampRotationAroundXAxis(m_CameraTargetRot, -m_MaxPitch, -m_MinPitch);

    if (m_Smoothness > 0.0f) {
        // At smoothness 0.3 and 0.02 s a frame, t is 10 / 0.3 * 0.02, about 0.67: two thirds of
        // the remaining angle in one frame.
        const float t = 10.0f / m_Smoothness * Time::deltaTime();
        character->SetLocalRotation(Quaternion::Slerp(character->localRotation(), m_CharacterTargetRot, t));
        camera->SetLocalRotation(Quaternion::Slerp(camera->localRotation(), m_CameraTargetRot, t));
    } else {
        character->SetLocalRotation(m_CharacterTargetRot);
        camera->SetLocalRotation(m_CameraTargetRot);
    }
}

void CameraController::OverrideCameraPitchLimit(bool overridePitchLimit, float minPitch, float maxPitch) {
    if (overridePitchLimit) {
        m_MinPitch = minPitch;
        m_MaxPitch = maxPitch;
    } else {
        m_MinPitch = m_PitchLimit.x;
        m_MaxPitch = m_PitchLimit.y;
    }
}

void CameraController::LookAt(Vector3 position) {
    engine::Transform* character = m_CharacterReference.get();
    if (!character) return;
    Vector3 direction = position - character->position();
    direction.y = 0.0f;
    // Straight above or below there is no horizontal direction to face.
    if (direction.sqrMagnitude() < 1e-10f) return;
    const Quaternion facing = Quaternion::LookRotation(direction);
    const float t = Time::deltaTime() * 10.0f;
    // The easing is applied twice, to the target and then to the body. At 0.02 s a frame t is 0.2,
    // so a body resting on its target 100° off moves the target 20° and itself 4° in the first
    // call.
    m_CharacterTargetRot = Quaternion::Slerp(m_CharacterTargetRot, facing, t);
    character->SetLocalRotation(Quaternion::Slerp(character->localRotation(), m_CharacterTargetRot, t));
}

}  // namespace Tarrow::Core::Player
