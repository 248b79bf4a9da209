// An optional part of a simple-pool copy: told when the pool hands the copy out again.
#pragma once

#include "engine/core/Core.h"

class PoolObject : public engine::Behaviour {
public:
    // Called after the copy has been re-enabled and placed; does nothing unless overridden.
    virtual void OnObjectReuse() {}
    // Puts the copy away: deactivates its own object.
    void Destroy();
};
