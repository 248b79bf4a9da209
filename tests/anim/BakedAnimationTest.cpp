// Baking clips into bone matrices: baked and skinned playback of the same clip put every vertex in the same place
// at and between baked frames, the frames the rate gives, and what cannot be baked is refused with its reason;
// a baked animation file names its model and clips and is baked when read.
#include <gtest/gtest.h>

#include <cmath>

#include "data/AssetStoreTest.h"
#include "engine/anim/Anim.h"
#include "engine/core/Core.h"
#include "support/SkinnedPoints.h"
#include "support/SkinnedRig.h"
#include "support/WorldFixture.h"

using namespace engine;
using testing_support::BakedPoints;
using testing_support::BakeRig;
using testing_support::Farthest;
using testing_support::MakeSkinnedRig;
using testing_support::SkinnedPoints;
using testing_support::SkinnedRig;

namespace {

struct BakedAnimationTest : testing_support::WorldTest {
    SkinnedRig rig = MakeSkinnedRig(world);

    void SetUp() override {
        // A root away from the origin and turned: baked matrices are relative to it, the skinned ones are not.
        rig.root->transform().SetPositionAndRotation({3, 0.5f, 2}, Quaternion::Euler(0, 30, 0));
    }

    // Where the skinned renderer puts each vertex with the animator at `time` of `state`.
    std::vector<Vector3> Skinned(const std::string& state, float time) {
        rig.animator->Play(state, 0, time / (state == "Bend" ? rig.bend->length : rig.fall->length));
        rig.animator->Update(0);
        return SkinnedPoints(*rig.mesh, rig.bones);
    }

    // Where a baked copy at the root's place puts them at `time` (seconds into the clip).
    std::vector<Vector3> Baked(const BakedAnimation& baked, const std::string& clip, float time) {
        return BakedPoints(baked, *rig.mesh, rig.root->transform(), clip, time);
    }
};

TEST_F(BakedAnimationTest, BakedAndSkinnedPlaybackPutEveryVertexInTheSamePlace) {
    auto baked = BakeRig(rig, 30);
    struct Case {
        const char* clip;
        float time;
        float tolerance;  // metres, on a rig about a metre tall
    } cases[] = {
        {"Bend", 0.0f, 1e-4f},        // on a baked frame: the same up to rounding
        {"Bend", 10.0f / 30, 1e-4f},
        {"Bend", 0.3712f, 5e-3f},     // between frames: blended matrices against blended rotations
        {"Bend", 0.5f, 1e-4f},
        {"Bend", 0.9876f, 5e-3f},
        {"Fall", 0.0f, 1e-4f},
        {"Fall", 0.2049f, 5e-3f},     // a half-turn in half a second: the fastest motion of the rig
        {"Fall", 0.5f, 1e-4f},        // its end
    };
    for (const Case& c : cases) {
        const float farthest = Farthest(Skinned(c.clip, c.time), Baked(*baked, c.clip, c.time));
        EXPECT_LT(farthest, c.tolerance) << c.clip << " at " << c.time << " s";
    }
    // The rig moves a good deal between those times, so agreement is not that of a still pose.
    EXPECT_GT(Farthest(Skinned("Bend", 0.1f), Skinned("Bend", 0.6f)), 0.1f);
    // A coarser rate strays further between frames, and still agrees on them.
    auto coarse = BakeRig(rig, 5);
    EXPECT_GT(Farthest(Skinned("Bend", 0.3712f), Baked(*coarse, "Bend", 0.3712f)), 5e-3f);
    EXPECT_LT(Farthest(Skinned("Bend", 0.4f), Baked(*coarse, "Bend", 0.4f)), 1e-4f);
}

TEST_F(BakedAnimationTest, ClipsTakeFramesAtTheRateAfterTheBindPose) {
    auto baked = BakeRig(rig, 30);
    EXPECT_EQ(baked->boneCount(), 4);
    ASSERT_EQ(baked->bakedClips().size(), 2u);
    const BakedClip& bend = baked->bakedClips()[0];
    const BakedClip& fall = baked->bakedClips()[1];
    EXPECT_EQ(bend.name, "Bend");
    EXPECT_TRUE(bend.loop);
    EXPECT_FLOAT_EQ(bend.length, 1.0f);
    EXPECT_EQ(bend.firstFrame, 1);  // frame 0 is the bind pose
    EXPECT_EQ(bend.frameCount, 31);
    EXPECT_EQ(fall.name, "Fall");
    EXPECT_FALSE(fall.loop);
    EXPECT_EQ(fall.firstFrame, 32);
    EXPECT_EQ(fall.frameCount, 16);
    EXPECT_EQ(baked->frameCount(), 48);
    EXPECT_EQ(baked->matrices().size(), 48u * 4 * BakedAnimation::kFloatsPerBone);
    EXPECT_FLOAT_EQ(baked->FramePosition(0, 0.5f), 15);
    EXPECT_FLOAT_EQ(baked->FramePosition(1, 9.0f), 15);  // held at the end
    for (int bone = 0; bone < 4; ++bone)
        for (int i = 0; i < 16; ++i) EXPECT_EQ(baked->BoneMatrix(-1, 0, bone).m[i], Matrix4x4::identity().m[i]);
    EXPECT_EQ(baked->FindClip("Fall"), 1);
    EXPECT_EQ(baked->FindClip("Run"), -1);
    EXPECT_EQ(baked->ClipNames(), "Bend, Fall");
    const unsigned version = baked->version();
    std::string why;
    std::vector<const Transform*> bones(rig.bones.begin(), rig.bones.end());
    ASSERT_TRUE(baked->Bake(rig.root->transform(), bones, rig.mesh->bindposes, {rig.fall.get()}, 10, why)) << why;
    EXPECT_EQ(baked->version(), version + 1);
    EXPECT_EQ(baked->frameCount(), 7);
}

TEST_F(BakedAnimationTest, WhatCannotBeBakedIsRefusedAndKeepsTheLastBake) {
    auto baked = BakeRig(rig, 30);
    GameObject* stranger = Make("Stranger");
    std::vector<const Transform*> bones(rig.bones.begin(), rig.bones.end());
    std::vector<const Transform*> outside = bones;
    outside[2] = &stranger->transform();
    std::vector<const Transform*> missing = bones;
    missing[1] = nullptr;
    auto twin = std::make_shared<AnimationClip>("Bend");
    twin->length = 1;
    auto endless = std::make_shared<AnimationClip>("Endless");
    endless->length = 100;
    struct Case {
        std::vector<const Transform*> bones;
        std::vector<const AnimationClip*> clips;
        float rate;
        const char* reason;
    } cases[] = {
        {bones, {}, 30, "no clips to bake"},
        {bones, {rig.bend.get(), nullptr}, 30, "clip 1 is missing"},
        {bones, {rig.bend.get(), twin.get()}, 30, "two clips are named \"Bend\""},
        {bones, {rig.bend.get()}, 0, "frameRate 0 is not above 0 and at most 240"},
        {bones, {rig.bend.get()}, 500, "frameRate 500"},
        {bones, {endless.get()}, 120, "more than 8192 frames at 120 a second (clip \"Endless\" of 100 s"},
        {{}, {rig.bend.get()}, 30, "a skin of 0 bones"},
        {outside, {rig.bend.get()}, 30, "bone 2 (\"Stranger\") is not below \"Rig\""},
        {missing, {rig.bend.get()}, 30, "bone 1 is missing"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(baked->Bake(rig.root->transform(), c.bones, rig.mesh->bindposes, c.clips, c.rate, why)) << c.reason;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    EXPECT_EQ(baked->ClipNames(), "Bend, Fall");
    EXPECT_EQ(baked->frameCount(), 48);
}

// A baked animation file bakes its model's skin when it is read.
struct BakedAnimationFileTest : tarrow_test::AssetStoreTest {
    void WriteModel() {
        assets.Write("meshes/Box.json", R"({"type": "PrimitiveMesh", "fields": {"shape": "Cube"}})");
        assets.Write("clips/Walk.json", R"({"type": "AnimationClip", "fields": {"length": 1, "wrapMode": "Loop"}})");
        assets.Write("clips/Die.json", R"({"type": "AnimationClip", "fields": {"length": 0.5}})");
        assets.Write("templates/Walker.json", R"({"name": "Walker", "children": [
            {"id": 1, "name": "Hips", "children": [{"id": 2, "name": "Spine", "transform": {"position": [0, 0.5, 0]}}]},
            {"name": "Body", "components": [{"type": "SkinnedMeshRenderer", "fields": {
                "sharedMesh": {"asset": "meshes/Box.json"}, "bones": [{"ref": 1}, {"ref": 2}]}}]}]})");
    }
};

TEST_F(BakedAnimationFileTest, AFileNamingAModelAndItsClipsIsBakedWhenRead) {
    WriteModel();
    assets.Write("crowd/Walker.json", R"({"type": "BakedAnimation", "fields": {"model": {"template": "templates/Walker.json"},
        "clips": [{"asset": "clips/Walk.json"}, {"asset": "clips/Die.json"}], "frameRate": 20}})");
    DataErrors errors;
    auto* baked = dynamic_cast<BakedAnimation*>(store.LoadAsset("crowd/Walker.json", errors));
    ASSERT_NE(baked, nullptr) << tarrow_test::Joined(errors);
    EXPECT_EQ(baked->boneCount(), 2);
    ASSERT_EQ(baked->bakedClips().size(), 2u);
    EXPECT_EQ(baked->bakedClips()[0].name, "Walk");
    EXPECT_TRUE(baked->bakedClips()[0].loop);
    EXPECT_EQ(baked->bakedClips()[0].frameCount, 21);
    EXPECT_EQ(baked->bakedClips()[1].name, "Die");
    EXPECT_FALSE(baked->bakedClips()[1].loop);
    // Without bind poses the bones' rest matrices themselves are baked: the spine half a metre up.
    EXPECT_EQ(baked->BoneMatrix(0, 0.3f, 1).MultiplyPoint3x4(Vector3::zero()), Vector3(0, 0.5f, 0));
}

TEST_F(BakedAnimationFileTest, AFileThatCannotBeBakedIsRefusedWithItsPlaceAndReason) {
    WriteModel();
    assets.Write("templates/Statue.json", R"({"name": "Statue"})");
    struct Case {
        const char* fields;
        const char* error;
    } cases[] = {
        {R"("model": {"template": "templates/Statue.json"}, "clips": [{"asset": "clips/Walk.json"}])",
         "crowd/Bad.json:1: /fields: model: \"Statue\" has no skinned mesh renderer"},
        {R"("clips": [{"asset": "clips/Walk.json"}])", "model: no skinned model given"},
        {R"("model": {"template": "templates/Walker.json"}, "clips": [])", "\"Walker\": no clips to bake"},
        {R"("model": {"template": "templates/Walker.json"}, "clips": [null])", "/fields/clips/0: no clip given"},
        {R"("model": {"template": "templates/Walker.json"}, "clips": [{"asset": "clips/Walk.json"}], "frameRate": -1)",
         "frameRate -1 is not above 0"},
    };
    for (const Case& c : cases) {
        assets.Write("crowd/Bad.json", std::string(R"({"type": "BakedAnimation", "fields": {)") + c.fields + "}}");
        DataErrors errors;
        EXPECT_EQ(store.LoadAsset("crowd/Bad.json", errors), nullptr) << c.fields;
        EXPECT_NE(tarrow_test::Joined(errors).find(c.error), std::string::npos) << tarrow_test::Joined(errors);
    }
}

}  // namespace
