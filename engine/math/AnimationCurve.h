// A curve of keyframes evaluated with cubic Hermite segments: the shape of fall-offs, eases and bobs.
// Outside its keys a curve holds the first or last key's value.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key (value per unit time)
    float outTangent = 0;  // slope leaving the key; an infinite one holds the value until the next key

    constexpr Keyframe() = default;
    constexpr Keyframe(float time_, float value_) : time(time_), value(value_) {}
    constexpr Keyframe(float time_, float value_, float in, float out)
        : time(time_), value(value_), inTangent(in), outTangent(out) {}
    bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
public:
    std::vector<Keyframe> keys;  // sorted by time

    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keyframes);
    explicit AnimationCurve(std::vector<Keyframe> keyframes);

    // 0 without keys, the only value with one key, the end values outside the keys.
    float Evaluate(float time) const;
    // Inserts the key in time order and returns its index; a key already at that time is kept and
    // -1 is returned.
    int AddKey(Keyframe key);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value}); }
    // Replaces key `index` (re-sorting); returns its new index, or -1 for a bad index or a clash in time.
    int MoveKey(int index, Keyframe key);
    void RemoveKey(int index);
    int length() const { return static_cast<int>(keys.size()); }
    const Keyframe& operator[](int index) const { return keys[static_cast<std::size_t>(index)]; }

    // A straight line from (t0, v0) to (t1, v1), held beyond the ends.
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // A smooth step from (t0, v0) to (t1, v1): flat tangents at both ends.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    bool operator==(const AnimationCurve&) const = default;

private:
    void SortKeys();
};

}  // namespace engine
