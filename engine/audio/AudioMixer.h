// Mixer assets: a tree of groups that sources play into (volume and low-pass per group) and snapshots that
// move the groups to stored settings over a given real time. Named assets of the asset store (docs/audio.md).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/MixerState.h"
#include "engine/core/Function.h"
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

// A group as a mixer file lists it.
struct AudioMixerGroupLayout {
    static constexpr const char* kReflectedStruct = "AudioMixerGroupLayout";
    std::string name;
    std::string parent = "Master";  // "Master" or a group listed before this one
};

// One group's settings in a snapshot.
struct AudioMixerGroupSettings {
    static constexpr const char* kReflectedStruct = "AudioMixerGroupSettings";
    std::string group;
    float volume = 1;   // 0..1
    float lowPass = 1;  // 0..1, 1 = open
};

// A snapshot as a mixer file lists it; groups it leaves out sit at volume 1 with an open low-pass.
struct AudioMixerSnapshotLayout {
    static constexpr const char* kReflectedStruct = "AudioMixerSnapshotLayout";
    std::string name;
    std::vector<AudioMixerGroupSettings> groups;
};

class AudioMixer : public Object {
public:
    AudioMixer();  // just the "Master" group
    ~AudioMixer() override;

    // What a mixer file lists (fields "groups", "snapshots", "startSnapshot"). The asset store builds the
    // groups and snapshots from it when the file is loaded (BuildLayout); changing it later changes nothing.
    std::vector<AudioMixerGroupLayout> groupLayout;
    std::vector<AudioMixerSnapshotLayout> snapshotLayout;
    std::string startSnapshot;  // empty: every group at its defaults

    // The usual game mixer: "Master" with "SFx" and "Music" under it, and one snapshot "Normal" at full volume.
    static std::shared_ptr<AudioMixer> CreateDefault();

    // Adds the groups and snapshots the layout lists to this mixer and moves to the start snapshot. Each fault
    // is told to `error` with the JSON pointer of the value (under "/fields"); false when there was any.
    using LayoutError = Function<void(const std::string& pointer, const std::string& message)>;
    bool BuildLayout(const LayoutError& error);

    AudioMixerGroup* AddGroup(const std::string& groupName, AudioMixerGroup* parent = nullptr);
    AudioMixerSnapshot* AddSnapshot(const std::string& snapshotName);
    void SetSnapshotSettings(AudioMixerSnapshot& snapshot, AudioMixerGroup& group, MixerSettings settings);

    AudioMixerGroup* FindGroup(const std::string& groupName) const;
    AudioMixerSnapshot* FindSnapshot(const std::string& snapshotName) const;
    const std::vector<std::unique_ptr<AudioMixerGroup>>& groups() const { return m_Groups; }
    const std::vector<std::unique_ptr<AudioMixerSnapshot>>& snapshots() const { return m_Snapshots; }
    const MixerState& state() const { return m_State; }

    // Moves every mixer's transition under way on; the audio subsystem calls it once a frame with unscaled time.
    static void AdvanceAll(float seconds);

private:
    friend class AudioMixerGroup;
    friend class AudioMixerSnapshot;
    MixerState m_State;
    bool m_Moving = false;  // in the list of mixers whose transition AdvanceAll moves on
    std::vector<std::unique_ptr<AudioMixerGroup>> m_Groups;
    std::vector<std::unique_ptr<AudioMixerSnapshot>> m_Snapshots;
};

}  // namespace engine
