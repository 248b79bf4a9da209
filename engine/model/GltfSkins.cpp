// Reading a glTF file's skins: the skin a node names, its joints' weights on the mesh's vertices, its inverse
// bind matrices, and the skinned renderer that moves the mesh with the joints' objects.
#include "engine/model/internal/GltfReading.h"

namespace engine::gltf {

// `built` is indexed by node and tells which nodes are in the scene. Requiring that of every joint
// is what lets AddSkinnedRenderer use the joints' objects without a test. The reference returned
// points into the model.
const tinygltf::Skin& ReadSkin(const Importer& in, int skinIndex, const std::string& nodeAt, const std::vector<char>& built) {
    const tinygltf::Skin& skin = in.Item(in.m_Model.skins, skinIndex, nodeAt + ": skin");
    if (skin.joints.empty()) Fail("skin " + std::to_string(skinIndex) + " has no joints");
    for (int joint : skin.joints) {
        in.Item(in.m_Model.nodes, joint, "skin " + std::to_string(skinIndex) + " joint node");
        if (!built[static_cast<std::size_t>(joint)]) Fail("skin " + std::to_string(skinIndex) + " joint node " + std::to_string(joint) + " is not in the scene");
    }
    // The skeleton node need only exist, not be in the scene: AddSkinnedRenderer falls back to the
    // first joint when it has no object.
    if (skin.skeleton >= 0) in.Item(in.m_Model.nodes, skin.skeleton, "skin " + std::to_string(skinIndex) + " skeleton node");
    return skin;
}

// Appends exactly `count` weights to the mesh, whichever branch runs.
void ReadBoneWeights(const Importer& in, const tinygltf::Primitive& primitive, std::size_t count, int jointCount,
                     const std::string& primitiveAt, Mesh& mesh) {
    // Both attributes are needed. If one is missing, the new vertices get their full weight in the
    // first slot.
    if (AttributeAccessor(primitive, "JOINTS_0") < 0 || AttributeAccessor(primitive, "WEIGHTS_0") < 0) {
        mesh.boneWeights.resize(mesh.boneWeights.size() + count);
        for (std::size_t i = mesh.boneWeights.size() - count; i < mesh.boneWeights.size(); ++i) mesh.boneWeights[i].weight[0] = 1;
    } else {
        const View joints = in.Accessor(AttributeAccessor(primitive, "JOINTS_0"), {TINYGLTF_TYPE_VEC4},
                                        {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                                        primitiveAt + " JOINTS_0");
        const View weights = in.Accessor(AttributeAccessor(primitive, "WEIGHTS_0"), {TINYGLTF_TYPE_VEC4}, kFloatOrUnit, primitiveAt + " WEIGHTS_0");
        CheckSameCount(joints, count, "JOINTS_0", primitiveAt);
        CheckSameCount(weights, count, "WEIGHTS_0", primitiveAt);
        for (std::size_t i = 0; i < count; ++i) {
            BoneWeight bone;
            float sum = 0;
            for (int c = 0; c < 4; ++c) {
                int joint = static_cast<int>(joints.Get(i, c, false));
                float weight = weights.Get(i, c, true);
                if (!std::isfinite(weight) || weight < 0) weight = 0;
                // The joint is checked only where it has weight, since unused slots may hold any
                // number; those are set to 0 below, so every stored index is valid.
                if (weight > 0 && joint >= jointCount)
                    Fail(primitiveAt + " JOINTS_0 names joint " + std::to_string(joint) + " of a skin with " +
                         std::to_string(jointCount));
                bone.boneIndex[c] = weight > 0 ? joint : 0;
                bone.weight[c] = weight;
                sum += weight;
            }
            // Scales the weights to a sum of 1: 0.5 and 0.25 become 2/3 and 1/3. If all are 0, the
            // indices are 0 too, and the vertex follows joint 0 fully instead of being divided by
            // zero.
            if (sum > 0)
                for (float& w : bone.weight) w /= sum;
            else
                bone.weight[0] = 1;
            mesh.boneWeights.push_back(bone);
        }
    }
}

void ReadBindposes(const Importer& in, const tinygltf::Skin& skin, int jointCount, Mesh& mesh) {
    if (skin.inverseBindMatrices >= 0) {
        const View matrices = in.Accessor(skin.inverseBindMatrices, {TINYGLTF_TYPE_MAT4}, kFloat, "skin inverseBindMatrices");
        // More matrices than joints are accepted and the surplus is ignored. Matrix j belongs to
        // joint j of skin.joints.
        if (matrices.count < static_cast<std::size_t>(jointCount))
            Fail("skin inverseBindMatrices has " + std::to_string(matrices.count) + " matrices for " + std::to_string(jointCount) + " joints");
        for (int j = 0; j < jointCount; ++j) {
            Matrix4x4 m;
            for (int i = 0; i < 16; ++i) m.m[i] = matrices.Get(static_cast<std::size_t>(j), i, false);
            // Vertices are mirrored, so the matrices that take them into joint space must be as
            // well.
            mesh.bindposes.push_back(MirrorX(m));
        }
    } else {
        // glTF's default is the identity, which mirroring leaves unchanged.
        mesh.bindposes.assign(static_cast<std::size_t>(jointCount), Matrix4x4::identity());
    }
}

// `objects` is indexed by node, and `skin` must have passed ReadSkin. Bones are added in the order
// of skin.joints, because the weights' indices and the bind poses count in that order.
SkinnedMeshRenderer& AddSkinnedRenderer(GameObject& object, const tinygltf::Skin& skin, const std::vector<GameObject*>& objects,
                                        Mesh* mesh) {
    auto* skinned = object.AddComponent<SkinnedMeshRenderer>();
    skinned->sharedMesh = mesh;
    for (int joint : skin.joints) skinned->bones.emplace_back(&objects[static_cast<std::size_t>(joint)]->transform());
    int rootBone = skin.skeleton >= 0 && objects[static_cast<std::size_t>(skin.skeleton)] ? skin.skeleton : skin.joints.front();
    skinned->rootBone = &objects[static_cast<std::size_t>(rootBone)]->transform();
    return *skinned;
}

}  // namespace engine::gltf
