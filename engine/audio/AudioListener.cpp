#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Reflection.h"

namespace engine {

namespace {
bool g_Paused = false;
float g_Volume = 1.0f;
}  // namespace

void AudioListener::SetPause(bool paused) {
    g_Paused = paused;
    if (AudioSystem* system = AudioSystem::Current()) system->ApplyPause();
}

bool AudioListener::pause() { return g_Paused; }

void AudioListener::SetVolume(float volume) { g_Volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f; }
float AudioListener::volume() { return g_Volume; }

void AudioListener::OnEnable() {
    if (AudioSystem* system = AudioSystem::Current()) system->Add(*this);
}

void AudioListener::OnDisable() {
    if (World* world = World::CurrentOrNull())
        if (auto* system = world->FindSubsystem<AudioSystem>()) system->Remove(*this);
}

}  // namespace engine

TARROW_REFLECT(engine::AudioListener, engine::Behaviour, [](auto&) {});
