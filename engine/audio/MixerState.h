// The numbers behind an audio mixer: groups in a tree, each with a volume and a low-pass, and snapshots
// that move every group to its settings over a given time. No device work: voices read the results.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

struct MixerSettings {
    float volume = 1;   // linear gain, 0..1
    float lowPass = 1;  // high-frequency gain, 1 = open, 0 = muffled
};

class MixerState {
public:
    struct Group {
        std::string name;
        int parent = -1;  // index, -1 for the root
    };
    struct Snapshot {
        std::string name;
        std::vector<MixerSettings> settings;  // one per group
    };

    // A mixer always has a root group, "Master".
    MixerState();

    // Adds a group under `parent` (index); returns its index. Names should be unique; lookups take the first.
    int AddGroup(const std::string& name, int parent = 0);
    // Adds a snapshot with every group at the default settings; returns its index.
    int AddSnapshot(const std::string& name);
    void SetSnapshotSettings(int snapshot, int group, MixerSettings settings);

    int FindGroup(const std::string& name) const;     // -1 when missing
    int FindSnapshot(const std::string& name) const;  // -1 when missing
    const std::vector<Group>& groups() const { return m_Groups; }
    const std::vector<Snapshot>& snapshots() const { return m_Snapshots; }

    // Moves every group from where it is now to the snapshot's settings over `seconds` (at once when <= 0).
    // A transition started during another one starts from the values reached so far.
    void TransitionTo(int snapshot, float seconds);
    // Advances a running transition by real (unscaled) time.
    void Advance(float seconds);
    bool transitioning() const { return m_Target >= 0; }

    MixerSettings current(int group) const;
    // The group's volume times its parents', and the strongest low-pass on the way to the root.
    MixerSettings effective(int group) const;

private:
    std::vector<Group> m_Groups;
    std::vector<Snapshot> m_Snapshots;
    std::vector<MixerSettings> m_Current, m_From;
    int m_Target = -1;
    float m_Duration = 0, m_Elapsed = 0;
};

}  // namespace engine
