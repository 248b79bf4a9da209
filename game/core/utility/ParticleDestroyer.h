// Removes a finished particle effect: once a second, destroys its object when the first particle system on it or
// its children is no longer alive, child systems included.
#pragma once

#include "engine/core/Core.h"

namespace Tarrow::Core {

class ParticleDestroyer : public engine::Behaviour {
public:
    void Start() override;
    void DestroyParticle();

private:
    bool m_ReportedMissingSystem = false;
};

}  // namespace Tarrow::Core
