// Mixer assets: a tree of groups that sources play into (volume and low-pass per group) and snapshots that
// move the groups to stored settings over a given real time. Loaded from JSON (docs in AudioMixer.cpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/MixerState.h"
#include "engine/core/Object.h"

namespace engine {

class AudioMixer;

class AudioMixerGroup : public Object {
public:
    AudioMixerGroup() = default;
    AudioMixer* audioMixer() const { return m_Mixer; }
    // Volume and low-pass as heard now, parents included.
    MixerSettings effective() const;

private:
    friend class AudioMixer;
    AudioMixer* m_Mixer = nullptr;
    int m_Index = 0;
};

class AudioMixerSnapshot : public Object {
public:
    AudioMixerSnapshot() = default;
    AudioMixer* audioMixer() const { return m_Mixer; }
    // Moves every group of the mixer to this snapshot over `seconds` of real time (at once for 0).
    void TransitionTo(float seconds);

private:
    friend class AudioMixer;
    AudioMixer* m_Mixer = nullptr;
    int m_Index = 0;
};

class AudioMixer : public Object {
public:
    AudioMixer();  // just the "Master" group
    ~AudioMixer() override;

    // The usual game mixer: "Master" with "SFx" and "Music" under it, and one snapshot "Normal" at full volume.
    static std::shared_ptr<AudioMixer> CreateDefault();
    // Reads a mixer file (a path inside the asset folder, or an absolute one). On failure returns null and says
    // which file and what is wrong.
    static std::shared_ptr<AudioMixer> Load(const std::string& path, std::string& error);

    AudioMixerGroup* AddGroup(const std::string& groupName, AudioMixerGroup* parent = nullptr);
    AudioMixerSnapshot* AddSnapshot(const std::string& snapshotName);
    void SetSnapshotSettings(AudioMixerSnapshot& snapshot, AudioMixerGroup& group, MixerSettings settings);

    AudioMixerGroup* FindGroup(const std::string& groupName) const;
    AudioMixerSnapshot* FindSnapshot(const std::string& snapshotName) const;
    const std::vector<std::unique_ptr<AudioMixerGroup>>& groups() const { return m_Groups; }
    const std::vector<std::unique_ptr<AudioMixerSnapshot>>& snapshots() const { return m_Snapshots; }
    const MixerState& state() const { return m_State; }

    // Moves every live mixer's transition on; the audio subsystem calls it once a frame with unscaled time.
    static void AdvanceAll(float seconds);

private:
    friend class AudioMixerGroup;
    friend class AudioMixerSnapshot;
    MixerState m_State;
    std::vector<std::unique_ptr<AudioMixerGroup>> m_Groups;
    std::vector<std::unique_ptr<AudioMixerSnapshot>> m_Snapshots;
};

}  // namespace engine
