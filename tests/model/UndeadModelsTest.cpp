// The generated undead: each kind is one skin under pieces the hit zones can hide (head, arms, legs), every piece
// a closed surface with at most four bone weights that sum to 1, in a material that takes the dissolve; its
// controller has every state the game plays, returns from actions to the locomotion "run" asks for, and its
// deaths lay the body on the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "data/AssetStoreTest.h"
#include "engine/anim/Anim.h"
#include "engine/geometry/Geometry.h"
#include "engine/model/Model.h"
#include "engine/render/Render.h"
#include "model/MeshSurface.h"
#include "modelgen/TriangleMesh.h"

using namespace engine;
using tarrow_test::AssetStoreTest;
using tarrow_test::Joined;
using model_test::SurfaceOf;

namespace {

// One row of expectations for a generated model. The name is also the file name: it builds both
// models/<name>.glb and controllers/<name>.json, so a row works only when the two assets share it.
// The first two tests walk all the rows, which means a new kind gets the mesh and controller
// checks just by being added to Kinds().
struct UndeadKind {
    const char* name;
    // Compared as an ordered list with the renderers' object names, so a reordered, missing or
    // extra piece fails.
    std::vector<std::string> pieces;
    // The least the controller must have; states beyond these are accepted.
    std::vector<std::string> states;
    float height;  // about, as it stands or lies
    std::string moving;  // its default state
};

// Listed in the order GetComponentsInChildren returns the pieces. Its size, six, is also the piece
// count expected of the crowd walker.
const std::vector<std::string> kStandingPieces = {"BodyMesh", "HeadMesh", "ArmMesh.L", "ArmMesh.R", "LegMesh.L", "LegMesh.R"};

// What the game plays by name: the crowd's baked names, the hit zones' reactions, the boarding bite, and the
// clips the enemies' lists are filled with.
const std::vector<std::string> kStandingStates = {"Idle", "walk_b", "run_c", "Pose", "HyperAttack_", "Attack", "Bite", "bit2",
                                                  "Scream", "getHit", "_head", "_foot", "_left", "_right", "_middle",
                                                  "ReactA", "ReactB", "d1", "d2", "d3", "d4"};

// Takes the first list by value, so appending to it leaves the shared kStandingStates unchanged
// for the other kinds.
std::vector<std::string> With(std::vector<std::string> states, const std::vector<std::string>& more) {
    states.insert(states.end(), more.begin(), more.end());
    return states;
}

std::vector<UndeadKind> Kinds() {
    return {{"Walker", kStandingPieces, kStandingStates, 1.75f, "walk_b"},
            {"WalkerCrowd", kStandingPieces, kStandingStates, 1.75f, "walk_b"},
            {"Runner", kStandingPieces, kStandingStates, 1.7f, "run_c"},
            {"Grabber", kStandingPieces, With(kStandingStates, {"Grab"}), 1.75f, "walk_b"},
            {"Beast", kStandingPieces, kStandingStates, 2.2f, "walk_b"},
            // No legs: it drags itself on its arms; its lists name the crawls, reactions and stumble.
            {"Crawler", {"BodyMesh", "HeadMesh", "ArmMesh.L", "ArmMesh.R"},
             {"Idle", "Crawl", "CrawlFast", "Pose", "Bite", "Scream", "React", "ReactHard", "_headCrawl", "Stumble", "d1"}, 0.45f, "Crawl"}};
}

class UndeadModelsTest : public AssetStoreTest {
protected:
    // Load errors are recorded without ending the test, and a template that did not load gives
    // null, so callers need their own fatal check before using the result.
    GameObject* Copy(const std::string& name) {
        DataErrors errors;
        GameObject* model = store.LoadTemplate("models/" + name + ".glb", errors);
        EXPECT_TRUE(errors.empty()) << Joined(errors);
        return model ? Object::Instantiate(*model) : nullptr;
    }
    // The model's root is a child of the copy, named like the copy but without any suffix from "("
    // on: "Walker(Clone)" looks below "Walker". A name with no "(" is used whole. If the head is
    // not found the test has already failed, and the 0 returned only avoids a null dereference.
    static float HeadHeight(GameObject& copy) {
        Transform* head = copy.transform().Find(copy.name.substr(0, copy.name.find('(')) + "/Armature/Hips/Spine/Chest/Neck/Head");
        EXPECT_NE(head, nullptr);
        return head ? head->position().y : 0.0f;
    }
};

TEST_F(UndeadModelsTest, EachKindIsOneSkinUnderClosedPiecesThatDissolve) {
    for (const UndeadKind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        GameObject* undead = Copy(kind.name);
        ASSERT_NE(undead, nullptr);
        std::vector<SkinnedMeshRenderer*> renderers = undead->GetComponentsInChildren<SkinnedMeshRenderer>(true);
        std::vector<std::string> names;
        for (SkinnedMeshRenderer* r : renderers) names.push_back(r->gameObject().name);
        EXPECT_EQ(names, kind.pieces);
        // Gathered over all the pieces, since the head alone does not reach the ground nor the
        // legs the top. The bottom starts huge so that the first piece replaces it.
        float top = 0, bottom = 1e9f;
        for (SkinnedMeshRenderer* renderer : renderers) {
            SCOPED_TRACE(renderer->gameObject().name);
            // One skin: the same bones, in the same order, for every piece.
            ASSERT_EQ(renderer->bones.size(), renderers.front()->bones.size());
            // Compared by pointer, not by name: the pieces must follow the very same bone objects,
            // or one animated skeleton would not move them all. The size check before it keeps the
            // index in range.
            for (std::size_t b = 0; b < renderer->bones.size(); ++b) EXPECT_EQ(renderer->bones[b].get(), renderers.front()->bones[b].get());
            const Mesh& mesh = *renderer->sharedMesh;
            ASSERT_EQ(mesh.boneWeights.size(), mesh.vertices.size());
            for (const BoneWeight& w : mesh.boneWeights) {
                // Skinning adds up the bones' transforms by weight, so a sum other than 1 would
                // pull the vertex off its place or stretch it. The tolerance is for float
                // rounding.
                EXPECT_NEAR(w.weight[0] + w.weight[1] + w.weight[2] + w.weight[3], 1.0f, 1e-4f);
                // All four slots are checked, those with zero weight too, because the index may be
                // used to look up a bone whatever its weight.
                for (int i = 0; i < 4; ++i) EXPECT_LT(w.boneIndex[i], static_cast<int>(renderer->bones.size()));
            }
            // Closed, once the split uv seams are welded: no hole shows whatever is hidden around it.
            EXPECT_EQ(modelgen::OpenEdges(SurfaceOf(mesh), 1e-5f), 0u);
            // Three indices make a triangle. The limit is per piece: six crowd pieces of more than
            // 50 each still fit the 700 allowed for the whole model below. Wrapping one side in
            // std::string makes this a comparison of text, not of pointers.
            EXPECT_GT(mesh.triangles().size() / 3, kind.name == std::string("WalkerCrowd") ? 50u : 300u);
            EXPECT_EQ(mesh.colors.size(), mesh.vertices.size());
            ASSERT_EQ(renderer->sharedMaterials.size(), 1u);
            EXPECT_EQ(renderer->sharedMaterials[0]->shader, "Dissolve");
            EXPECT_FLOAT_EQ(renderer->sharedMaterials[0]->GetFloat("_DissolveAmount"), 0.08f);
            top = std::max(top, mesh.bounds().max().y);
            bottom = std::min(bottom, mesh.bounds().min().y);
        }
        EXPECT_NEAR(bottom, 0.0f, 0.02f) << "stands on the ground";
        // The row's height is approximate: the Crawler's 0.45 accepts tops from 0.3 to 0.6.
        EXPECT_NEAR(top, kind.height, 0.15f);
    }
}

TEST_F(UndeadModelsTest, TheControllerHasEveryStateTheGamePlays) {
    for (const UndeadKind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        auto* controller = Assets::Load<AnimatorController>(std::string("controllers/") + kind.name + ".json");
        ASSERT_NE(controller, nullptr);
        std::set<std::string> states;
        for (const auto& state : controller->layers.at(0).states) {
            states.insert(state.name);
            // Fatal, because the next line reads the clip. Matching names catch a state wired to
            // another state's clip.
            ASSERT_TRUE(state.clip) << state.name << " has no clip";
            EXPECT_EQ(state.clip->name, state.name);
        }
        for (const std::string& name : kind.states) EXPECT_TRUE(states.contains(name)) << name;
        EXPECT_EQ(controller->layers.at(0).defaultState, kind.moving);
        // The blow calls the enemy's attack sound.
        auto* attack = Assets::Load<AnimationClip>(std::string("models/") + kind.name + ".glb#" + (states.contains("HyperAttack_") ? "HyperAttack_" : "Bite"));
        ASSERT_NE(attack, nullptr);
        // Exactly one event, so one pass of the clip asks for the sound once; it also guards the
        // index below.
        ASSERT_EQ(attack->events().size(), 1u);
        EXPECT_EQ(attack->events()[0].functionName, "attackAudio");
    }
}

TEST_F(UndeadModelsTest, TheCrowdWalkerIsTheWalkerWithAnEighthOfItsTriangles) {
    GameObject* walker = Copy("Walker");
    GameObject* crowd = Copy("WalkerCrowd");
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(crowd, nullptr);
    auto triangles = [](GameObject& model) {
        std::size_t count = 0;
        for (SkinnedMeshRenderer* r : model.GetComponentsInChildren<SkinnedMeshRenderer>(true)) count += r->sharedMesh->triangles().size() / 3;
        return count;
    };
    EXPECT_LE(triangles(*crowd), 700u);
    // Counted over whole models: a crowd walker of 700 triangles needs a walker of at least 5600.
    EXPECT_GE(triangles(*walker), 8 * triangles(*crowd));
    auto bones = [](GameObject& model) {
        std::vector<std::string> names;
        for (const auto& bone : model.GetComponentInChildren<SkinnedMeshRenderer>(true)->bones) names.push_back(bone->gameObject().name);
        return names;
    };
    // Names are compared here because two copies have separate bone objects. Reading one renderer
    // is enough, as the first test shows that a model's pieces share their bones.
    EXPECT_EQ(bones(*crowd), bones(*walker));
    std::vector<std::string> walkerClips, crowdClips;
    for (AnimationClip* clip : walker->GetComponent<Animator>()->animationClips()) walkerClips.push_back(clip->name);
    for (AnimationClip* clip : crowd->GetComponent<Animator>()->animationClips()) crowdClips.push_back(clip->name);
    EXPECT_EQ(crowdClips, walkerClips);
    EXPECT_EQ(crowd->GetComponentsInChildren<SkinnedMeshRenderer>(true).size(), kStandingPieces.size());
}

// One walker goes through the whole sequence, so each phase starts from the state the last one
// left and the order matters.
TEST_F(UndeadModelsTest, ActionsReturnToTheLocomotionRunAsksForAndDeathsLieDown) {
    GameObject* walker = Copy("Walker");
    ASSERT_NE(walker, nullptr);
    auto* animator = walker->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    // The default state is read only after a first step has run the animator.
    world.Step(0.02f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("walk_b"));  // the walker's default: it shambles
    const float standing = HeadHeight(*walker);
    EXPECT_GT(standing, 1.4f);
    animator->SetBool("run", true);
    // 20 steps of 0.02 are 0.4 s, the time allowed for the change from walk to run.
    for (int i = 0; i < 20; ++i) world.Step(0.02f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("run_c"));
    animator->Play("_head");
    for (int i = 0; i < 60; ++i) world.Step(0.02f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("run_c")) << "a reaction runs on when it ends";
    // Cleared before the reaction plays, so that its end, within the 1.2 s stepped below, leads to
    // the walk.
    animator->SetBool("run", false);
    animator->Play("getHit");
    for (int i = 0; i < 60; ++i) world.Step(0.02f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("walk_b")) << "or walks on";
    for (const char* death : {"d1", "d2", "d3", "d4"}) {
        SCOPED_TRACE(death);
        animator->Play(death);
        // Three seconds, long enough that a death with a way back to locomotion would have shown
        // it. The next death is played straight from this one, without standing up between.
        for (int i = 0; i < 150; ++i) world.Step(0.02f);
        EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName(death)) << "a death holds";
        EXPECT_LT(HeadHeight(*walker), 0.5f) << "the head lies near the ground";
    }
    // The runner starts running.
    GameObject* runner = Copy("Runner");
    // "run" is never set on this copy, so run_c after a single step can only come from its default
    // state.
    world.Step(0.02f);
    EXPECT_TRUE(runner->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName("run_c"));
}

}  // namespace
