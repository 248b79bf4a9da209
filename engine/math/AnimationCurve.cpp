/*
 * Evaluates keyframe curves by binary-searching for the segment around a time and blending its two
 * keys with a cubic. Everything rests on `keys` being sorted by time: the constructors sort, and
 * AddKey and MoveKey insert at the sorted place. `keys` is public, so code that edits it directly
 * must keep that order.
 */
#include "engine/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keyframes) : keys(keyframes) { SortKeys(); }

AnimationCurve::AnimationCurve(std::vector<Keyframe> keyframes) : keys(std::move(keyframes)) { SortKeys(); }

void AnimationCurve::SortKeys() {
    // Stable, so keys sharing a time keep their given order. Unlike AddKey, the constructors keep
    // such duplicates.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float AnimationCurve::Evaluate(float time) const {
    if (keys.empty()) return 0.0f;
    const Keyframe& first = keys.front();
    const Keyframe& last = keys.back();
    // The negated comparison also sends NaN to the first value.
    if (!(time > first.time)) return first.value;
    // Past this check the time lies strictly between the end keys, so the search below finds a key
    // that has one before it.
    if (time >= last.time) return last.value;
    // First key strictly after `time`; the segment is [k0, k1].
    const auto upper =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *upper;
    const Keyframe& k0 = *(upper - 1);
    const float dt = k1.time - k0.time;
    if (dt <= 0.0f) return k1.value;
    // Tested before the blend, where an infinite slope times a zero weight would give NaN.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;  // a step
    const float s = (time - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Hermite basis; the tangents are slopes per unit time, so they scale with the segment's length.
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // Keys (2, 0) and (6, 10) with flat tangents at time 3: s = 0.25, h01 = 0.15625, result
    // 1.5625.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

int AnimationCurve::AddKey(Keyframe key) {
    const auto at = std::lower_bound(keys.begin(), keys.end(), key.time,
                                     [](const Keyframe& k, float t) { return k.time < t; });
    if (at != keys.end() && at->time == key.time) return -1;
    // Taken before the insert, which may invalidate `at`.
    const auto index = at - keys.begin();
    keys.insert(at, key);
    return static_cast<int>(index);
}

int AnimationCurve::MoveKey(int index, Keyframe key) {
    if (index < 0 || index >= length()) return -1;
    const Keyframe old = keys[static_cast<std::size_t>(index)];
    // Erased first so that a key keeping its time doesn't clash with itself.
    keys.erase(keys.begin() + index);
    const int added = AddKey(key);
    if (added < 0) keys.insert(keys.begin() + index, old);  // clash: leave the curve as it was
    return added;
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= length()) return;
    keys.erase(keys.begin() + index);
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve{Keyframe{timeStart, valueStart}};
    // With both tangents on the chord's slope the cubic becomes a straight line.
    const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurve{{timeStart, valueStart, slope, slope}, {timeEnd, valueEnd, slope, slope}};
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve{Keyframe{timeStart, valueStart}};
    return AnimationCurve{{timeStart, valueStart, 0.0f, 0.0f}, {timeEnd, valueEnd, 0.0f, 0.0f}};
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    if (timeStart == timeEnd) return AnimationCurve{Keyframe{timeStart, value}};
    return AnimationCurve{{timeStart, value, 0.0f, 0.0f}, {timeEnd, value, 0.0f, 0.0f}};
}

}  // namespace engine
