// Sounds `impa` at a random pitch from 1 to 1.9 each time a particle hits its object (sparks, debris, rain on a
// roof).
#pragma once

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"

class playColosion : public engine::Behaviour {
public:
    static constexpr float k_LowestPitch = 1.0f;
    static constexpr float k_HighestPitch = 1.9f;
    engine::Ref<engine::AudioSource> impa;

    void OnParticleCollision(engine::GameObject& other) override;
};
