// Before its first frame: places one copy of its template from the simple pool at its own pose.
#pragma once

#include "engine/core/Core.h"

class tmanager1 : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> cug;

    void Start() override;
};
