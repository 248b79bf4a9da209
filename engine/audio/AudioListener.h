// Where the player's ears are: the first active listener's transform; and the global pause of all sound.
#pragma once

#include "engine/core/Component.h"

namespace engine {

class AudioSystem;

class AudioListener : public Behaviour {
public:
    // Pauses (true) or resumes every audio source except those that ignore the listener pause.
    static void SetPause(bool paused);
    static bool pause();
    // Overall volume of everything heard, 0..1.
    static void SetVolume(float volume);
    static float volume();

    void OnEnable() override;
    void OnDisable() override;

private:
    AudioSystem* m_System = nullptr;
};

}  // namespace engine
