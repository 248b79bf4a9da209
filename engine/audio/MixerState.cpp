/*
 * Keeps a tree of groups and moves their current values toward a snapshot by linear interpolation.
 * TransitionTo records the start values and the target, Advance moves the values on, and effective
 * combines a group with its parents. The per-group vectors run parallel to m_Groups, so every
 * addition must extend them all.
 */
#include "engine/audio/MixerState.h"

#include <algorithm>
#include <cmath>

namespace engine {

MixerState::MixerState() {
    m_Groups.push_back({"Master", -1});
    m_Current.emplace_back();
}

int MixerState::AddGroup(const std::string& name, int parent) {
    if (parent < 0 || parent >= static_cast<int>(m_Groups.size())) parent = 0;
    m_Groups.push_back({name, parent});
    m_Current.emplace_back();
    // Empty until the first transition; after that it needs an entry for each group, because
    // Advance indexes it alongside m_Current.
    if (!m_From.empty()) m_From.emplace_back();
    for (Snapshot& s : m_Snapshots) s.settings.emplace_back();
    return static_cast<int>(m_Groups.size()) - 1;
}

int MixerState::AddSnapshot(const std::string& name) {
    m_Snapshots.push_back({name, std::vector<MixerSettings>(m_Groups.size())});
    return static_cast<int>(m_Snapshots.size()) - 1;
}

void MixerState::SetSnapshotSettings(int snapshot, int group, MixerSettings settings) {
    if (snapshot < 0 || snapshot >= static_cast<int>(m_Snapshots.size())) return;
    if (group < 0 || group >= static_cast<int>(m_Groups.size())) return;
    // NaN and infinities become 1, the default, since clamping would let NaN through.
    auto clean = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; };
    m_Snapshots[snapshot].settings[group] = {clean(settings.volume), clean(settings.lowPass)};
}

int MixerState::FindGroup(const std::string& name) const {
    for (std::size_t i = 0; i < m_Groups.size(); ++i)
        if (m_Groups[i].name == name) return static_cast<int>(i);
    return -1;
}

int MixerState::FindSnapshot(const std::string& name) const {
    for (std::size_t i = 0; i < m_Snapshots.size(); ++i)
        if (m_Snapshots[i].name == name) return static_cast<int>(i);
    return -1;
}

void MixerState::TransitionTo(int snapshot, float seconds) {
    if (snapshot < 0 || snapshot >= static_cast<int>(m_Snapshots.size())) return;
    m_From = m_Current;
    m_Target = snapshot;
    m_Duration = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    m_Elapsed = 0;
    // With a duration of 0 this applies the target and ends the transition at once; otherwise k is
    // 0 and the values stay put.
    Advance(0);
}

void MixerState::Advance(float seconds) {
    if (m_Target < 0) return;
    if (std::isfinite(seconds) && seconds > 0) m_Elapsed += seconds;
    // From volume 1 to 0.3 over 2 seconds, 0.5 seconds in gives k = 0.25 and a volume of 0.825.
    float k = m_Duration > 0 ? std::min(1.0f, m_Elapsed / m_Duration) : 1.0f;
    const auto& to = m_Snapshots[m_Target].settings;
    for (std::size_t g = 0; g < m_Current.size(); ++g) {
        m_Current[g].volume = m_From[g].volume + (to[g].volume - m_From[g].volume) * k;
        m_Current[g].lowPass = m_From[g].lowPass + (to[g].lowPass - m_From[g].lowPass) * k;
    }
    if (k >= 1.0f) m_Target = -1;
}

MixerSettings MixerState::current(int group) const {
    if (group < 0 || group >= static_cast<int>(m_Current.size())) return {};
    return m_Current[group];
}

MixerSettings MixerState::effective(int group) const {
    MixerSettings result;
    // Ends at the root's parent, -1; parents have lower indices than their children, so it cannot
    // loop. Volume 0.5 under a "Master" at 0.8 gives 0.4.
    for (int g = group; g >= 0 && g < static_cast<int>(m_Groups.size()); g = m_Groups[g].parent) {
        result.volume *= m_Current[g].volume;
        result.lowPass = std::min(result.lowPass, m_Current[g].lowPass);
    }
    return result;
}

}  // namespace engine
