// A small skinned model made in code, for tests of skinning and baking: a tube of rings up a chain of bones below
// an animated "Hips" (not a bone itself) under the root, each ring blended between the two nearest bones, and
// clips that move every bone — "Bend" (looping, 1 s: rotations, and the hips bobbing) and "Fall" (0.5 s, once:
// the first bone turning half over about x, towards +z and down, and the last one widening) — played by an animator controller of one state per clip.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Anim.h"
#include "engine/core/World.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace testing_support {

struct SkinnedRig {
    engine::GameObject* root = nullptr;
    std::vector<engine::Transform*> bones;
    engine::Mesh* mesh = nullptr;
    engine::SkinnedMeshRenderer* skin = nullptr;  // on the root's child "Body"
    engine::Animator* animator = nullptr;
    std::shared_ptr<engine::AnimationClip> bend, fall;
    std::shared_ptr<engine::AnimatorController> controller;
};

inline constexpr float kRigBoneLength = 0.25f;

inline std::string RigBonePath(int bone) {
    std::string path = "Hips";
    for (int b = 0; b <= bone; ++b) path += "/Bone" + std::to_string(b);
    return path;
}

// The rig with `boneCount` bones, its root at the origin (move it after).
inline SkinnedRig MakeSkinnedRig(engine::World& world, int boneCount = 4) {
    using namespace engine;
    SkinnedRig rig;
    rig.root = world.CreateGameObject("Rig");
    GameObject* hips = world.CreateGameObject("Hips");
    hips->transform().SetParent(&rig.root->transform(), false);
    Transform* parent = &hips->transform();
    for (int b = 0; b < boneCount; ++b) {
        GameObject* bone = world.CreateGameObject("Bone" + std::to_string(b));
        bone->transform().SetParent(parent, false);
        bone->transform().SetLocalPosition({0, b == 0 ? 0.0f : kRigBoneLength, 0});
        rig.bones.push_back(&bone->transform());
        parent = &bone->transform();
    }

    auto mesh = std::make_shared<Mesh>("RigTube");
    const int sides = 8, rings = boneCount * 2 + 1;
    for (int ring = 0; ring < rings; ++ring) {
        const float height = static_cast<float>(ring) * kRigBoneLength * 0.5f;
        // Between bone i (at height i × length) and bone i + 1, the weight slides from one to the other.
        const float along = height / kRigBoneLength;
        const int lower = std::min(static_cast<int>(along), boneCount - 1);
        const float blend = std::min(1.0f, along - static_cast<float>(lower));
        for (int side = 0; side < sides; ++side) {
            const float angle = static_cast<float>(side) * 6.2831853f / static_cast<float>(sides);
            mesh->vertices.push_back({0.08f * std::cos(angle), height, 0.08f * std::sin(angle)});
            mesh->normals.push_back({std::cos(angle), 0, std::sin(angle)});
            BoneWeight weight;
            weight.boneIndex[0] = lower;
            weight.weight[0] = 1 - blend;
            weight.boneIndex[1] = std::min(lower + 1, boneCount - 1);
            weight.weight[1] = blend;
            mesh->boneWeights.push_back(weight);
        }
    }
    std::vector<int> triangles;
    for (int ring = 0; ring + 1 < rings; ++ring)
        for (int side = 0; side < sides; ++side) {
            const int a = ring * sides + side, b = ring * sides + (side + 1) % sides, c = a + sides, d = b + sides;
            triangles.insert(triangles.end(), {a, c, d, a, d, b});
        }
    mesh->SetTriangles(std::move(triangles));
    mesh->RecalculateBounds();
    for (Transform* bone : rig.bones) mesh->bindposes.push_back(bone->worldToLocalMatrix());
    rig.mesh = mesh.get();
    world.AddAsset(mesh);

    GameObject* body = world.CreateGameObject("Body");
    body->transform().SetParent(&rig.root->transform(), false);
    rig.skin = body->AddComponent<SkinnedMeshRenderer>();
    rig.skin->sharedMesh = rig.mesh;
    for (Transform* bone : rig.bones) rig.skin->bones.emplace_back(bone);
    rig.skin->rootBone = rig.bones.front();

    auto keyed = [](std::string path, AnimatedProperty property, int keys, float length, auto value) {
        TransformCurve curve;
        curve.path = std::move(path);
        curve.property = property;
        for (int k = 0; k < keys; ++k) {
            const float t = length * static_cast<float>(k) / static_cast<float>(keys - 1);
            curve.times.push_back(t);
            curve.values.push_back(value(t));
        }
        return curve;
    };
    auto rotation = [](Vector3 euler) {
        const Quaternion q = Quaternion::Euler(euler);
        return Vector4(q.x, q.y, q.z, q.w);
    };
    rig.bend = std::make_shared<AnimationClip>("Bend");
    rig.bend->curves.push_back(keyed("Hips", AnimatedProperty::Position, 9, 1.0f, [](float t) {
        return Vector4(0, 0.1f * std::sin(6.2831853f * t), 0, 0);
    }));
    for (int b = 0; b < boneCount; ++b)
        rig.bend->curves.push_back(keyed(RigBonePath(b), AnimatedProperty::Rotation, 9, 1.0f, [&](float t) {
            return rotation({10.0f * std::cos(6.2831853f * t), 0, 30.0f * std::sin(6.2831853f * t + static_cast<float>(b))});
        }));
    rig.bend->RecalculateLength();
    rig.bend->wrapMode = WrapMode::Loop;
    rig.fall = std::make_shared<AnimationClip>("Fall");
    rig.fall->curves.push_back(keyed(RigBonePath(0), AnimatedProperty::Rotation, 4, 0.5f, [&](float t) {
        return rotation({360.0f * t, 0, 0});
    }));
    rig.fall->curves.push_back(keyed(RigBonePath(boneCount - 1), AnimatedProperty::Scale, 2, 0.5f, [](float t) {
        return Vector4(1 + t, 1, 1 + t, 0);
    }));
    rig.fall->RecalculateLength();
    world.AddAsset(rig.bend);
    world.AddAsset(rig.fall);

    rig.controller = std::make_shared<AnimatorController>();
    rig.controller->name = "Rig";
    AnimatorControllerLayer layer;
    AnimatorState bending, falling;
    bending.name = "Bend";
    bending.clip = rig.bend.get();
    bending.loop = true;
    falling.name = "Fall";
    falling.clip = rig.fall.get();
    layer.states = {bending, falling};
    rig.controller->layers = {layer};
    std::vector<AnimatorController::Fault> faults;
    rig.controller->Build(faults);
    world.AddAsset(rig.controller);
    rig.animator = rig.root->AddComponent<Animator>();
    rig.animator->runtimeAnimatorController = rig.controller.get();
    return rig;
}

// The rig's two clips baked at `frameRate`.
inline std::shared_ptr<engine::BakedAnimation> BakeRig(const SkinnedRig& rig, float frameRate = 30) {
    auto baked = std::make_shared<engine::BakedAnimation>();
    baked->name = "RigBaked";
    std::vector<const engine::Transform*> bones(rig.bones.begin(), rig.bones.end());
    std::string why;
    if (!baked->Bake(rig.root->transform(), bones, rig.mesh->bindposes, {rig.bend.get(), rig.fall.get()}, frameRate, why))
        ADD_FAILURE() << why;
    return baked;
}

}  // namespace testing_support
