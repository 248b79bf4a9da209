#include "game/core/utility/ParticleDestroyer.h"

#include "engine/core/Reflection.h"
#include "engine/particles/Particles.h"

namespace Tarrow::Core {

TARROW_REFLECT(Tarrow::Core::ParticleDestroyer, engine::Behaviour,
               [](auto& c) { c.op("DestroyParticle", &ParticleDestroyer::DestroyParticle); });

void ParticleDestroyer::Start() { InvokeRepeating(&ParticleDestroyer::DestroyParticle, 0.0f, 1.0f); }

void ParticleDestroyer::DestroyParticle() {
    auto* system = GetComponentInChildren<engine::ParticleSystem>();
    if (!system) {
        // Nothing to wait for, and nothing to say the effect is over: keep the object, say so once.
        if (!m_ReportedMissingSystem) {
            m_ReportedMissingSystem = true;
            engine::Log::Warning("ParticleDestroyer on \"{}\": no particle system on the object or its children",
                                 gameObject().name);
        }
        return;
    }
    if (!system->IsAlive(true)) engine::Object::Destroy(&gameObject());
}

}  // namespace Tarrow::Core
