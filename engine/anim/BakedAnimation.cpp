// Baking: each clip's curves evaluated at evenly spaced times on the transforms between the root and the bones,
// composed into root-relative bone matrices (as the transforms compose them) and stored with the bind poses.
#include "engine/anim/BakedAnimation.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <fmt/core.h>

#include "engine/anim/internal/AnimatorInternal.h"
#include "engine/core/Reflection.h"
#include "engine/data/Data.h"

namespace engine {
namespace {

// A transform on the way from the root to a bone, with its rest pose and the parent it composes onto.
struct Node {
    const Transform* transform;
    int parent;  // index in the node list; -1: the root
    // Local rest values. Bake copies them afresh for each frame and lets the curves overwrite
    // them.
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};

// The transforms between the root (excluded) and every bone, each after its parent; -1 when a bone is not below
// the root. `boneNodes` gets each bone's node (-1 for the root itself).
bool CollectNodes(const Transform& root, const std::vector<const Transform*>& bones, std::vector<Node>& nodes,
                  std::vector<int>& boneNodes, std::string& why) {
    // Kept across all bones, so an ancestor shared by several bones becomes a single node.
    std::unordered_map<const Transform*, int> indexOf;
    std::vector<const Transform*> chain;
    for (std::size_t b = 0; b < bones.size(); ++b) {
        const Transform* bone = bones[b];
        if (!bone) {
            why = "bone " + std::to_string(b) + " is missing";
            return false;
        }
        if (bone == &root) {
            boneNodes.push_back(-1);
            continue;
        }
        chain.clear();
        const Transform* at = bone;
        // Stops at the root, at a transform already listed, or at null past the top. For
        // root/Hips/Spine/Head with the bones Head and then Hips, the first walk collects Head,
        // Spine, Hips and the second stops at once.
        for (; at && at != &root && !indexOf.count(at); at = at->parent()) chain.push_back(at);
        if (!at) {
            why = "bone " + std::to_string(b) + " (\"" + bone->gameObject().name + "\") is not below \"" +
                  root.gameObject().name + "\"";
            return false;
        }
        int parent = at == &root ? -1 : indexOf[at];
        // Walked backwards so that the ancestor nearest the root is added first: Hips 0, Spine 1,
        // Head 2, with parents -1, 0 and 1. Bake's single composing pass depends on this order.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const Transform* t = *it;
            nodes.push_back({t, parent, t->localPosition(), t->localRotation(), t->localScale()});
            parent = static_cast<int>(nodes.size() - 1);
            indexOf[t] = parent;
        }
        boneNodes.push_back(indexOf[bone]);
    }
    return true;
}

// The fourth row of an affine matrix is (0, 0, 0, 1) and is left out, which makes 12 floats in row
// order. FrameMatrix reads the same layout, so the two must change together.
void StoreRows(const Matrix4x4& m, float* out) {
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) out[row * 4 + column] = m(row, column);
}

}  // namespace

// Works on local tables and moves them into the members at the end, so a false return leaves an
// earlier bake intact and gives the reason in `why`. The transforms' local values at the time of
// the call serve as the rest pose.
bool BakedAnimation::Bake(const Transform& root, const std::vector<const Transform*>& bones,
                          const std::vector<Matrix4x4>& bindposes, const std::vector<const AnimationClip*>& bakedClips,
                          float rate, std::string& why) {
    if (bones.empty() || bones.size() > static_cast<std::size_t>(kMaxBones)) {
        why = "a skin of " + std::to_string(bones.size()) + " bones cannot be baked (1 to " + std::to_string(kMaxBones) + ")";
        return false;
    }
    // The negated form refuses NaN as well.
    if (!(rate > 0 && rate <= kMaxFrameRate)) {
        why = fmt::format("frameRate {:g} is not above 0 and at most {:g}", rate, kMaxFrameRate);
        return false;
    }
    if (bakedClips.empty()) {
        why = "no clips to bake";
        return false;
    }
    std::vector<BakedClip> table;
    int frames = 1;  // frame 0: the bind pose
    for (std::size_t c = 0; c < bakedClips.size(); ++c) {
        const AnimationClip* clip = bakedClips[c];
        if (!clip) {
            why = "clip " + std::to_string(c) + " is missing";
            return false;
        }
        // FindClip returns the first clip of a name, so a second one could not be reached by it.
        for (const BakedClip& earlier : table)
            if (earlier.name == clip->name) {
                why = "two clips are named \"" + clip->name + "\"";
                return false;
            }
        BakedClip baked;
        baked.name = clip->name;
        baked.length = std::isfinite(clip->length) ? std::max(0.0f, clip->length) : 0.0f;
        baked.loop = clip->isLooping();
        baked.events = clip->events();
        baked.firstFrame = frames;
        // The extra frame puts a sample on both ends: 1 s at a rate of 30 gives 31 frames. A clip
        // too short to round to one step still gets 2, and one without length gets 1.
        baked.frameCount = baked.length > 0 ? std::max(1, static_cast<int>(std::lround(baked.length * rate))) + 1 : 1;
        frames += baked.frameCount;
        if (frames > kMaxFrames) {
            why = fmt::format("the clips make more than {} frames at {:g} a second (clip \"{}\" of {:g} s goes past it)",
                              kMaxFrames, rate, clip->name, baked.length);
            return false;
        }
        table.push_back(std::move(baked));
    }
    std::vector<Node> nodes;
    std::vector<int> boneNodes;
    if (!CollectNodes(root, bones, nodes, boneNodes, why)) return false;

    const std::size_t boneCount = bones.size();
    std::vector<float> matrices(static_cast<std::size_t>(frames) * boneCount * kFloatsPerBone);
    // Frame 0 is the identity for each bone, so skinned vertices stay where the mesh has them.
    // BoneMatrix falls back on this frame for an unknown clip.
    for (std::size_t b = 0; b < boneCount; ++b) StoreRows(Matrix4x4::identity(), matrices.data() + b * kFloatsPerBone);

    // Per clip, which node each curve moves (curves of other transforms move nothing that is drawn).
    std::unordered_map<const Transform*, int> nodeOf;
    for (std::size_t n = 0; n < nodes.size(); ++n) nodeOf[nodes[n].transform] = static_cast<int>(n);
    std::vector<Node> pose(nodes.size());
    std::vector<Matrix4x4> relative(nodes.size());
    for (std::size_t c = 0; c < table.size(); ++c) {
        const AnimationClip& clip = *bakedClips[c];
        const BakedClip& baked = table[c];
        // Paths are resolved once per clip, not once per frame. A curve on the root itself is
        // dropped too, since the root is not a node and the matrices are relative to it.
        std::vector<std::pair<const TransformCurve*, int>> bound;
        for (const TransformCurve& curve : clip.curves) {
            const Transform* target = anim::FindPath(root, curve.path);
            auto found = target ? nodeOf.find(target) : nodeOf.end();
            if (found != nodeOf.end()) bound.emplace_back(&curve, found->second);
        }
        for (int frame = 0; frame < baked.frameCount; ++frame) {
            // Divided by the number of steps rather than the rate, so that the last frame falls on
            // the clip's end: 1.02 s at 30 rounds to 31 steps of about 0.0329 s.
            const float time = baked.frameCount > 1
                                   ? baked.length * static_cast<float>(frame) / static_cast<float>(baked.frameCount - 1)
                                   : 0.0f;
            // Each frame starts from the rest pose, so properties without a curve keep it and
            // nothing carries over from the frame before.
            pose = nodes;
            for (const auto& [curve, node] : bound) {
                if (curve->times.empty() || curve->values.empty()) continue;
                const Vector4 v = curve->Evaluate(time);
                Node& target = pose[static_cast<std::size_t>(node)];
                switch (curve->property) {
                    case AnimatedProperty::Position: target.position = {v.x, v.y, v.z}; break;
                    case AnimatedProperty::Scale: target.scale = {v.x, v.y, v.z}; break;
                    case AnimatedProperty::Rotation: {
                        const float length = std::sqrt(Vector4::Dot(v, v));
                        // Interpolated rotations need not have unit length. One too short to
                        // normalise leaves the rest rotation in place, as SamplePose does.
                        if (length > 1e-12f) target.rotation = Quaternion(v.x / length, v.y / length, v.z / length, v.w / length);
                        break;
                    }
                }
            }
            // Parents come before their children, so one pass composes every node.
            for (std::size_t n = 0; n < pose.size(); ++n) {
                const Matrix4x4 local = Matrix4x4::TRS(pose[n].position, pose[n].rotation, pose[n].scale);
                relative[n] = pose[n].parent < 0 ? local : relative[static_cast<std::size_t>(pose[n].parent)] * local;
            }
            float* out = matrices.data() + static_cast<std::size_t>(baked.firstFrame + frame) * boneCount * kFloatsPerBone;
            for (std::size_t b = 0; b < boneCount; ++b) {
                const int node = boneNodes[b];
                Matrix4x4 matrix = node < 0 ? Matrix4x4::identity() : relative[static_cast<std::size_t>(node)];
                // The product applies right to left: the bind pose takes a vertex from mesh space
                // into the bone's space, then the bone's matrix takes it into the root's. A bone
                // without a bind pose entry is treated as if it had the identity.
                if (b < bindposes.size()) matrix = matrix * bindposes[b];
                StoreRows(matrix, out + b * kFloatsPerBone);
            }
        }
    }
    m_Clips = std::move(table);
    m_Matrices = std::move(matrices);
    m_BoneCount = static_cast<int>(boneCount);
    m_FrameCount = frames;
    ++m_Version;
    return true;
}

bool BakedAnimation::BakeModel(std::string& why) {
    if (!model) {
        why = "model: no skinned model given";
        return false;
    }
    const SkinnedBones* skin = model->GetComponentInChildren<SkinnedBones>(true);
    if (!skin) {
        why = "model: \"" + model->name + "\" has no skinned mesh renderer";
        return false;
    }
    std::vector<const Transform*> bones;
    // Empty references go on as null pointers, because Bake names the index of a missing bone or
    // clip in its message.
    for (const Ref<Transform>& bone : skin->skinBones()) bones.push_back(bone.get());
    std::vector<const AnimationClip*> chosen;
    for (const Ref<AnimationClip>& clip : clips) chosen.push_back(clip.get());
    if (!Bake(model->transform(), bones, skin->skinBindposes(), chosen, frameRate, why)) {
        why = "\"" + model->name + "\": " + why;
        return false;
    }
    return true;
}

int BakedAnimation::FindClip(std::string_view clipName) const {
    for (std::size_t c = 0; c < m_Clips.size(); ++c)
        if (m_Clips[c].name == clipName) return static_cast<int>(c);
    return -1;
}

std::string BakedAnimation::ClipNames() const {
    std::string names;
    for (const BakedClip& clip : m_Clips) names += (names.empty() ? "" : ", ") + clip.name;
    return names;
}

// Gives a fractional frame counted from the clip's own first frame: with 61 frames over 2 s, time
// 0.5 gives 15. Time is clamped and not wrapped, so a caller that loops a clip has to wrap it
// beforehand.
float BakedAnimation::FramePosition(int clip, float time) const {
    if (clip < 0 || clip >= static_cast<int>(m_Clips.size())) return 0;
    const BakedClip& baked = m_Clips[static_cast<std::size_t>(clip)];
    if (baked.frameCount <= 1 || !(baked.length > 0)) return 0;
    const float last = static_cast<float>(baked.frameCount - 1);
    return std::clamp(time / baked.length * last, 0.0f, last);
}

Matrix4x4 BakedAnimation::FrameMatrix(int frame, int bone) const {
    Matrix4x4 m;
    if (frame < 0 || frame >= m_FrameCount || bone < 0 || bone >= m_BoneCount) return m;
    // Matrices lie frame after frame, with the bones side by side within each, as Bake wrote them.
    const float* rows = m_Matrices.data() + (static_cast<std::size_t>(frame) * m_BoneCount + bone) * kFloatsPerBone;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) m(row, column) = rows[row * 4 + column];
    return m;
}

Matrix4x4 BakedAnimation::BoneMatrix(int clip, float time, int bone) const {
    if (clip < 0 || clip >= static_cast<int>(m_Clips.size())) return FrameMatrix(0, bone);
    const BakedClip& baked = m_Clips[static_cast<std::size_t>(clip)];
    const float position = FramePosition(clip, time);
    const int first = static_cast<int>(std::floor(position));
    // Capped at the clip's last frame: at the very end `first` is already that frame, and one
    // further would belong to the next clip or lie past the data.
    const int second = std::min(first + 1, baked.frameCount - 1);
    const float blend = position - static_cast<float>(first);
    const Matrix4x4 a = FrameMatrix(baked.firstFrame + first, bone), b = FrameMatrix(baked.firstFrame + second, bone);
    Matrix4x4 m;
    // Each element is blended along a straight line: position 15.25 takes three quarters of frame
    // 15 and one quarter of frame 16.
    for (int i = 0; i < 16; ++i) m.m[i] = a.m[i] + (b.m[i] - a.m[i]) * blend;
    return m;
}

}  // namespace engine

// Just the inputs are reflected here, not the matrices, so the load check below bakes them once
// the fields are read.
TARROW_REFLECT(engine::BakedAnimation, engine::Object, [](auto& c) {
    TARROW_FIELD(model);
    TARROW_FIELD(clips);
    TARROW_FIELD(frameRate);
});

namespace {
// A baked animation file is baked as soon as its fields are read; a model or clip that cannot be baked refuses it.
const bool kBakeCheck = engine::RegisterAssetLoadCheck<engine::BakedAnimation>(
    [](engine::BakedAnimation& baked, engine::AssetCheck& check) {
        // Each empty clip entry is reported before giving up, whereas BakeModel would stop at the
        // first.
        bool complete = true;
        for (std::size_t c = 0; c < baked.clips.size(); ++c)
            if (!baked.clips[c]) {
                check.Error("/fields/clips/" + std::to_string(c), "no clip given");
                complete = false;
            }
        if (!complete) return;
        std::string why;
        // Reported on the fields as a whole, since the reason may lie in the model, a clip or the
        // frame rate.
        if (!baked.BakeModel(why)) check.Error("/fields", std::move(why));
    });
}  // namespace
