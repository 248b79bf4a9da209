// The generated body of the player, whose legs he sees looking down: one skin under closed pieces (body and two
// legs) on the humanoid skeleton's bones, standing on the ground; its controller takes each locomotion state from
// the legs animator's five values and returns from jumps, landings, slides and vaults; and its walk and run
// step forward with each foot in turn, toes ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

// Each test gets its own copy of the player body, instantiated from the loaded template and
// stepped once before the test starts. The tests of motion steer that copy only through its
// Animator: they set its float values or name a state, step the world in small fixed amounts, and
// read back the playing state or the bones' positions. The animator keeps its values and state
// between the cases of one test, so each case starts where the last one ended.
class PlayerBodyModelTest : public AssetStoreTest {
protected:
    GameObject* body = nullptr;
    Animator* animator = nullptr;

    void SetUp() override {
        DataErrors errors;
        GameObject* model = store.LoadTemplate("models/PlayerBody.glb", errors);
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests use
        // body and animator without checking them for null.
        ASSERT_NE(model, nullptr) << Joined(errors);
        body = Object::Instantiate(*model);
        animator = body->GetComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        world.Step(0.02f);
    }
    // The path starts below the hips. A missing bone records a failure and yields the body's root
    // transform, so the caller still holds a valid reference and the test runs on to its other
    // checks.
    Transform& Bone(const std::string& path) {
        Transform* bone = body->transform().Find("PlayerBody/Armature/Hips/" + path);
        EXPECT_NE(bone, nullptr) << path;
        return bone ? *bone : body->transform();
    }
    void Seconds(float seconds) {
        // The time is a sum of float steps, so rounding can add one step: half a second is about
        // 25. Expectations should leave room for that.
        for (float t = 0; t < seconds; t += 0.02f) world.Step(0.02f);
    }
    std::string Playing() {
        // Only the names listed here are recognised, on layer 0; in any other state the result is
        // "?", so a state added to the controller must be added here too.
        for (const char* state : {"Idle", "Walk", "WalkBack", "Run", "StrafeLeft", "StrafeRight", "TurnLeft", "TurnRight",
                                  "CrouchIdle", "CrouchWalk", "Jumping", "Flying", "Landing", "Sliding", "Vaulting"})
            if (animator->GetCurrentAnimatorStateInfo(0).IsName(state)) return state;
        return "?";
    }
};

TEST_F(PlayerBodyModelTest, IsOneSkinOfClosedPiecesFromTheFeetToTheBelly) {
    std::vector<SkinnedMeshRenderer*> renderers = body->GetComponentsInChildren<SkinnedMeshRenderer>(true);
    std::vector<std::string> names;
    for (SkinnedMeshRenderer* r : renderers) names.push_back(r->gameObject().name);
    // The whole list is compared in order, so an extra, missing or reordered piece fails.
    EXPECT_EQ(names, (std::vector<std::string>{"BodyMesh", "LegMesh.L", "LegMesh.R"}));
    // The starting values lie outside the expected range, so the first mesh replaces them. Heights
    // come from the shared meshes' own bounds, not from the animated pose.
    float top = 0, bottom = 1e9f;
    for (SkinnedMeshRenderer* renderer : renderers) {
        SCOPED_TRACE(renderer->gameObject().name);
        ASSERT_EQ(renderer->bones.size(), renderers.front()->bones.size());
        const Mesh& mesh = *renderer->sharedMesh;
        ASSERT_EQ(mesh.boneWeights.size(), mesh.vertices.size());
        // A skinned vertex is the weighted mean of its bones' results; weights that did not add up
        // to one would pull it out of place.
        for (const BoneWeight& w : mesh.boneWeights) EXPECT_NEAR(w.weight[0] + w.weight[1] + w.weight[2] + w.weight[3], 1.0f, 1e-4f);
        EXPECT_EQ(modelgen::OpenEdges(SurfaceOf(mesh), 1e-5f), 0u);
        EXPECT_EQ(mesh.colors.size(), mesh.vertices.size());
        ASSERT_EQ(renderer->sharedMaterials.size(), 1u);
        EXPECT_EQ(renderer->sharedMaterials[0]->shader, "Standard");
        top = std::max(top, mesh.bounds().max().y);
        bottom = std::min(bottom, mesh.bounds().min().y);
    }
    EXPECT_NEAR(bottom, 0.0f, 0.02f) << "stands on the ground";
    EXPECT_GT(top, 1.15f) << "up to the belly";
    EXPECT_LT(top, 1.4f) << "and no higher: the chest would be in the player's eyes";
}

TEST_F(PlayerBodyModelTest, TheLocomotionFollowsTheLegsAnimatorsValues) {
    struct Case {
        const char* name;
        float turn, running, crouch, horizontal, vertical;
        const char* state;
    };
    // The rows run in order on one animator, so each also tests the change from the state before
    // it. The 0.7/0.7 row settles that forward wins over sideways, and crouching has one walk for
    // all directions.
    const std::vector<Case> cases = {
        {"standing still", 0, 0, 0, 0, 0, "Idle"},
        {"walking forward", 0, 0, 0, 0, 1, "Walk"},
        {"walking forward and to the side", 0, 0, 0, 0.7f, 0.7f, "Walk"},
        {"walking back", 0, 0, 0, 0, -1, "WalkBack"},
        {"stepping right", 0, 0, 0, 1, 0, "StrafeRight"},
        {"stepping left", 0, 0, 0, -1, 0, "StrafeLeft"},
        {"running", 0, 1, 0, 0, 1, "Run"},
        {"crouched still", 0, 0, 1, 0, 0, "CrouchIdle"},
        {"crouched walking", 0, 0, 1, 0, 1, "CrouchWalk"},
        {"crouched stepping aside", 0, 0, 1, -1, 0, "CrouchWalk"},
        {"turning right on the spot", 1, 0, 0, 0, 0, "TurnRight"},
        {"turning left on the spot", -1, 0, 0, 0, 0, "TurnLeft"},
        {"standing still again", 0, 0, 0, 0, 0, "Idle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All five values are set for every row, so none lingers from the row before.
        animator->SetFloat("Turn", c.turn);
        animator->SetFloat("Running", c.running);
        animator->SetFloat("Crouch", c.crouch);
        animator->SetFloat("Horizontal", c.horizontal);
        animator->SetFloat("Vertical", c.vertical);
        Seconds(0.5f);
        EXPECT_EQ(Playing(), c.state);
    }
    // The events' states end where the legs go on from.
    for (const auto& [state, after] : std::vector<std::pair<const char*, const char*>>{
             {"Jumping", "Flying"}, {"Landing", "Idle"}, {"Sliding", "Idle"}, {"Vaulting", "Idle"}}) {
        SCOPED_TRACE(state);
        animator->CrossFadeInFixedTime(state, 0.1f);
        // The five values are still zero from the last row, which is why the states that end on
        // the ground settle in Idle. Two seconds must cover the fade, the clip and the way out.
        Seconds(2.0f);
        EXPECT_EQ(Playing(), after);
    }
    animator->CrossFadeInFixedTime("Flying", 0.1f);
    Seconds(3.0f);
    EXPECT_EQ(Playing(), "Flying") << "a fall lasts until the landing";
}

TEST_F(PlayerBodyModelTest, WalkingAndRunningStepEachFootForwardInTurnWithItsToesAhead) {
    struct Gait {
        const char* state;
        float running, crouch;
    };
    for (const Gait& gait : {Gait{"Walk", 0, 0}, Gait{"Run", 1, 0}, Gait{"CrouchWalk", 0, 1}}) {
        SCOPED_TRACE(gait.state);
        // As the legs animator has them moving forward, so that the controller stays in the gait.
        animator->SetFloat("Vertical", 1);
        animator->SetFloat("Running", gait.running);
        animator->SetFloat("Crouch", gait.crouch);
        // The values are set before the state is played, so the controller already agrees with the
        // gait when the world next steps.
        animator->Play(gait.state);
        float leftAhead = 0, rightAhead = 0, lowest = 1;
        for (int i = 0; i < 60; ++i) {
            world.Step(0.01f);
            for (const char* side : {".L", ".R"}) {
                Transform& foot = Bone(std::string("Thigh") + side + "/Shin" + side + "/Foot" + side);
                // The point lies 0.15 along the foot's own forward axis. On an unscaled foot the
                // 0.05 limit lets it pitch up to about 70 degrees, as 0.05 / 0.15 is the cosine of
                // that angle.
                const Vector3 toes = foot.TransformPoint({0, 0, 0.15f});
                EXPECT_GT(toes.z - foot.position().z, 0.05f) << side << " toes ahead of the ankle";
                lowest = std::min(lowest, foot.position().y);
            }
            // The difference cancels any movement the feet share. With the left foot at 0.3 and
            // the right at -0.1 it is 0.4, which raises leftAhead and leaves rightAhead alone; a
            // foot that never leads keeps its zero and fails below.
            const float stride = Bone("Thigh.L/Shin.L/Foot.L").position().z - Bone("Thigh.R/Shin.R/Foot.R").position().z;
            leftAhead = std::max(leftAhead, stride);
            rightAhead = std::max(rightAhead, -stride);
        }
        EXPECT_GT(leftAhead, 0.2f) << "the left foot steps out ahead";
        EXPECT_GT(rightAhead, 0.2f) << "and then the right";
        EXPECT_LT(lowest, 0.15f) << "the feet come down to the ground";
        EXPECT_EQ(Playing(), gait.state);
    }
}

}  // namespace
