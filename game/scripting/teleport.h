// When the player walks into its trigger volume: moves `telep1To` … `telep3To` to where `teleObj1` … `teleObj3`
// are (the player, a companion, a prop) and hides `turnOff`.
#pragma once

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"

class teleport : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> teleObj1;
    engine::Ref<engine::Transform> teleObj2;
    engine::Ref<engine::Transform> teleObj3;
    engine::Ref<engine::Transform> telep1To;
    engine::Ref<engine::Transform> telep2To;
    engine::Ref<engine::Transform> telep3To;
    engine::Ref<engine::GameObject> turnOff;

    void OnTriggerEnter(engine::Collider& other) override;
};
