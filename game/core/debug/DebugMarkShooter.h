// A debugging aid until the gun lands: when the "Debug Mark" button goes down, one bullet's worth of impact is left
// where the main camera looks — the struck surface's mark, impact effect and sound, through the bullet-mark manager
// exactly as a shot leaves them. Not part of any shipped level's play; the test range carries it.
#pragma once

#include <memory>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "game/core/input/Button.h"

namespace Tarrow::Core::Debug {

class DebugMarkShooter : public engine::Behaviour {
public:
    float m_Range = 100.0f;  // farthest surface a mark reaches
    std::shared_ptr<Input::Button> m_DebugMark;  // "Debug Mark", looked up before the first frame

    void Start() override;
    void Update() override;
    // Casts from the main camera along its view, skipping the colliders of the camera's own body (the player's
    // capsule holds the camera), and hands the nearest hit to the bullet-mark manager. False when nothing with a
    // surface was struck or the scene has no manager (logged once).
    bool Shoot();
    void ShootOp() { Shoot(); }

private:
    bool m_WarnedNoManager = false;
};

}  // namespace Tarrow::Core::Debug
