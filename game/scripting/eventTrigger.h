// A trigger volume that calls its event list when the player (a collider tagged "Player") walks into it.
#pragma once

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"

class eventTrigger : public engine::Behaviour {
public:
    engine::EventList myEvent;

    void OnTriggerEnter(engine::Collider& other) override;
};
