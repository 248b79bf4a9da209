// Mixer file format:
//   {
//     "groups": [{"name": "SFx", "parent": "Master"}, {"name": "Music"}],        // parent defaults to "Master"
//     "snapshots": [{"name": "Stunned", "groups": {"SFx": {"volume": 0.3, "lowPass": 0.05}}}],
//     "startSnapshot": "Normal"                                                  // optional
//   }
// Groups a snapshot does not name stay at volume 1 and an open low-pass there.
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Reflection.h"

namespace engine {
namespace {
std::vector<AudioMixer*>& LiveMixers() {
    static std::vector<AudioMixer*> mixers;
    return mixers;
}
}  // namespace

MixerSettings AudioMixerGroup::effective() const { return m_Mixer ? m_Mixer->m_State.effective(m_Index) : MixerSettings{}; }

void AudioMixerSnapshot::TransitionTo(float seconds) {
    if (m_Mixer) m_Mixer->m_State.TransitionTo(m_Index, seconds);
}

AudioMixer::AudioMixer() {
    LiveMixers().push_back(this);
    auto master = std::make_unique<AudioMixerGroup>();
    master->name = "Master";
    master->m_Mixer = this;
    m_Groups.push_back(std::move(master));
}

AudioMixer::~AudioMixer() { std::erase(LiveMixers(), this); }

std::shared_ptr<AudioMixer> AudioMixer::CreateDefault() {
    auto mixer = std::make_shared<AudioMixer>();
    mixer->name = "AudioMixer";
    mixer->AddGroup("SFx");
    mixer->AddGroup("Music");
    mixer->AddSnapshot("Normal");
    return mixer;
}

AudioMixerGroup* AudioMixer::AddGroup(const std::string& groupName, AudioMixerGroup* parent) {
    int parentIndex = parent && parent->m_Mixer == this ? parent->m_Index : 0;
    auto group = std::make_unique<AudioMixerGroup>();
    group->name = groupName;
    group->m_Mixer = this;
    group->m_Index = m_State.AddGroup(groupName, parentIndex);
    m_Groups.push_back(std::move(group));
    return m_Groups.back().get();
}

AudioMixerSnapshot* AudioMixer::AddSnapshot(const std::string& snapshotName) {
    auto snapshot = std::make_unique<AudioMixerSnapshot>();
    snapshot->name = snapshotName;
    snapshot->m_Mixer = this;
    snapshot->m_Index = m_State.AddSnapshot(snapshotName);
    m_Snapshots.push_back(std::move(snapshot));
    return m_Snapshots.back().get();
}

void AudioMixer::SetSnapshotSettings(AudioMixerSnapshot& snapshot, AudioMixerGroup& group, MixerSettings settings) {
    if (snapshot.m_Mixer == this && group.m_Mixer == this) m_State.SetSnapshotSettings(snapshot.m_Index, group.m_Index, settings);
}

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
    for (AudioMixer* mixer : LiveMixers()) mixer->m_State.Advance(seconds);
}

std::shared_ptr<AudioMixer> AudioMixer::Load(const std::string& path, std::string& error) {
    std::filesystem::path file(path);
    if (!file.is_absolute()) file = std::filesystem::path(TARROW_ASSET_DIR) / file;
    std::ifstream in(file);
    if (!in) {
        error = path + ": cannot be opened";
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto fail = [&](const std::string& what) {
        error = path + ": " + what;
        return nullptr;
    };
    nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false, true);
    if (json.is_discarded() || !json.is_object()) return fail("not a JSON object");

    auto mixer = std::make_shared<AudioMixer>();
    mixer->name = file.stem().string();
    const auto& groups = json.value("groups", nlohmann::json::array());
    if (!groups.is_array()) return fail("\"groups\" must be a list");
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const auto& g = groups[i];
        std::string where = "groups[" + std::to_string(i) + "]";
        if (!g.is_object() || !g.contains("name") || !g["name"].is_string()) return fail(where + ": needs a \"name\"");
        std::string groupName = g["name"];
        if (mixer->FindGroup(groupName)) return fail(where + ": group \"" + groupName + "\" defined twice");
        std::string parentName = g.value("parent", std::string("Master"));
        AudioMixerGroup* parent = mixer->FindGroup(parentName);
        if (!parent) return fail(where + ": unknown parent group \"" + parentName + "\" (parents come first)");
        mixer->AddGroup(groupName, parent);
    }
    const auto& snapshots = json.value("snapshots", nlohmann::json::array());
    if (!snapshots.is_array()) return fail("\"snapshots\" must be a list");
    for (std::size_t i = 0; i < snapshots.size(); ++i) {
        const auto& s = snapshots[i];
        std::string where = "snapshots[" + std::to_string(i) + "]";
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) return fail(where + ": needs a \"name\"");
        AudioMixerSnapshot* snapshot = mixer->AddSnapshot(s["name"]);
        const auto& settings = s.value("groups", nlohmann::json::object());
        if (!settings.is_object()) return fail(where + ": \"groups\" must be an object");
        for (const auto& [groupName, values] : settings.items()) {
            AudioMixerGroup* group = mixer->FindGroup(groupName);
            if (!group) return fail(where + ": unknown group \"" + groupName + "\"");
            if (!values.is_object()) return fail(where + "." + groupName + ": must be an object");
            MixerSettings set;
            for (const auto& [key, value] : values.items()) {
                if (!value.is_number()) return fail(where + "." + groupName + "." + key + ": must be a number");
                if (key == "volume") set.volume = value.get<float>();
                else if (key == "lowPass") set.lowPass = value.get<float>();
                else return fail(where + "." + groupName + ": unknown setting \"" + key + "\" (volume, lowPass)");
            }
            mixer->SetSnapshotSettings(*snapshot, *group, set);
        }
    }
    if (json.contains("startSnapshot")) {
        const auto& start = json["startSnapshot"];
        AudioMixerSnapshot* snapshot = start.is_string() ? mixer->FindSnapshot(start.get<std::string>()) : nullptr;
        if (!snapshot) return fail("\"startSnapshot\" names no snapshot of this mixer");
        snapshot->TransitionTo(0);
    }
    return mixer;
}

}  // namespace engine

TARROW_REFLECT(engine::AudioMixer, engine::Object, [](auto&) {});
TARROW_REFLECT(engine::AudioMixerGroup, engine::Object, [](auto&) {});
TARROW_REFLECT(engine::AudioMixerSnapshot, engine::Object, [](auto&) {});
