/*
 * Keeps plain pointers to a world's sources and listeners and updates the sources' voices each
 * frame. Render moves the mixer transitions before the voices, so gains use the group volumes
 * reached in that same frame. EndFrame then advances the device by the frame's unscaled time.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

namespace engine {

AudioSystem::AudioSystem() { AudioDevice::Get(); }  // open the device (or warn) when the world first needs sound

AudioSystem* AudioSystem::Current() {
    World* world = World::CurrentOrNull();
    return world ? &world->GetSubsystem<AudioSystem>() : nullptr;
}

// A second Add changes nothing, so a source gets one update per pass.
void AudioSystem::Add(AudioSource& source) {
    if (std::find(m_Sources.begin(), m_Sources.end(), &source) == m_Sources.end()) m_Sources.push_back(&source);
}
void AudioSystem::Remove(AudioSource& source) { std::erase(m_Sources, &source); }
void AudioSystem::Add(AudioListener& listener) {
    if (std::find(m_Listeners.begin(), m_Listeners.end(), &listener) == m_Listeners.end()) m_Listeners.push_back(&listener);
}
void AudioSystem::Remove(AudioListener& listener) { std::erase(m_Listeners, &listener); }

// Without a listener the position and rotation keep their defaults, but the global volume still
// applies.
ListenerPose AudioSystem::listenerPose() const {
    ListenerPose pose;
    pose.volume = AudioListener::volume();
    if (AudioListener* ears = listener()) {
        pose.position = ears->transform().position();
        pose.rotation = ears->transform().rotation();
    }
    return pose;
}

void AudioSystem::ApplyPause() {
    ListenerPose pose = listenerPose();
    bool paused = AudioListener::pause();
    for (AudioSource* source : m_Sources) source->UpdateVoices(pose, paused);
}

void AudioSystem::Render() {
    AudioMixer::AdvanceAll(World::Current().time().unscaledDeltaTime);
    ApplyPause();
}

void AudioSystem::EndFrame() { AudioDevice::Get().Advance(World::Current().time().unscaledDeltaTime); }

}  // namespace engine
