// Keeps its object facing the next of its waypoints, in turn or at random, taking the next one once within
// `minDsit` of it; its movement comes from its animation or another component. Something tagged "flee" entering
// its trigger volume sets `speed` to 20 for that other component.
#pragma once

#include <vector>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"

class way_pointSpeed : public engine::Behaviour {
public:
    static constexpr float k_FleeSpeed = 20.0f;
    std::vector<engine::Ref<engine::GameObject>> waypoints;
    int num = 0;
    float minDsit = 1.0f;
    float speed = 0.0f;
    bool rand = false;
    bool go = true;

    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
};
