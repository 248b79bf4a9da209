/*
 * Samples keyed curves and maps playback time onto a clip. Both curve kinds find their keys
 * through FindKeySpan and blend the two neighbouring values by its fraction. Sampling clamps to
 * the end keys and doesn't loop, so a looping time has to go through WrapTime first. WrapTime
 * depends on length, which RecalculateLength takes from the last keys and events; adding an event
 * leaves it as it was.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflection.h"

namespace engine {

// With times 0, 0.5, 1 and time 0.6, the first later key is 2, so the result is index 1 and
// fraction 0.2. A count of 0 also yields index 0, so callers must rule out empty curves before
// reading a value. The negated test sends NaN to the first key.
KeySpan FindKeySpan(const std::vector<float>& times, std::size_t count, float time) {
    if (count <= 1 || !(time > times[0])) return {0, 0, true};
    if (time >= times[count - 1]) return {count - 1, 0, true};
    auto end = times.begin() + static_cast<std::ptrdiff_t>(count);
    // The two returns above guarantee a key on both sides, so next is at least 1 and below count.
    // Among keys with equal times the last one is chosen.
    std::size_t next = static_cast<std::size_t>(std::upper_bound(times.begin(), end, time) - times.begin());
    std::size_t index = next - 1;
    float span = times[next] - times[index];
    float fraction = span > 0 ? (time - times[index]) / span : 0.0f;
    return {index, fraction, false};
}

Vector4 BlendRotation(const Vector4& a, Vector4 b, float t) {
    // The shorter way round: q and -q are the same rotation. Keys are close together (a clip is keyed at its
    // frame rate), where a normalised line is as good as an arc and far cheaper.
    if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0) b = Vector4(-b.x, -b.y, -b.z, -b.w);
    Vector4 q = a + (b - a) * t;
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A sum near zero has no direction to normalise, so the first rotation is returned.
    return length > 1e-12f ? q * (1.0f / length) : a;
}

Vector4 TransformCurve::Evaluate(float time) const {
    // Taking the shorter of the two arrays keeps reads in range when their sizes differ.
    const std::size_t count = std::min(times.size(), values.size());
    if (count == 0) return {0, 0, 0, 1};
    KeySpan span = FindKeySpan(times, count, time);
    if (span.single || interpolation == CurveInterpolation::Step) return values[span.index];
    const Vector4& a = values[span.index];
    const Vector4& b = values[span.index + 1];
    if (property == AnimatedProperty::Rotation) return BlendRotation(a, b, span.fraction);
    return a + (b - a) * span.fraction;
}

float FloatCurve::Evaluate(float time) const {
    const std::size_t count = std::min(times.size(), values.size());
    if (count == 0) return 0;
    KeySpan span = FindKeySpan(times, count, time);
    if (span.single || interpolation == CurveInterpolation::Step) return values[span.index];
    return values[span.index] + (values[span.index + 1] - values[span.index]) * span.fraction;
}

void AnimationClip::AddEvent(AnimationEvent event) {
    // Inserting after equal times keeps such events in the order they were added.
    auto at = std::upper_bound(m_Events.begin(), m_Events.end(), event.time,
                               [](float time, const AnimationEvent& e) { return time < e.time; });
    m_Events.insert(at, std::move(event));
}

void AnimationClip::RecalculateLength() {
    float last = 0;
    for (const auto& curve : curves)
        if (!curve.times.empty()) last = std::max(last, curve.times.back());
    for (const auto& curve : floatCurves)
        if (!curve.times.empty()) last = std::max(last, curve.times.back());
    for (const auto& event : m_Events) last = std::max(last, event.time);
    length = last;
}

float AnimationClip::WrapTime(float time) const { return WrapTime(time, wrapMode); }

float AnimationClip::WrapTime(float time, WrapMode mode) const {
    // A zero, negative or NaN length gives 0 and never reaches fmod.
    if (!(length > 0)) return 0;
    if (mode == WrapMode::Loop) {
        float wrapped = std::fmod(time, length);
        // fmod keeps the sign: with length 2, time -0.5 becomes 1.5.
        return wrapped < 0 ? wrapped + length : wrapped;
    }
    if (mode == WrapMode::PingPong) {
        float wrapped = std::fmod(std::fabs(time), 2 * length);
        // One cycle is there and back: with length 2, time 3 shows 1.
        return wrapped > length ? 2 * length - wrapped : wrapped;
    }
    return std::clamp(time, 0.0f, length);
}

// Returns the first match, as a pointer into curves that is lost when the vector reallocates.
const TransformCurve* AnimationClip::FindCurve(const std::string& path, AnimatedProperty property) const {
    for (const auto& curve : curves)
        if (curve.property == property && curve.path == path) return &curve;
    return nullptr;
}

}  // namespace engine

TARROW_REFLECT(engine::AnimationClip, engine::Object, [](auto& c) {
    TARROW_FIELD(length);
    TARROW_FIELD(frameRate);
    TARROW_FIELD(wrapMode);
});
