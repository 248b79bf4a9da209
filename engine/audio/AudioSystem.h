// The audio subsystem of a world: keeps the sources and listeners, applies the listener pause, moves mixer
// transitions and voices on each frame, and mixes the loopback device in step with unscaled time.
#pragma once

#include <vector>

#include "engine/core/Subsystem.h"

namespace engine {

class AudioSource;
class AudioListener;
struct ListenerPose;

class AudioSystem : public Subsystem {
public:
    static constexpr SubsystemOrder kFrameOrder = SubsystemOrder::Audio;
    AudioSystem();

    void Render() override;    // mixer transitions, then every voice's gain and direction
    void EndFrame() override;  // loopback: exactly this frame's samples

    // The current world's audio subsystem, or null when there is no world.
    static AudioSystem* Current();

    void Add(AudioSource& source);
    void Remove(AudioSource& source);
    void Add(AudioListener& listener);
    void Remove(AudioListener& listener);

    ListenerPose listenerPose() const;
    AudioListener* listener() const { return m_Listeners.empty() ? nullptr : m_Listeners.front(); }
    const std::vector<AudioSource*>& sources() const { return m_Sources; }
    // Applies the global pause now (AudioListener::SetPause calls it).
    void ApplyPause();

private:
    std::vector<AudioSource*> m_Sources;
    std::vector<AudioListener*> m_Listeners;
};

}  // namespace engine
