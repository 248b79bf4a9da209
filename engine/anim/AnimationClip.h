// Animation clips: keyed motion of an object's transforms (by path below the animated object), keyed named
// float values, and events called by name on the animated object's behaviours as playback passes them.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Argument.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace engine {

// What a clip does past its end: stop at the last pose (Once, ClampForever), start again (Loop), or run back
// and forth (PingPong).
enum class WrapMode { Once, Loop, PingPong, ClampForever };
enum class AnimatedProperty { Position, Rotation, Scale };
// Values between keys: straight lines (rotations along the shorter arc), or held until the next key.
enum class CurveInterpolation { Linear, Step };

// The key span holding `time`: index i with times[i] <= time < times[i + 1], and the fraction into it; clamped to
// the first and last key. Only the first `count` times count.
struct KeySpan {
    std::size_t index = 0;
    float fraction = 0;
    bool single = true;  // at or outside an end: only `index` counts
};
KeySpan FindKeySpan(const std::vector<float>& times, std::size_t count, float time);
// Between two unit quaternions (as x, y, z, w) the shorter way, normalised.
Vector4 BlendRotation(const Vector4& a, Vector4 b, float t);

// One transform property over time. Positions and scales use x, y, z of the values; rotations are
// quaternions (x, y, z, w).
struct TransformCurve {
    std::string path;  // from the animated object down to the moved one, "Hips/Spine/Hand"; "" is the object
    AnimatedProperty property = AnimatedProperty::Position;
    CurveInterpolation interpolation = CurveInterpolation::Linear;
    std::vector<float> times;    // ascending, one per value
    std::vector<Vector4> values;

    // Before the first key the first value, after the last the last; (0, 0, 0, 1) without keys.
    Vector4 Evaluate(float time) const;
};

// A named float over time (delivered to the animator's float parameter of that name).
struct FloatCurve {
    std::string property;
    CurveInterpolation interpolation = CurveInterpolation::Linear;
    std::vector<float> times;
    std::vector<float> values;

    float Evaluate(float time) const;
};

// Calls `functionName` on the animated object's behaviours (SendMessage) when playback passes `time`.
struct AnimationEvent {
    float time = 0;
    std::string functionName;
    Argument argument;
};

class AnimationClip : public Object {
public:
    float length = 0;      // seconds
    float frameRate = 30;  // keys per second the clip was made at
    WrapMode wrapMode = WrapMode::Once;
    std::vector<TransformCurve> curves;
    std::vector<FloatCurve> floatCurves;

    AnimationClip() = default;
    explicit AnimationClip(std::string clipName) { name = std::move(clipName); }

    bool isLooping() const { return wrapMode == WrapMode::Loop || wrapMode == WrapMode::PingPong; }
    // Events in time order.
    const std::vector<AnimationEvent>& events() const { return m_Events; }
    void AddEvent(AnimationEvent event);
    void ClearEvents() { m_Events.clear(); }
    // length = the last key time of any curve or event.
    void RecalculateLength();
    // The clip time that playback `time` seconds after the start shows, by the clip's wrap mode or another.
    // (An animator controller's states say themselves whether they loop.)
    float WrapTime(float time) const;
    float WrapTime(float time, WrapMode mode) const;
    // The curve of `property` at `path`, or null.
    const TransformCurve* FindCurve(const std::string& path, AnimatedProperty property) const;

private:
    std::vector<AnimationEvent> m_Events;
};

}  // namespace engine

TARROW_ENUM(engine::WrapMode, {{"Once", engine::WrapMode::Once},
                               {"Loop", engine::WrapMode::Loop},
                               {"PingPong", engine::WrapMode::PingPong},
                               {"ClampForever", engine::WrapMode::ClampForever}});
