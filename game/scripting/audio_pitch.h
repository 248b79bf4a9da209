// Before its first frame, sets its audio source's pitch to a random value from 0.9 to 1.2, so that copies of a
// sound do not all sound alike.
#pragma once

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"

class audio_pitch : public engine::Behaviour {
public:
    static constexpr float k_LowestPitch = 0.9f;
    static constexpr float k_HighestPitch = 1.2f;
    engine::Ref<engine::AudioSource> audioSource;

    void Start() override;
};
