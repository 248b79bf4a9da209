// Baked animation: chosen clips of a skinned model sampled at a fixed rate into bone matrices, so that many
// copies play them without skeletons (BakedMeshAnimator plays one; the renderer reads the matrices on the GPU).
// A named asset: {"type": "BakedAnimation", "fields": {"model": {"template": "models/Walker.glb"},
// "clips": [{"asset": "models/Walker.glb#walk_b"}, ...], "frameRate": 30}} is baked when the file is read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Matrix4x4.h"

namespace engine {

// What a baker reads of a skinned mesh's renderer: the transforms that move the mesh, in the order its vertices'
// bone indices count them, and the bind pose of each (world → bone space when the mesh was bound). Skinned
// renderers implement it; a baker finds it on a model by this contract.
class SkinnedBones {
public:
    virtual const std::vector<Ref<Transform>>& skinBones() const = 0;
    // Fewer bind poses than bones (or none) leave the rest at identity.
    virtual const std::vector<Matrix4x4>& skinBindposes() const = 0;

protected:
    ~SkinnedBones() = default;
};

// One baked clip: `frameCount` samples from time 0 to `length`, evenly spaced, in consecutive frames, and the
// clip's events (in time order), which the animator sends to its object as playback passes them.
struct BakedClip {
    std::string name;
    float length = 0;  // seconds
    bool loop = false;  // from the clip's wrap mode
    int firstFrame = 0;
    int frameCount = 1;
    std::vector<AnimationEvent> events;
};

class BakedAnimation : public Object {
public:
    // What a file asks to bake: the skinned model (a template with a SkinnedBones renderer below it), its clips,
    // and samples per second.
    Ref<GameObject> model;
    std::vector<Ref<AnimationClip>> clips;
    float frameRate = 30;

    static constexpr float kMaxFrameRate = 240;
    static constexpr int kMaxFrames = 8192;  // every clip's samples together (rows of the GPU texture)
    static constexpr int kMaxBones = 1024;
    static constexpr int kFloatsPerBone = 12;  // the three rows of a 3×4 matrix

    // Samples each clip on the skeleton below `root` (clip paths are relative to it) and stores, per frame and
    // bone, root ← bone × bind pose: what takes a vertex of the mesh to the root's space. Motion of the root
    // itself is not baked (the copy's own transform places it). Frame 0 is the bind pose (identity matrices),
    // drawn by a copy that plays nothing. False with the reason in `why` leaves what was baked before.
    bool Bake(const Transform& root, const std::vector<const Transform*>& bones, const std::vector<Matrix4x4>& bindposes,
              const std::vector<const AnimationClip*>& bakedClips, float rate, std::string& why);
    // Bakes `clips` on the first SkinnedBones renderer of `model` at `frameRate`.
    bool BakeModel(std::string& why);

    int boneCount() const { return m_BoneCount; }
    int frameCount() const { return m_FrameCount; }
    const std::vector<BakedClip>& bakedClips() const { return m_Clips; }
    // The clip of that name, or -1.
    int FindClip(std::string_view clipName) const;
    // The clip names, comma separated, for messages.
    std::string ClipNames() const;
    // Every frame's bone matrices, frame after frame: kFloatsPerBone floats a bone, row by row.
    const std::vector<float>& matrices() const { return m_Matrices; }
    // Where clip time `time` (seconds, within the clip) falls in the clip's frames: 0 … frameCount - 1.
    float FramePosition(int clip, float time) const;
    // What a vertex bound to `bone` is moved by at `time` of `clip`: the two nearest frames blended, as drawn.
    // Clip -1 is the bind pose.
    Matrix4x4 BoneMatrix(int clip, float time, int bone) const;
    // A bone's matrix in one frame (0: the bind pose; a clip's frames follow its firstFrame).
    Matrix4x4 FrameMatrix(int frame, int bone) const;
    // Counts bakes, so that copies made of the matrices (on the GPU) know when to make them again.
    unsigned version() const { return m_Version; }

private:
    std::vector<BakedClip> m_Clips;
    std::vector<float> m_Matrices;
    int m_BoneCount = 0;
    int m_FrameCount = 0;
    unsigned m_Version = 0;
};

}  // namespace engine
