// Draws the particles of the ParticleSystem on the same object as quads facing the camera, each of its
// particle's size and colour, with the renderer's material ("Particles/Additive" or "Particles/Alpha").
#pragma once

#include "engine/render/MeshRenderer.h"

namespace engine {

class ParticleSystem;

class ParticleSystemRenderer : public Renderer {
public:
    ParticleSystemRenderer() {
        m_Kind = Kind::Particles;
        castShadows = false;
    }
    ParticleSystem* system() const;

private:
    mutable Ref<ParticleSystem> m_System;
};

}  // namespace engine
