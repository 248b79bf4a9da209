// A sound asset: decoded samples with a name and a length, playable by any number of audio sources.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Object.h"

namespace engine {

class AudioClip : public Object {
public:
    AudioClip();  // empty: length 0, plays nothing
    AudioClip(std::string clipName, SoundData data);

    // Reads a WAV or Ogg Vorbis file (a path inside the asset folder, or an absolute one) into a clip of its own.
    // On failure returns null and says which file and what is wrong. The game's clips are named assets instead,
    // shared by everything that names them: Assets::Load<AudioClip>("audio/wood_step_1.wav"), {"asset": path}.
    static std::shared_ptr<AudioClip> Load(const std::string& path, std::string& error);

    float length() const { return m_Buffer->length(); }
    int channels() const { return m_Buffer->data().channels; }
    int frequency() const { return m_Buffer->data().frequency; }
    int samples() const { return m_Buffer->data().frameCount(); }
    const SoundData& data() const { return m_Buffer->data(); }

    const std::shared_ptr<AudioBuffer>& buffer() const { return m_Buffer; }

private:
    std::shared_ptr<AudioBuffer> m_Buffer;
};

}  // namespace engine
