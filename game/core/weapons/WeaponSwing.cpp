/*
 * Moves a weapon's pivot a little each frame so that the weapon lags behind the look.
 * HangFromPivot supplies the pivot, Init takes its pose and the position scale, and Swing then
 * computes a target pose from input and eases the pivot towards it. The weapon's own local pose is
 * left to other code, because only the pivot is moved here.
 */
#include "game/core/weapons/WeaponSwing.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "game/core/managers/GameplayManager.h"
#include "game/core/player/FirstPersonCharacterController.h"
#include "game/core/SceneNames.h"

namespace Tarrow::Core::Weapons {

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

namespace {

// The limit must not be negative, or the range would be reversed.
float ClampAbs(float value, float limit) { return Mathf::Clamp(value, -limit, limit); }

// Falls back to 1, which leaves the gains unchanged, when there is no manager or it has no
// settings.
float MouseSensitivity() {
    const Managers::GameplayManager* manager = Managers::GameplayManager::Instance();
    return manager && manager->m_GameplaySettings ? manager->m_GameplaySettings->OverallMouseSensitivity() : 1.0f;
}

}  // namespace

engine::Transform* WeaponSwing::HangFromPivot(engine::Transform& weapon) {
    engine::Transform* parent = weapon.parent();
    // Makes a repeated call harmless: a weapon already on its pivot is not hung from a second one.
    if (parent && parent->gameObject().name == ObjectNames::k_WeaponSwing) return parent;
    engine::Transform* pivot = nullptr;
    if (parent)
        for (engine::Transform* child : parent->children())
            if (child->gameObject().name == ObjectNames::k_WeaponSwing) {
                pivot = child;
                break;
            }
    if (!pivot) {
        engine::GameObject* made = weapon.gameObject().world().CreateGameObject(ObjectNames::k_WeaponSwing);
        // A weapon without a parent gets a pivot without a parent.
        made->transform().SetParent(parent, false);
        pivot = &made->transform();
    }
    weapon.SetParent(pivot, false);
    return pivot;
}

void WeaponSwing::Init(engine::Transform* weaponSwing, float scaleFactor) {
    m_ScaleFactor = scaleFactor;
    if (!weaponSwing) return;
    m_TargetPos = weaponSwing->localPosition();
    m_TargetRot = weaponSwing->localRotation();
}

void WeaponSwing::Swing(engine::Transform* weaponSwing, const Player::FirstPersonCharacterController* controller) {
    // While paused the pivot keeps its current pose instead of easing back.
    if (!weaponSwing || engine::Time::timeScale() == 0.0f) return;
    if (!m_Swing) {
        // With sway off the target is the rest pose, so a pivot that was swung still eases back to
        // it.
        m_TargetRot = Quaternion::identity();
        m_TargetPos = Vector3::zero();
    } else {
        const float mouseX = engine::Input::GetAxis("Mouse X");
        const float mouseY = engine::Input::GetAxis("Mouse Y");
        const float k = MouseSensitivity();
        // With the default (4, 8) and sensitivity 1, a mouse movement of 1 gives -4 degrees, and 3
        // gives -12, held at -8.
        float a = ClampAbs(mouseX * -m_SwingAngle.x * k, m_SwingAngle.y);
        float b = ClampAbs(mouseY * -m_SwingAngle.x * k, m_SwingAngle.y);
        float c = 0.0f;
        if (controller && controller->Velocity().magnitude() > 1.0f && !controller->IsSliding())
            c = ClampAbs(engine::Input::GetAxis("Horizontal") * -m_TiltAngle.x, m_TiltAngle.y);
        const float boost = m_AnimateAllAxes ? mouseX * k * -m_TiltBoost.x : 0.0f;
        // Walking tilt and mouse boost are limited separately, so with the defaults the roll can
        // reach 10 + 5 = 15 degrees.
        c += ClampAbs(boost, m_TiltBoost.y);
        if (controller && controller->TremorTrauma()) {
            // Added after the limits, so tremor still shows when the sway is already at its
            // maximum.
            a += engine::Random::Range(-1.0f, 1.0f) * m_TremorAmount;
            b += engine::Random::Range(-1.0f, 1.0f) * m_TremorAmount;
        }
        if (m_SwingTarget == SwingTarget::Weapon) {
            m_TargetRot = Quaternion::Euler(-b, a, c);
            // A roll of -5 degrees shifts the pivot by -0.01 before scaling.
            m_TargetPos = {c / 500.0f, 0, 0};
        } else {
            m_TargetRot = Quaternion::Euler(b, a, c);
            m_TargetPos = {c / 500.0f - a / 100.0f, b / 100.0f, 0};
            if (controller && controller->IsAiming()) m_TargetPos = m_TargetPos * 0.5f;
        }
    }
    // The share of the remaining way covered this frame: at 0.02 s and speed 0.5 it is 0.1.
    // Clamping to 1 keeps a long frame from overshooting the target.
    const float t = Mathf::Clamp01(engine::Time::deltaTime() * m_Speed * 10.0f);
    weaponSwing->SetLocalPosition(Vector3::Lerp(weaponSwing->localPosition(), m_TargetPos * m_ScaleFactor, t));
    weaponSwing->SetLocalRotation(Quaternion::Slerp(weaponSwing->localRotation(), m_TargetRot, t));
}

}  // namespace Tarrow::Core::Weapons

TARROW_REFLECT_STRUCT(Tarrow::Core::Weapons::WeaponSwing, [](auto& c) {
    TARROW_FIELD(m_Swing); TARROW_FIELD(m_TiltAngle); TARROW_FIELD(m_SwingAngle); TARROW_FIELD(m_Speed);
    TARROW_FIELD(m_AnimateAllAxes); TARROW_FIELD(m_TiltBoost); TARROW_FIELD(m_TremorAmount);
    TARROW_FIELD(m_SwingTarget);
});
