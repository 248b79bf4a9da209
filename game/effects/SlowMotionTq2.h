// Held-button slow motion on the secondary mouse button, which on-screen controls also report: as SlowMotion,
// with a sound of its own that the level plays through attackAudio().
#pragma once

#include "engine/audio/Audio.h"
#include "game/effects/SlowMotion.h"

class SlowMotionTq2 : public SlowMotion {
public:
    engine::Ref<engine::AudioSource> sloAud;

    void attackAudio();

protected:
    bool Pressed() const override;
    bool Released() const override;
};
