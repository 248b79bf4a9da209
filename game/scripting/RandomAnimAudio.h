// As RandomAnim, and each time it is enabled it also plays one of `impactSounds` on `audioSource` (never the
// same one twice in a row).
#pragma once

#include "engine/audio/Audio.h"
#include "game/scripting/RandomAnim.h"

class RandomAnimAudio : public RandomAnim {
public:
    std::vector<engine::Ref<engine::AudioClip>> impactSounds;
    engine::Ref<engine::AudioSource> audioSource;

    void OnEnable() override;
};
