// Walks its navigation agent after the object tagged "1" (found before its first frame), heading again for
// where it is at every physics step.
#pragma once

#include "engine/core/Core.h"
#include "engine/nav/Nav.h"

class followplayer : public engine::Behaviour {
public:
    engine::Ref<engine::NavMeshAgent> myAgent;
    engine::Ref<engine::GameObject> target;

    void Start() override;
    void FixedUpdate() override;
};
