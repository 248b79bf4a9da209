// Before its first frame: makes the simple pool's pool of `count` copies for its template.
#pragma once

#include "engine/core/Core.h"

class imp : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> tank;
    int count = 1;

    void Start() override;
};
