// Before its first frame: makes the simple pool's pool of 1 copies for its template.
#pragma once

#include "engine/core/Core.h"

class obj : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> tank;

    void Start() override;
};
