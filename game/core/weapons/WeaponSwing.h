// Sways a held weapon through its pivot object "WeaponSwing": against the look's movement, tilted with
// sideways walking, and shaken by tremor. A plain sub-object owned by the gun (or the arms), run each frame.
#pragma once

#include "engine/core/Core.h"

namespace Tarrow::Core::Player {
class FirstPersonCharacterController;
}

namespace Tarrow::Core::Weapons {

enum class SwingTarget : int { Fist = 0, Weapon = 1 };

class WeaponSwing {
public:
    static constexpr const char* kReflectedStruct = "WeaponSwing";

    bool m_Swing = false;
    engine::Vector2 m_TiltAngle{5.0f, 10.0f};   // (gain, limit) in degrees
    engine::Vector2 m_SwingAngle{4.0f, 8.0f};
    float m_Speed = 0.5f;
    bool m_AnimateAllAxes = false;
    engine::Vector2 m_TiltBoost{2.5f, 5.0f};
    float m_TremorAmount = 1.0f;
    SwingTarget m_SwingTarget = SwingTarget::Weapon;

    float m_ScaleFactor = 1.0f;
    engine::Vector3 m_TargetPos;
    engine::Quaternion m_TargetRot = engine::Quaternion::identity();

    // Hangs `weapon` from its sway pivot: its parent when that is the pivot, else the first "WeaponSwing" beside
    // it, else one made under its parent. Returns the pivot.
    static engine::Transform* HangFromPivot(engine::Transform& weapon);

    void Init(engine::Transform* weaponSwing, float scaleFactor);
    void Swing(engine::Transform* weaponSwing, const Player::FirstPersonCharacterController* controller);
};

}  // namespace Tarrow::Core::Weapons

TARROW_ENUM(Tarrow::Core::Weapons::SwingTarget, {{"Fist", Tarrow::Core::Weapons::SwingTarget::Fist},
                                                 {"Weapon", Tarrow::Core::Weapons::SwingTarget::Weapon}});
