// Each time it is enabled, plays one of `impactSounds` on `audioSource`, never the same one twice in a row.
#pragma once

#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"

class audio_Random : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::AudioClip>> impactSounds;
    engine::Ref<engine::AudioSource> audioSource;

    void OnEnable() override;
};
