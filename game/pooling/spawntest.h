// Makes a new (unpooled) copy of its template at its own position every 2, 3 or 4 seconds, starting 2 seconds
// after its first frame.
#pragma once

#include "engine/core/Core.h"

class spawntest : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> tank;

    void opff();
    void Start() override;
};
