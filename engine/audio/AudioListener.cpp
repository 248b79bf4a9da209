/*
 * Keeps one pause flag and one volume for the whole process, apart from any listener object, while
 * an enabled listener is registered with its world's AudioSystem until it is disabled.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace engine {

namespace {
bool g_Paused = false;
float g_Volume = 1.0f;
}  // namespace

void AudioListener::SetPause(bool paused) {
    // Set first, so the flag holds even when there is no current system to apply it.
    g_Paused = paused;
    if (AudioSystem* system = AudioSystem::Current()) system->ApplyPause();
}

bool AudioListener::pause() { return g_Paused; }

// Clamping would let NaN through, so non-finite input gives full volume.
void AudioListener::SetVolume(float volume) { g_Volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f; }
float AudioListener::volume() { return g_Volume; }

void AudioListener::OnEnable() {
    m_System = &gameObject().world().GetSubsystem<AudioSystem>();
    m_System->Add(*this);
}

void AudioListener::OnDisable() {
    if (m_System) m_System->Remove(*this);
    m_System = nullptr;
}

}  // namespace engine

TARROW_REFLECT(engine::AudioListener, engine::Behaviour, [](auto&) {});
