// Mixer assets. A mixer file is a named asset (docs/audio.md):
//   {"type": "AudioMixer", "fields": {
//     "groups": [{"name": "SFx", "parent": "Master"}, {"name": "Music"}],          // parent defaults to "Master"
//     "snapshots": [{"name": "Stunned", "groups": [{"group": "SFx", "volume": 0.3, "lowPass": 0.05}]}],
//     "startSnapshot": "Normal"}}                                                  // optional
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/core/Reflection.h"
#include "engine/data/Data.h"

namespace engine {
namespace {
// The mixers whose snapshot transition is under way. A mixer joins when a timed transition starts and leaves when it
// ends, so mixers made and set up on a loading thread (instant start snapshots) never meet the main thread's list.
struct MovingMixers {
    // Held for the whole of AdvanceAll's walk as well as for joining and leaving, so the list
    // cannot change under the loop.
    std::mutex lock;
    std::vector<AudioMixer*> mixers;
};
// The list is built on the first call, and the language makes that first call thread-safe, so
// there is no start-up order to mind.
MovingMixers& Moving() {
    static MovingMixers moving;
    return moving;
}
}  // namespace

// A group that no mixer made has no state to ask and reads as the defaults, volume 1 and low-pass
// 1. m_Index is the group's place in m_State, which AddGroup hands out.
MixerSettings AudioMixerGroup::effective() const { return m_Mixer ? m_Mixer->m_State.effective(m_Index) : MixerSettings{}; }

void AudioMixerSnapshot::TransitionTo(float seconds) {
    if (!m_Mixer) return;
    m_Mixer->m_State.TransitionTo(m_Index, seconds);
    // Asked only after the state has taken the transition: one of 0 seconds has already ended by
    // now, so the mixer never joins. The m_Moving test keeps a mixer that changes target midway
    // from being listed twice, which would advance it twice a frame.
    if (m_Mixer->m_State.transitioning() && !m_Mixer->m_Moving) {
        MovingMixers& moving = Moving();
        std::lock_guard hold(moving.lock);
        moving.mixers.push_back(m_Mixer);
        m_Mixer->m_Moving = true;
    }
}

// m_State makes its own "Master" at index 0, so only the matching object is made here. Its m_Index
// stays at the default 0, and calling AddGroup instead would put a second "Master" into the state.
AudioMixer::AudioMixer() {
    auto master = std::make_unique<AudioMixerGroup>();
    master->name = "Master";
    master->m_Mixer = this;
    m_Groups.push_back(std::move(master));
}

// The list holds plain pointers, so a mixer destroyed in mid-transition has to leave it here or
// AdvanceAll would follow a dangling one.
AudioMixer::~AudioMixer() {
    if (!m_Moving) return;
    MovingMixers& moving = Moving();
    std::lock_guard hold(moving.lock);
    std::erase(moving.mixers, this);
}

std::shared_ptr<AudioMixer> AudioMixer::CreateDefault() {
    auto mixer = std::make_shared<AudioMixer>();
    mixer->name = "AudioMixer";
    mixer->AddGroup("SFx");
    mixer->AddGroup("Music");
    mixer->AddSnapshot("Normal");
    return mixer;
}

AudioMixerGroup* AudioMixer::AddGroup(const std::string& groupName, AudioMixerGroup* parent) {
    // A null parent, or a group of another mixer whose index means nothing here, falls back to
    // index 0, the root.
    int parentIndex = parent && parent->m_Mixer == this ? parent->m_Index : 0;
    auto group = std::make_unique<AudioMixerGroup>();
    group->name = groupName;
    group->m_Mixer = this;
    // The state and m_Groups grow together, one entry each per call, so both use the same index:
    // in CreateDefault "Master" is 0, "SFx" 1 and "Music" 2.
    group->m_Index = m_State.AddGroup(groupName, parentIndex);
    m_Groups.push_back(std::move(group));
    // The vector owns the groups through unique_ptr, so the returned pointer stays valid when
    // later additions make the vector reallocate.
    return m_Groups.back().get();
}

AudioMixerSnapshot* AudioMixer::AddSnapshot(const std::string& snapshotName) {
    auto snapshot = std::make_unique<AudioMixerSnapshot>();
    snapshot->name = snapshotName;
    snapshot->m_Mixer = this;
    // Snapshots count from 0 with no built-in entry. The state fills a new one with default
    // settings for the groups known so far, and groups added later are appended to it.
    snapshot->m_Index = m_State.AddSnapshot(snapshotName);
    m_Snapshots.push_back(std::move(snapshot));
    return m_Snapshots.back().get();
}

void AudioMixer::SetSnapshotSettings(AudioMixerSnapshot& snapshot, AudioMixerGroup& group, MixerSettings settings) {
    // Indices only have meaning inside their own mixer, so a snapshot or group of another one is
    // ignored rather than written to the wrong slot.
    if (snapshot.m_Mixer == this && group.m_Mixer == this) m_State.SetSnapshotSettings(snapshot.m_Index, group.m_Index, settings);
}

// Compares the objects' own names, not the copies in m_State, and returns the first match or null.
AudioMixerGroup* AudioMixer::FindGroup(const std::string& groupName) const {
    for (const auto& group : m_Groups)
        if (group->name == groupName) return group.get();
    return nullptr;
}

AudioMixerSnapshot* AudioMixer::FindSnapshot(const std::string& snapshotName) const {
    for (const auto& snapshot : m_Snapshots)
        if (snapshot->name == snapshotName) return snapshot.get();
    return nullptr;
}

void AudioMixer::AdvanceAll(float seconds) {
    MovingMixers& moving = Moving();
    std::lock_guard hold(moving.lock);
    for (AudioMixer* mixer : moving.mixers) mixer->m_State.Advance(seconds);
    // Runs after the advance, so a transition that has just reached its end drops out in the same
    // call. The predicate also writes m_Moving, which keeps the flag in step with membership and
    // lets the next timed transition join again.
    std::erase_if(moving.mixers, [](AudioMixer* mixer) {
        mixer->m_Moving = mixer->m_State.transitioning();
        return !mixer->m_Moving;
    });
}

// Groups are built first because snapshots name them, and the start snapshot comes last because it
// must exist by then. A fault does not end the work: the rest is still checked, so one load
// reports all it can, and what was built before stays in the mixer even when the result is false.
bool AudioMixer::BuildLayout(const LayoutError& error) {
    bool ok = true;
    auto fail = [&](const std::string& pointer, const std::string& message) {
        ok = false;
        error(pointer, message);
    };
    for (std::size_t i = 0; i < groupLayout.size(); ++i) {
        const AudioMixerGroupLayout& entry = groupLayout[i];
        const std::string at = "/fields/groups/" + std::to_string(i);
        if (entry.name.empty()) {
            fail(at, "a group needs a \"name\"");
            continue;
        }
        // The constructor's "Master" is found here too, so a file that lists it gets the duplicate
        // fault.
        if (FindGroup(entry.name)) {
            fail(at + "/name", "group \"" + entry.name + "\" defined twice" +
                                   (entry.name == "Master" ? " (\"Master\" is every mixer's root)" : ""));
            continue;
        }
        // Only groups added so far can be found, which rules out cycles in the tree. A group
        // skipped for a fault also makes the groups that name it as parent fail.
        AudioMixerGroup* parent = FindGroup(entry.parent);
        if (!parent) {
            fail(at + "/parent", "unknown parent group \"" + entry.parent + "\" (parents come first)");
            continue;
        }
        AddGroup(entry.name, parent);
    }
    auto inRange = [](float v) { return std::isfinite(v) && v >= 0.0f && v <= 1.0f; };
    for (std::size_t i = 0; i < snapshotLayout.size(); ++i) {
        const AudioMixerSnapshotLayout& entry = snapshotLayout[i];
        const std::string at = "/fields/snapshots/" + std::to_string(i);
        if (entry.name.empty()) {
            fail(at, "a snapshot needs a \"name\"");
            continue;
        }
        if (FindSnapshot(entry.name)) {
            fail(at + "/name", "snapshot \"" + entry.name + "\" defined twice");
            continue;
        }
        AudioMixerSnapshot* snapshot = AddSnapshot(entry.name);
        // Groups already set in this snapshot; without it a repeated entry would silently
        // overwrite the earlier one.
        std::vector<const AudioMixerGroup*> given;
        for (std::size_t j = 0; j < entry.groups.size(); ++j) {
            const AudioMixerGroupSettings& settings = entry.groups[j];
            const std::string where = at + "/groups/" + std::to_string(j);
            AudioMixerGroup* group = FindGroup(settings.group);
            if (!group) {
                fail(where + "/group", "unknown group \"" + settings.group + "\"");
                continue;
            }
            if (std::find(given.begin(), given.end(), group) != given.end()) {
                fail(where + "/group", "group \"" + settings.group + "\" is given twice in snapshot \"" + entry.name + "\"");
                continue;
            }
            given.push_back(group);
            if (!inRange(settings.volume)) fail(where + "/volume", "a volume is from 0 to 1");
            if (!inRange(settings.lowPass)) fail(where + "/lowPass", "a low-pass is from 0 (muffled) to 1 (open)");
            // Runs even after a range fault. The state clamps what it stores, so a volume of 1.5
            // is reported and kept as 1.
            SetSnapshotSettings(*snapshot, *group, {settings.volume, settings.lowPass});
        }
    }
    if (!startSnapshot.empty()) {
        // A time of 0 finishes inside the call, so the groups hold the start values when
        // BuildLayout returns.
        if (AudioMixerSnapshot* start = FindSnapshot(startSnapshot)) start->TransitionTo(0);
        else fail("/fields/startSnapshot", "\"startSnapshot\" names no snapshot of this mixer: \"" + startSnapshot + "\"");
    }
    return ok;
}

}  // namespace engine

TARROW_REFLECT_STRUCT(engine::AudioMixerGroupLayout, [](auto& c) {
    TARROW_FIELD(name);
    TARROW_FIELD(parent);
});
TARROW_REFLECT_STRUCT(engine::AudioMixerGroupSettings, [](auto& c) {
    TARROW_FIELD(group);
    TARROW_FIELD(volume);
    TARROW_FIELD(lowPass);
});
TARROW_REFLECT_STRUCT(engine::AudioMixerSnapshotLayout, [](auto& c) {
    TARROW_FIELD(name);
    TARROW_FIELD(groups);
});
TARROW_REFLECT(engine::AudioMixer, engine::Object, [](auto& c) {
    // Named by hand because the file's key differs from the member that holds the data.
    c.field("groups", &engine::AudioMixer::groupLayout);
    c.field("snapshots", &engine::AudioMixer::snapshotLayout);
    TARROW_FIELD(startSnapshot);
});
TARROW_REFLECT(engine::AudioMixerGroup, engine::Object, [](auto&) {});
TARROW_REFLECT(engine::AudioMixerSnapshot, engine::Object, [](auto&) {});

namespace {
// A mixer file's groups and snapshots are built as soon as its fields are read; faults refuse the file.
const bool kMixerCheck = engine::RegisterAssetLoadCheck<engine::AudioMixer>([](engine::AudioMixer& mixer, engine::AssetCheck& check) {
    // The returned bool is not needed, since each fault reaches the check through the callback.
    mixer.BuildLayout([&](const std::string& pointer, const std::string& message) { check.Error(pointer, message); });
});

// Files name a mixer's groups and snapshots after its file: "data/audio/GameMixer.json#groups/SFx",
// "data/audio/GameMixer.json#snapshots/Stunned".
constexpr std::string_view kGroups = "groups/", kSnapshots = "snapshots/";
// Two functions are registered: one turns an inner name into its object, the other lists the
// names. They share the prefixes, so a listed name leads back to an object.
const bool kMixerObjects = engine::RegisterInnerObjects(
    typeid(engine::AudioMixer),
    {[](engine::Object& asset, std::string_view name) -> engine::Object* {
         auto& mixer = static_cast<engine::AudioMixer&>(asset);
         // "groups/SFx" loses its 7-character prefix and is looked up as "SFx". An unknown name
         // gives null, as does a name with neither prefix.
         if (name.starts_with(kGroups)) return mixer.FindGroup(std::string(name.substr(kGroups.size())));
         if (name.starts_with(kSnapshots)) return mixer.FindSnapshot(std::string(name.substr(kSnapshots.size())));
         return nullptr;
     },
     [](const engine::Object& asset) {
         const auto& mixer = static_cast<const engine::AudioMixer&>(asset);
         std::vector<std::string> names;
         for (const auto& group : mixer.groups()) names.push_back(std::string(kGroups) + group->name);
         for (const auto& snapshot : mixer.snapshots()) names.push_back(std::string(kSnapshots) + snapshot->name);
         return names;
     }});
}  // namespace
