// Reading a glTF file's animations as clips: a curve per channel on the path of the node it moves, mirrored
// into our frame, and our own additions from the animation's extras (loop, frame rate, events, float curves).
#include <algorithm>
#include <cmath>

#include "engine/model/internal/GltfReading.h"

namespace engine::gltf {
namespace {

// One NaN or infinite component rejects the whole key. Position and scale keys pass through the
// same test because their w is set to 0.
bool Finite(const Vector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w); }


// A node's path from the model's root: its built objects' names, joined by "/".
std::string PathOf(int n, const std::vector<int>& parentOf, const std::vector<GameObject*>& objects) {
    // Built from the node upwards, each ancestor's name going in front: for a hand under an arm
    // under a body it grows from "hand" to "arm/hand" to "body/arm/hand". The walk ends at a
    // parent of -1, so the object made for the model itself is not part of the path. It needs an
    // acyclic parentOf and a made object for n and each ancestor; the importer sees to both before
    // it calls ReadAnimation.
    std::string result;
    for (int at = n; at >= 0; at = parentOf[static_cast<std::size_t>(at)])
        result = objects[static_cast<std::size_t>(at)]->name + (result.empty() ? "" : "/" + result);
    return result;
}

}  // namespace

// The vectors built, parentOf and objects are all indexed by glTF node number. The objects must
// exist already, since curve paths are put together from their names. A channel, event or float
// curve that breaks a rule goes to Fail and costs the whole animation, while an unusable loop,
// frameRate or length is passed over.
std::shared_ptr<AnimationClip> ReadAnimation(const Importer& in, std::size_t a, const std::vector<char>& built,
                                             const std::vector<int>& parentOf, const std::vector<GameObject*>& objects) {
    const tinygltf::Model& model = in.m_Model;
    const tinygltf::Animation& animation = model.animations[a];
    const std::string at = "animation " + std::to_string(a) + (animation.name.empty() ? "" : " (\"" + animation.name + "\")");
    auto clip = std::make_shared<AnimationClip>(animation.name.empty() ? "Animation" + std::to_string(a) : animation.name);
    for (std::size_t c = 0; c < animation.channels.size(); ++c) {
        const tinygltf::AnimationChannel& channel = animation.channels[c];
        const std::string channelAt = at + " channel " + std::to_string(c);
        const tinygltf::AnimationSampler& sampler = in.Item(animation.samplers, channel.sampler, channelAt + ": sampler");
        // The returned node is not needed; the call is here for its range check, as target_node
        // indexes built, parentOf and objects further down.
        in.Item(model.nodes, channel.target_node, channelAt + ": target node");
        if (channel.target_path == "weights") continue;  // morph weights are not animated here
        AnimatedProperty property;
        if (channel.target_path == "translation") property = AnimatedProperty::Position;
        else if (channel.target_path == "rotation") property = AnimatedProperty::Rotation;
        else if (channel.target_path == "scale") property = AnimatedProperty::Scale;
        else Fail(channelAt + ": unknown target path \"" + channel.target_path + "\"");
        const bool cubic = sampler.interpolation == "CUBICSPLINE";
        // An empty interpolation is let through and ends up linear, which is glTF's default.
        if (!cubic && sampler.interpolation != "LINEAR" && sampler.interpolation != "STEP" && !sampler.interpolation.empty())
            Fail(channelAt + ": unknown interpolation \"" + sampler.interpolation + "\"");
        const View input = in.Accessor(sampler.input, {TINYGLTF_TYPE_SCALAR}, kFloat, channelAt + " input");
        const bool rotation = property == AnimatedProperty::Rotation;
        const View values = in.Accessor(sampler.output, {rotation ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3},
                                        rotation ? kRotationComponents : kFloat, channelAt + " output");
        const std::size_t perKey = cubic ? 3 : 1;
        // A cubic spline stores three values per key, so 5 key times need 15 values; the other
        // modes need exactly one each. This equality keeps the index v below within the output
        // accessor.
        if (values.count != input.count * perKey)
            Fail(channelAt + ": " + std::to_string(values.count) + " values for " + std::to_string(input.count) + " key times");
        // Nodes outside the scene have a null entry in objects, which PathOf would dereference.
        // The skip stands after the checks above, so a wrong accessor or count is still reported
        // for such a channel.
        if (!built[static_cast<std::size_t>(channel.target_node)]) continue;  // moves nothing of the scene
        TransformCurve curve;
        curve.path = PathOf(channel.target_node, parentOf, objects);
        curve.property = property;
        // CUBICSPLINE falls to Linear here along with LINEAR and the empty name.
        curve.interpolation = sampler.interpolation == "STEP" ? CurveInterpolation::Step : CurveInterpolation::Linear;
        for (std::size_t k = 0; k < input.count; ++k) {
            float time = input.Get(k, 0, false);
            // Testing k > 0 first keeps back() away from an empty vector. Equal neighbours are
            // accepted: 0, 0.5, 0.5 passes, while 0, 0.5, 0.4 fails at key 2.
            if (!std::isfinite(time) || time < 0 || (k > 0 && time < curve.times.back()))
                Fail(channelAt + ": key times must be finite, from 0 and rising (key " + std::to_string(k) + ")");
            // A cubic spline's key is (in-tangent, value, out-tangent): the values are kept, joined by lines.
            const std::size_t v = k * perKey + (cubic ? 1 : 0);
            Vector4 value(values.Get(v, 0, true), values.Get(v, 1, true), values.Get(v, 2, true),
                          rotation ? values.Get(v, 3, true) : 0.0f);
            if (!Finite(value)) Fail(channelAt + ": key " + std::to_string(k) + " holds a number that is not finite");
            if (rotation) {
                // The rotation is mirrored and then brought to unit length. One shorter than 1e-6
                // has no dependable direction, so it becomes the identity rather than scaled-up
                // noise.
                Quaternion q = MirrorX(Quaternion(value.x, value.y, value.z, value.w));
                float length = std::sqrt(Quaternion::Dot(q, q));
                q = length > 1e-6f ? q.normalized() : Quaternion::identity();
                value = {q.x, q.y, q.z, q.w};
            } else if (property == AnimatedProperty::Position) {
                // Mirroring flips x, so a position of (2, 1, 0) becomes (-2, 1, 0). Scale keys
                // need no change, because a stretch along x is the same in both frames.
                value.x = -value.x;
            }
            curve.times.push_back(time);
            curve.values.push_back(value);
        }
        clip->curves.push_back(std::move(curve));
    }
    // Our own additions ride in the animation's extras: loop, frame rate, events and named float curves.
    const tinygltf::Value& extras = animation.extras;
    // Only a boolean true has an effect; a number, a string or false leaves the wrap mode the clip
    // was made with.
    if (const auto* loop = Member(extras, "loop"); loop && loop->IsBool() && loop->Get<bool>()) clip->wrapMode = WrapMode::Loop;
    if (const auto* rate = Member(extras, "frameRate"); rate && rate->IsNumber() && rate->GetNumberAsDouble() > 0 &&
                                                         std::isfinite(rate->GetNumberAsDouble()))
        clip->frameRate = static_cast<float>(rate->GetNumberAsDouble());
    if (const auto* events = Member(extras, "events"); events && events->IsArray()) {
        for (std::size_t e = 0; e < events->ArrayLen(); ++e) {
            const tinygltf::Value& entry = events->Get(static_cast<int>(e));
            const auto* time = Member(entry, "time");
            std::string function = Text(Member(entry, "function"));
            if (!time || !time->IsNumber() || !std::isfinite(time->GetNumberAsDouble()) || function.empty())
                Fail(at + ": event " + std::to_string(e) + " needs a \"time\" and a \"function\"");
            // A negative time is moved to the start of the clip: -0.2 becomes 0.
            AnimationEvent event{static_cast<float>(std::max(0.0, time->GetNumberAsDouble())), function, {}};
            if (const auto* argument = Member(entry, "argument")) {
                // The integer test has to come before IsNumber, which is true for integers too: 3
                // stays an int and 3.5 becomes a float. An argument of another kind, such as an
                // array, leaves the event's argument empty.
                if (argument->IsString()) event.argument = argument->Get<std::string>();
                else if (argument->IsInt()) event.argument = argument->GetNumberAsInt();
                else if (argument->IsNumber()) event.argument = static_cast<float>(argument->GetNumberAsDouble());
                else if (argument->IsBool()) event.argument = argument->Get<bool>();
            }
            clip->AddEvent(std::move(event));
        }
    }
    if (const auto* curves = Member(extras, "floatCurves"); curves && curves->IsArray()) {
        for (std::size_t f = 0; f < curves->ArrayLen(); ++f) {
            const tinygltf::Value& entry = curves->Get(static_cast<int>(f));
            FloatCurve curve;
            curve.property = Text(Member(entry, "property"));
            const auto* times = Member(entry, "times");
            const auto* values = Member(entry, "values");
            // The lengths must agree because the loop below runs over times and reads values at
            // the same index.
            if (curve.property.empty() || !times || !values || !times->IsArray() || !values->IsArray() ||
                times->ArrayLen() != values->ArrayLen())
                Fail(at + ": float curve " + std::to_string(f) + " needs a \"property\" and as many \"times\" as \"values\"");
            for (std::size_t k = 0; k < times->ArrayLen(); ++k) {
                const auto& time = times->Get(static_cast<int>(k));
                const auto& value = values->Get(static_cast<int>(k));
                if (!time.IsNumber() || !value.IsNumber() || (k > 0 && time.GetNumberAsDouble() < curve.times.back()))
                    Fail(at + ": float curve " + std::to_string(f) + " key " + std::to_string(k) + " is not a rising time and a number");
                curve.times.push_back(static_cast<float>(time.GetNumberAsDouble()));
                curve.values.push_back(static_cast<float>(value.GetNumberAsDouble()));
            }
            clip->floatCurves.push_back(std::move(curve));
        }
    }
    clip->RecalculateLength();
    // The stored length can extend the clip but not cut it short: if the clip's length is 2 at
    // this point, a stored 3 gives 3 and a stored 1 leaves 2.
    if (const auto* length = Member(extras, "length"); length && length->IsNumber() && std::isfinite(length->GetNumberAsDouble()))
        clip->length = std::max(clip->length, static_cast<float>(length->GetNumberAsDouble()));
    return clip;
}

}  // namespace engine::gltf
