// Clips authored as poses: a pose turns bones by Euler angles (degrees, applied after their rest rotation) and may
// move them; a clip eases from key pose to key pose, or samples a pose function over time (walk and run cycles),
// and is written as keys every 1/20 s so that the engine's linear keys follow the easing.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ModelWriter.h"

namespace modelgen {

struct BonePose {
    Vector3 euler;
    Vector3 offset;
};

class Pose {
public:
    Pose() = default;
    // Turns (and adds to) a bone; several calls on one bone add up.
    Pose& Turn(const std::string& bone, Vector3 euler);
    Pose& Move(const std::string& bone, Vector3 offset);
    // Left and right at once: ".L" and ".R" of the name, the right one mirrored (y and z turned the other way).
    Pose& TurnBoth(const std::string& bone, Vector3 eulerLeft);

    // This pose with another laid over it (angles and offsets add).
    Pose operator+(const Pose& other) const;
    Pose operator*(float weight) const;
    static Pose Lerp(const Pose& a, const Pose& b, float t);
    // Left for right: ".L" and ".R" bones swap, turns about y and z and moves along x change sign.
    Pose Mirrored() const;

    const std::map<std::string, BonePose>& bones() const { return m_Bones; }

private:
    std::map<std::string, BonePose> m_Bones;
};

struct PoseKey {
    float time;
    Pose pose;
};

// Eases between the keys (smoothly in and out of each); the pose holds after the last key.
ClipSpec KeyedClip(const std::string& name, float length, bool loop, const std::vector<PoseKey>& keys,
                   const std::vector<EventSpec>& events = {});
// Samples `pose(t)` for t in [0, length]; a looping clip's last sample is its first, so the cycle closes.
ClipSpec SampledClip(const std::string& name, float length, bool loop, const std::function<Pose(float time)>& pose,
                     const std::vector<EventSpec>& events = {});

}  // namespace modelgen
