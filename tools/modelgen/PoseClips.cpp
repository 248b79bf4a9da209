/*
 * Turns poses, maps from bone names to added turns and moves, into clips of evenly spaced keys.
 * KeyedClip finds the two key poses around each sample time and blends them with an eased weight,
 * while SampledClip asks a function for the pose. Both collect (time, pose) pairs and hand them to
 * FromSamples, which turns them round into one track per bone. The Pose operators work bone by
 * bone, and a bone that a pose does not name counts as zero turn and zero offset.
 */
#include "PoseClips.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace modelgen {

namespace {

// Keys per second: a clip of 0.5 s gets 10 intervals and so 11 keys.
constexpr float kSampleRate = 20;

// A clip from poses sampled at the given times; every bone any sample turns gets a track in every sample.
ClipSpec FromSamples(const std::string& name, float length, bool loop, const std::vector<std::pair<float, Pose>>& samples,
                     const std::vector<EventSpec>& events) {
    // The set drops repeats and sorts, so tracks come out in name order whatever order the poses
    // name their bones in.
    std::set<std::string> names;
    for (const auto& [time, pose] : samples)
        for (const auto& [bone, value] : pose.bones()) names.insert(bone);
    std::vector<Track> tracks;
    for (const std::string& bone : names) {
        Track track{bone, {}};
        for (const auto& [time, pose] : samples) {
            auto found = pose.bones().find(bone);
            // A bone absent from this sample is keyed at zero, so it returns to rest here instead
            // of holding its last value.
            const BonePose value = found == pose.bones().end() ? BonePose{} : found->second;
            track.keys.push_back({time, value.offset, value.euler});
        }
        tracks.push_back(std::move(track));
    }
    return ClipSpec(name, length, loop, std::move(tracks), events);
}

// Flat at both ends, so motion starts and stops gently: 0.25 gives 0.156, 0.5 gives 0.5.
float Ease(float t) { return t * t * (3 - 2 * t); }

}  // namespace

Pose& Pose::Turn(const std::string& bone, Vector3 euler) {
    m_Bones[bone].euler += euler;
    return *this;
}

Pose& Pose::Move(const std::string& bone, Vector3 offset) {
    m_Bones[bone].offset += offset;
    return *this;
}

Pose& Pose::TurnBoth(const std::string& bone, Vector3 eulerLeft) {
    Turn(bone + ".L", eulerLeft);
    return Turn(bone + ".R", {eulerLeft.x, -eulerLeft.y, -eulerLeft.z});
}

Pose Pose::operator+(const Pose& other) const {
    Pose sum = *this;
    for (const auto& [bone, value] : other.m_Bones) {
        sum.m_Bones[bone].euler += value.euler;
        sum.m_Bones[bone].offset += value.offset;
    }
    return sum;
}

Pose Pose::operator*(float weight) const {
    Pose scaled = *this;
    for (auto& [bone, value] : scaled.m_Bones) {
        value.euler *= weight;
        value.offset *= weight;
    }
    return scaled;
}

// A bone named in only one of the poses fades from or to zero, since the sum keeps the bones of
// both.
Pose Pose::Lerp(const Pose& a, const Pose& b, float t) { return a * (1 - t) + b * t; }

Pose Pose::Mirrored() const {
    Pose mirrored;
    for (const auto& [bone, value] : m_Bones) {
        std::string other = bone;
        if (bone.size() > 2 && bone.compare(bone.size() - 2, 2, ".L") == 0) other = bone.substr(0, bone.size() - 2) + ".R";
        if (bone.size() > 2 && bone.compare(bone.size() - 2, 2, ".R") == 0) other = bone.substr(0, bone.size() - 2) + ".L";
        mirrored.m_Bones[other] = {{value.euler.x, -value.euler.y, -value.euler.z}, {-value.offset.x, value.offset.y, value.offset.z}};
    }
    return mirrored;
}

ClipSpec KeyedClip(const std::string& name, float length, bool loop, const std::vector<PoseKey>& keys, const std::vector<EventSpec>& events) {
    std::vector<std::pair<float, Pose>> samples;
    // Rounded to whole intervals, which are then stretched to end exactly at the length: 0.52 s
    // gives 10 intervals of 0.052 s. At least one, as the count is divided by.
    const int count = std::max(1, static_cast<int>(std::lround(length * kSampleRate)));
    for (int i = 0; i <= count; ++i) {
        const float time = length * static_cast<float>(i) / static_cast<float>(count);
        Pose pose;
        if (keys.empty()) {
        } else if (time <= keys.front().time) {
            pose = keys.front().pose;
        } else if (time >= keys.back().time) {
            pose = keys.back().pose;
        } else {
            // Keys must be in rising time order. The first pair around the time wins, so of two
            // keys at one time the earlier is used at that instant and the later just after it: a
            // jump.
            for (std::size_t k = 0; k + 1 < keys.size(); ++k)
                if (time >= keys[k].time && time <= keys[k + 1].time) {
                    const float span = keys[k + 1].time - keys[k].time;
                    const float t = span > 0 ? (time - keys[k].time) / span : 1.0f;
                    pose = Pose::Lerp(keys[k].pose, keys[k + 1].pose, Ease(t));
                    break;
                }
        }
        samples.emplace_back(time, pose);
    }
    return FromSamples(name, length, loop, samples, events);
}

ClipSpec SampledClip(const std::string& name, float length, bool loop, const std::function<Pose(float time)>& pose,
                     const std::vector<EventSpec>& events) {
    std::vector<std::pair<float, Pose>> samples;
    // At least two intervals: with one, a loop would sample time 0 twice and never move.
    const int count = std::max(2, static_cast<int>(std::lround(length * kSampleRate)));
    for (int i = 0; i <= count; ++i) {
        const float time = length * static_cast<float>(i) / static_cast<float>(count);
        samples.emplace_back(time, pose(loop && i == count ? 0.0f : time));
    }
    return FromSamples(name, length, loop, samples, events);
}

}  // namespace modelgen
