// Where skinning puts a mesh's vertices, worked out on the CPU: posed by live bones or read from a baked
// animation, for tests that hold skinned and baked playback of the same clip against each other vertex by vertex.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/Anim.h"
#include "engine/core/Transform.h"
#include "engine/geometry/Mesh.h"

namespace testing_support {

// Each vertex by its bones' world matrices times their bind poses; `bones` (Transform* or Ref<Transform>) is
// indexed as the mesh's bone indices are.
template <class Bones>
std::vector<engine::Vector3> SkinnedPoints(const engine::Mesh& mesh, const Bones& bones) {
    std::vector<engine::Vector3> out;
    for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
        engine::Vector3 sum;
        for (int k = 0; k < 4; ++k) {
            const float weight = mesh.boneWeights[v].weight[k];
            if (weight <= 0) continue;
            const auto bone = static_cast<std::size_t>(mesh.boneWeights[v].boneIndex[k]);
            sum = sum + (bones[bone]->localToWorldMatrix() * mesh.bindposes[bone]).MultiplyPoint3x4(mesh.vertices[v]) * weight;
        }
        out.push_back(sum);
    }
    return out;
}

// Where a baked copy standing at `place` puts them at `time` (seconds into `clip`).
inline std::vector<engine::Vector3> BakedPoints(const engine::BakedAnimation& baked, const engine::Mesh& mesh,
                                                const engine::Transform& place, const std::string& clip, float time) {
    std::vector<engine::Vector3> out;
    const int index = baked.FindClip(clip);
    for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
        engine::Vector3 sum;
        for (int k = 0; k < 4; ++k) {
            const float weight = mesh.boneWeights[v].weight[k];
            if (weight <= 0) continue;
            sum = sum + baked.BoneMatrix(index, time, mesh.boneWeights[v].boneIndex[k]).MultiplyPoint3x4(mesh.vertices[v]) * weight;
        }
        out.push_back(place.TransformPoint(sum));
    }
    return out;
}

// The largest distance between the points of two lists, pair by pair.
inline float Farthest(const std::vector<engine::Vector3>& a, const std::vector<engine::Vector3>& b) {
    float farthest = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) farthest = std::max(farthest, engine::Vector3::Distance(a[i], b[i]));
    return farthest;
}

}  // namespace testing_support
