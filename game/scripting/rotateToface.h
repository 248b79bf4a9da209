// While the on-screen button "rotateToface" is held, turns its object a share `turnSpeed` of the way toward
// facing `target` each frame.
#pragma once

#include "engine/core/Core.h"
#include "engine/input/Input.h"

class rotateToface : public engine::Behaviour {
public:
    static constexpr const char* k_Button = "rotateToface";  // the on-screen control's key name
    engine::Ref<engine::Transform> target;
    float turnSpeed = 0.01f;
    engine::Quaternion rotGoal;
    engine::Vector3 direction;

    void Awake() override;
    void Update() override;
    virtual void lookat();

protected:
    void TurnTowardTarget();

private:
    engine::KeyCode m_Button = engine::KeyCode::None;
};
