// Before its first frame: makes the simple pool's pool of 3 copies for its template.
#pragma once

#include "engine/core/Core.h"

class tmanager : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> cug;

    void Start() override;
};
