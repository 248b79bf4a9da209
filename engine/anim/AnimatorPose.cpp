// The animator's pose: curves bound to the transforms at their paths, the states' clips sampled and blended
// layer over layer onto the rest pose, and the result written to the transforms.
#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/internal/AnimatorInternal.h"
#include "engine/core/GameObject.h"

namespace engine {
namespace {

Vector4 ReadProperty(const Transform& transform, AnimatedProperty property) {
    switch (property) {
        case AnimatedProperty::Position: return Vector4(transform.localPosition(), 0);
        case AnimatedProperty::Scale: return Vector4(transform.localScale(), 0);
        case AnimatedProperty::Rotation: {
            Quaternion q = transform.localRotation();
            return {q.x, q.y, q.z, q.w};
        }
    }
    return {};
}

}  // namespace

Animator::ClipBinding& Animator::BindingOf(const AnimationClip& clip) {
    auto found = m_ClipBindings.find(&clip);
    if (found != m_ClipBindings.end()) return found->second;
    ClipBinding& binding = m_ClipBindings[&clip];
    for (const TransformCurve& curve : clip.curves) {
        Transform* target = anim::FindPath(transform(), curve.path);
        int slot = -1;
        if (target) {
            for (std::size_t i = 0; i < m_Bindings.size(); ++i)
                if (m_Bindings[i].raw == target && m_Bindings[i].property == curve.property) slot = static_cast<int>(i);
            if (slot < 0) {
                Binding added;
                added.target = target;
                added.raw = target;
                added.property = curve.property;
                added.rest = ReadProperty(*target, curve.property);
                m_Bindings.push_back(added);
                slot = static_cast<int>(m_Bindings.size() - 1);
                m_TopBindingsDirty = true;
            }
        }
        binding.curveSlots.push_back(slot);
    }
    binding.sharedTimes = clip.curves.empty() ? nullptr : &clip.curves.front().times;
    for (const TransformCurve& curve : clip.curves)
        if (curve.times != clip.curves.front().times || curve.values.size() != curve.times.size()) binding.sharedTimes = nullptr;
    for (const FloatCurve& curve : clip.floatCurves) {
        const AnimatorController* controller = Controller();
        int index = controller ? controller->FindParameter(curve.property) : -1;
        if (index >= 0 && controller->parameters[static_cast<std::size_t>(index)].type != AnimatorControllerParameterType::Float)
            index = -1;
        binding.floatSlots.push_back(index);
    }
    return binding;
}

namespace {
// The pose being blended, one entry per binding: shared by every animator (they sample one after another on the
// main thread), so that it stays in cache and the animators themselves stay small.
struct ScratchPose {
    std::vector<Vector4> value;  // the pose so far (rest pose, then each layer over it)
    std::vector<Vector4> sum;    // this layer's weighted sum
    std::vector<float> weight;   // this layer's total weight
};
ScratchPose& Scratch(std::size_t size) {
    static ScratchPose pose;
    if (pose.value.size() < size) {
        pose.value.resize(size);
        pose.sum.resize(size);
        pose.weight.resize(size);
    }
    return pose;
}
}  // namespace

void Animator::AddState(int layer, const Playback& playback, float weight) {
    if (playback.state < 0 || weight <= 0) return;
    const AnimatorState& state = Controller()->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(playback.state)];
    const AnimationClip* clip = state.clip.get();
    ClipBinding* bound = m_StateBindings[static_cast<std::size_t>(layer)][static_cast<std::size_t>(playback.state)];
    if (!clip || !bound) return;
    ClipBinding& binding = *bound;
    ScratchPose& pose = Scratch(m_Bindings.size());
    const float time = clip->WrapTime(playback.time, state.loop ? WrapMode::Loop : WrapMode::Once);
    const std::size_t curveCount = std::min(binding.curveSlots.size(), clip->curves.size());
    // Clips keyed at one set of times (most are) look the key up once for every curve.
    KeySpan span;
    if (binding.sharedTimes) span = FindKeySpan(*binding.sharedTimes, binding.sharedTimes->size(), time);
    for (std::size_t i = 0; i < curveCount; ++i) {
        const int slot = binding.curveSlots[i];
        if (slot < 0) continue;
        const std::size_t at = static_cast<std::size_t>(slot);
        const TransformCurve& curve = clip->curves[i];
        const bool rotation = curve.property == AnimatedProperty::Rotation;
        Vector4 value;
        if (!binding.sharedTimes) {
            value = curve.Evaluate(time);
        } else if (span.single || curve.interpolation == CurveInterpolation::Step) {
            value = curve.values[span.index];
        } else {
            // Rotations too go along a straight line between their keys here: the blend is normalised once at the end.
            const Vector4& a = curve.values[span.index];
            Vector4 b = curve.values[span.index + 1];
            if (rotation && Vector4::Dot(a, b) < 0) b = b * -1.0f;
            value = a + (b - a) * span.fraction;
        }
        if (rotation && Vector4::Dot(value, pose.value[at]) < 0) value = value * -1.0f;  // blend along the shorter arc
        pose.sum[at] = pose.sum[at] + value * weight;
        pose.weight[at] += weight;
    }
    const std::size_t floatCount = std::min(binding.floatSlots.size(), clip->floatCurves.size());
    for (std::size_t i = 0; i < floatCount; ++i)
        if (int parameter = binding.floatSlots[i]; parameter >= 0)
            // Named curves drive the float parameter of their name; the heavier state wins in a blend.
            if (weight >= 0.5f) m_Parameters[static_cast<std::size_t>(parameter)].floatValue = clip->floatCurves[i].Evaluate(time);
}

void Animator::SamplePose() {
    const std::size_t count = m_Bindings.size();
    ScratchPose& pose = Scratch(count);
    for (std::size_t b = 0; b < count; ++b) {
        pose.value[b] = m_Bindings[b].rest;
        pose.sum[b] = {};
        pose.weight[b] = 0;
    }
    for (std::size_t l = 0; l < m_Layers.size(); ++l) {
        const LayerRun& run = m_Layers[l];
        const float layerWeight = l == 0 ? 1.0f : run.weight;
        if (layerWeight <= 0) continue;
        float nextWeight = run.inTransition ? std::clamp(run.transitionElapsed / run.transitionDuration, 0.0f, 1.0f) : 0.0f;
        AddState(static_cast<int>(l), run.current, 1.0f - nextWeight);
        if (run.inTransition) AddState(static_cast<int>(l), run.next, nextWeight);
        for (std::size_t b = 0; b < count; ++b) {
            const float covered = pose.weight[b];
            if (covered <= 0) continue;
            // What the states do not cover keeps the pose below (the rest pose, or the layers before).
            const float keep = std::max(0.0f, 1.0f - covered);
            Vector4 layerValue = pose.sum[b] + pose.value[b] * keep;
            pose.value[b] = layerWeight >= 1 ? layerValue : pose.value[b] * (1.0f - layerWeight) + layerValue * layerWeight;
            pose.sum[b] = {};
            pose.weight[b] = 0;
        }
    }
    // A destroyed bone is dropped from the bindings (checked only after something in the world was destroyed).
    const std::uint64_t destroyed = m_System ? m_System->destroyedCount() : ~std::uint64_t{0} - 1;
    if (destroyed != m_CheckedAt) {
        for (Binding& binding : m_Bindings)
            if (binding.raw && !binding.target) {
                binding.raw = nullptr;
                m_TopBindingsDirty = true;
            }
        m_CheckedAt = destroyed;
    }
    if (m_TopBindingsDirty) FindTopBindings();
    bool moved = false;
    // Values first, then one subtree walk per top-most transform: a skeleton is told once, not once per bone.
    for (std::size_t b = 0; b < count; ++b) {
        const Binding& binding = m_Bindings[b];
        Transform* target = binding.raw;
        if (!target) continue;
        const Vector4& v = pose.value[b];
        // The subtree walk below reads every written transform's child list: fetch them all at once now.
        __builtin_prefetch(target->children().data());
        if (target->parent() != binding.parent) {
            // Moved since the top-most bindings were found: told on its own now, and they are found again.
            m_TopBindingsDirty = true;
            moved = true;
        }
        switch (binding.property) {
            case AnimatedProperty::Position:
                target->SetLocalValuesUnmarked({v.x, v.y, v.z}, target->localRotation(), target->localScale());
                break;
            case AnimatedProperty::Scale:
                target->SetLocalValuesUnmarked(target->localPosition(), target->localRotation(), {v.x, v.y, v.z});
                break;
            case AnimatedProperty::Rotation: {
                const float length = std::sqrt(Vector4::Dot(v, v));
                Quaternion q = length > 1e-12f ? Quaternion(v.x / length, v.y / length, v.z / length, v.w / length)
                                               : Quaternion(binding.rest.x, binding.rest.y, binding.rest.z, binding.rest.w);
                target->SetLocalValuesUnmarked(target->localPosition(), q, target->localScale());
                break;
            }
        }
    }
    for (int index : m_TopBindings)
        if (Transform* target = m_Bindings[static_cast<std::size_t>(index)].raw) target->MarkSubtreeChanged();
    if (moved)
        for (const Binding& binding : m_Bindings)
            if (binding.raw && binding.raw->parent() != binding.parent) binding.raw->MarkSubtreeChanged();
}

void Animator::FindTopBindings() {
    m_TopBindingsDirty = false;
    m_TopBindings.clear();
    for (Binding& binding : m_Bindings) binding.parent = binding.raw ? binding.raw->parent() : nullptr;
    auto written = [&](const Transform* transform) {
        for (const Binding& binding : m_Bindings)
            if (binding.raw == transform) return true;
        return false;
    };
    for (std::size_t i = 0; i < m_Bindings.size(); ++i) {
        const Transform* transform = m_Bindings[i].raw;
        if (!transform) continue;
        bool first = true;
        for (std::size_t j = 0; j < i && first; ++j) first = m_Bindings[j].raw != transform;
        if (!first) continue;
        bool top = true;
        for (const Transform* up = transform->parent(); up && top; up = up->parent()) top = !written(up);
        if (top) m_TopBindings.push_back(static_cast<int>(i));
    }
}

}  // namespace engine
