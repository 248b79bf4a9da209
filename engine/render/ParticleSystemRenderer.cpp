/*
 * Looks up the ParticleSystem on the same object when first asked and caches it, searching again
 * while none is found.
 */
#include "engine/render/ParticleSystemRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/particles/Particles.h"

namespace engine {

ParticleSystem* ParticleSystemRenderer::system() const {
    if (!m_System) m_System = GetComponent<ParticleSystem>();
    return m_System.get();
}

}  // namespace engine

TARROW_REFLECT(engine::ParticleSystemRenderer, engine::Renderer, [](auto&) {});
