// Before its first frame: makes the simple pool's pool of 2 copies for its template.
#pragma once

#include "engine/core/Core.h"

class ToObj : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> tank;

    void Start() override;
};
