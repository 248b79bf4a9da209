// The game's crowd undead (data/crowd, templates/crowd) on the generated models: each kind's baked clips are the
// ones the crowd enemy plays, a copy draws the whole model merged from its skinned pieces with their material,
// and a baked copy puts every vertex of the walker where its skinned model does at the same clip time.
#include <gtest/gtest.h>

#include "engine/anim/Anim.h"
#include "engine/core/Core.h"
#include "engine/data/Data.h"
#include "engine/render/BakedMeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/SkinnedPoints.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

struct CrowdModelsTest : testing_support::WorldTest {
    // Where the skinned model's pieces put their vertices with its animator at `time` of `clip`, piece after piece.
    static std::vector<Vector3> Skinned(GameObject& model, const std::string& clip, float time) {
        auto* animator = model.GetComponent<Animator>();
        animator->Play(clip, 0, time / animator->GetCurrentAnimatorStateInfo(0).length);
        animator->Play(clip, 0, time / animator->GetCurrentAnimatorStateInfo(0).length);  // its own length known now
        animator->Update(0);
        std::vector<Vector3> out;
        for (SkinnedMeshRenderer* piece : model.GetComponentsInChildren<SkinnedMeshRenderer>(true)) {
            const std::vector<Vector3> points = testing_support::SkinnedPoints(*piece->sharedMesh, piece->bones);
            out.insert(out.end(), points.begin(), points.end());
        }
        return out;
    }
};

TEST_F(CrowdModelsTest, EachKindBakesTheClipsTheCrowdEnemyPlays) {
    for (const char* kind : {"Walker", "Runner", "Grabber"}) {
        auto* baked = Assets::Load<BakedAnimation>(std::string("data/crowd/") + kind + ".json");
        ASSERT_NE(baked, nullptr) << kind;
        EXPECT_EQ(baked->ClipNames(), "walk_b, run_c, HyperAttack_, getHit, d1, d2, d3, d4") << kind;
        EXPECT_EQ(baked->boneCount(), 20) << kind;
        EXPECT_TRUE(baked->bakedClips()[0].loop) << kind;   // walking goes on
        EXPECT_FALSE(baked->bakedClips()[4].loop) << kind;  // a death holds its last pose
        GameObject* copy = Object::Instantiate(*Assets::LoadTemplate(std::string("templates/crowd/") + kind + ".json"));
        Step();
        EXPECT_EQ(copy->GetComponent<BakedMeshAnimator>()->currentAnimation(), kind == std::string("Runner") ? "run_c" : "walk_b");
    }
}

TEST_F(CrowdModelsTest, ACopyDrawsTheWholeModelWithItsMaterial) {
    GameObject* copy = Object::Instantiate(*Assets::LoadTemplate("templates/crowd/Walker.json"));
    auto* renderer = copy->GetComponent<BakedMeshRenderer>();
    Mesh* merged = renderer->mesh();
    ASSERT_NE(merged, nullptr);
    GameObject* model = Assets::LoadTemplate("models/WalkerCrowd.glb");
    std::size_t vertices = 0, triangles = 0;
    const std::vector<SkinnedMeshRenderer*> pieces = model->GetComponentsInChildren<SkinnedMeshRenderer>(true);
    EXPECT_GE(pieces.size(), 6u);  // body, head, arms and legs
    for (SkinnedMeshRenderer* piece : pieces) {
        vertices += piece->sharedMesh->vertices.size();
        triangles += piece->sharedMesh->triangles().size();
    }
    EXPECT_EQ(merged->vertices.size(), vertices);
    EXPECT_EQ(merged->boneWeights.size(), vertices);
    EXPECT_EQ(merged->triangles().size(), triangles);
    EXPECT_EQ(merged->subMeshCount(), 1);  // one material for the whole undead
    ASSERT_EQ(renderer->sharedMaterials.size(), 1u);
    EXPECT_EQ(renderer->sharedMaterials[0]->shader, "Dissolve");
    // Every copy of the kind draws the same mesh.
    GameObject* other = Object::Instantiate(*Assets::LoadTemplate("templates/crowd/Walker.json"));
    EXPECT_EQ(other->GetComponent<BakedMeshRenderer>()->mesh(), merged);
}

TEST_F(CrowdModelsTest, ABakedWalkerPutsEveryVertexWhereTheSkinnedOneDoes) {
    GameObject* skinned = Object::Instantiate(*Assets::LoadTemplate("models/WalkerCrowd.glb"), Vector3(2, 0, 5),
                                              Quaternion::Euler(0, 150, 0));
    GameObject* copy = Object::Instantiate(*Assets::LoadTemplate("templates/crowd/Walker.json"), Vector3(2, 0, 5),
                                           Quaternion::Euler(0, 150, 0));
    const auto* baked = copy->GetComponent<BakedMeshAnimator>()->bakedAnimation.get();
    const Mesh& mesh = *copy->GetComponent<BakedMeshRenderer>()->mesh();
    struct Case {
        const char* clip;
        float time;
        float tolerance;  // metres, on a body 1.8 m tall
    } cases[] = {
        {"walk_b", 12 * 1.35f / 41, 1e-4f},  // on a baked frame (41 steps over its 1.35 s)
        {"walk_b", 0.7717f, 6e-3f},          // between frames: blended matrices against blended rotations
        {"run_c", 0.2345f, 6e-3f},           // the fastest of them
        {"d1", 1.0123f, 6e-3f},
        {"d1", 1.8f, 1e-4f},                 // its end
    };
    for (const Case& c : cases) {
        const std::vector<Vector3> a = Skinned(*skinned, c.clip, c.time),
                                   b = testing_support::BakedPoints(*baked, mesh, copy->transform(), c.clip, c.time);
        ASSERT_EQ(a.size(), b.size());
        EXPECT_LT(testing_support::Farthest(a, b), c.tolerance) << c.clip << " at " << c.time << " s";
    }
}

}  // namespace
