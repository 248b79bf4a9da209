// The generated gear and props carry the objects and states the game finds in them by name, and their clips do
// what the names say; the templates built on them load, and their pieces, gore and spray move as they should.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/anim/Anim.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/data/Data.h"
#include "engine/particles/Particles.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "physics/PhysicsFixture.h"

namespace {

using namespace engine;

// Checks the generated props at two levels: first the names of their objects and states, then how
// they move once the world steps. Tests load a model or template through Copy, look up parts by
// path, and compare positions before and after playing a state or letting physics run. All copies
// live in the fixture's one world, so stepping it for one moves the others on as well.
class PropModelsTest : public physics_test::PhysicsTest {
protected:
    // The gore splats: sound plays on the loopback device, never a machine's sound card.
    void SetUp() override { AudioDevice::Open(AudioOutput::Loopback); }
    // A failed load is recorded here and returned as null; callers assert on the result to stop
    // before using it.
    GameObject* Copy(const std::string& path) {
        GameObject* stored = Assets::LoadTemplate(path);
        EXPECT_NE(stored, nullptr) << path;
        return stored ? Object::Instantiate(*stored) : nullptr;
    }
    static Transform* At(GameObject& copy, const std::string& path) {
        Transform* found = copy.transform().Find(path);
        EXPECT_NE(found, nullptr) << path;
        return found;
    }
    // Reads the controller asset itself, first layer only, without needing an instance. A
    // controller that fails to load gives an empty set, which then fails against the expected
    // names.
    static std::set<std::string> States(const std::string& controller) {
        std::set<std::string> names;
        if (auto* c = Assets::Load<AnimatorController>(controller))
            for (const auto& state : c->layers.at(0).states) names.insert(state.name);
        return names;
    }
    void Play(GameObject& copy, const char* state, float seconds) {
        copy.GetComponent<Animator>()->Play(state);
        for (float t = 0; t < seconds; t += 0.02f) world.Step(0.02f);
    }
};

TEST_F(PropModelsTest, EveryModelHasTheObjectsAndStatesTheGameLooksUp) {
    struct Case {
        const char* model;
        std::vector<std::string> objects;  // paths below the copy
        std::set<std::string> states;      // of its controller; empty: it has none
    };
    // Objects are a minimum, so a model may hold more than those listed, and numbered pieces are
    // only sampled. States must match exactly: one more or one fewer fails.
    const std::vector<Case> cases = {
        {"EnemyRifle", {"EnemyRifle/ak", "EnemyRifle/ak/Muzzle", "EnemyRifle/ak/Body/Magazine"}, {}},
        {"EnemyProjectile", {"EnemyProjectile/Glob"}, {}},
        {"Turret", {"Turret/Base", "Turret/Base/Head", "Turret/Base/Head/Gun", "Turret/Base/Head/Gun/Barrel.L/Muzzle.L",
                    "Turret/Base/Head/Gun/Barrel.R/Muzzle.R", "Turret/Base/Head/Gun/LaserPoint"},
         {"Idle", "Fire", "Reload"}},
        {"TrainingDummy", {"TrainingDummy/Post", "TrainingDummy/Body/Torso", "TrainingDummy/Body/Head", "TrainingDummy/Body/Arm.L",
                           "TrainingDummy/Body/Arm.R"},
         {"Idle", "HitA", "HitB", "HitC"}},
        {"FallingTarget", {"FallingTarget/Base/Hinge/Plate"}, {"Idle", "Fall", "Rise"}},
        {"StaticTarget", {"StaticTarget/Stand", "StaticTarget/Board"}, {}},
        {"ExplosiveBarrel", {"ExplosiveBarrel/Drum"}, {}},
        {"Barrel", {"Barrel/Staves"}, {}},
        {"BarrelBroken", {"BarrelBroken/Stave1", "BarrelBroken/Stave6", "BarrelBroken/Lid"}, {}},
        {"Crate", {"Crate/Planks"}, {}},
        {"CrateBroken", {"CrateBroken/Front", "CrateBroken/LidA", "CrateBroken/LidB", "CrateBroken/Floor", "CrateBroken/Post4"}, {}},
        {"Fence", {"Fence/Boards"}, {}},
        {"FenceBroken", {"FenceBroken/PostLeft", "FenceBroken/RailHigh", "FenceBroken/Picket8"}, {}},
        {"SmallHouse", {"SmallHouse/Walls", "SmallHouse/DoorHinge/Door", "SmallHouse/Board3", "SmallHouse/Tunnel/TunnelBeam2",
                        "SmallHouse/Tunnel/TunnelCamera"},
         {"Idle", "doorExp", "woodExp", "tunnelCam"}},
        {"GoreChunks", {"GoreChunks/Chunk1", "GoreChunks/Chunk8"}, {"Burst"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        GameObject* copy = Copy(std::string("models/") + c.model + ".glb");
        ASSERT_NE(copy, nullptr);
        // The result is dropped on purpose: At records each missing path without stopping, so one
        // run reports them all.
        for (const std::string& path : c.objects) At(*copy, path);
        EXPECT_FALSE(copy->GetComponentsInChildren<Renderer>(true).empty());
        auto* animator = copy->GetComponent<Animator>();
        if (c.states.empty()) {
            EXPECT_TRUE(!animator || !animator->runtimeAnimatorController) << "a still model has no controller";
        } else {
            ASSERT_NE(animator, nullptr);
            ASSERT_TRUE(animator->runtimeAnimatorController);
            // The model's name doubles as the controller's file name, so Turret is checked against
            // controllers/Turret.json.
            EXPECT_EQ(States(std::string("controllers/") + c.model + ".json"), c.states);
        }
    }
}

TEST_F(PropModelsTest, TheAimedObjectsLookAlongTheirBarrels) {
    // Turning `ak` (or the turret's gun) to look at the player points the barrel at him: the muzzle lies ahead
    // along its forward axis, and the laser leaves the gun looking the same way.
    GameObject* rifle = Copy("models/EnemyRifle.glb");
    ASSERT_NE(rifle, nullptr);
    Transform* ak = At(*rifle, "EnemyRifle/ak");
    // Measured in the frame of `ak`, so the rifle's place and rotation in the world do not matter:
    // z is the distance ahead, x the offset to the side.
    const Vector3 muzzle = ak->InverseTransformPoint(At(*rifle, "EnemyRifle/ak/Muzzle")->position());
    EXPECT_GT(muzzle.z, 0.5f);
    // At half a unit ahead, 0.01 to the side is an error of about one degree.
    EXPECT_LT(std::fabs(muzzle.x), 0.01f);
    GameObject* turret = Copy("models/Turret.glb");
    ASSERT_NE(turret, nullptr);
    Transform* gun = At(*turret, "Turret/Base/Head/Gun");
    // Only the distance ahead is checked here, since the two barrels sit to the left and right of
    // the gun's axis.
    for (const char* path : {"Turret/Base/Head/Gun/Barrel.L/Muzzle.L", "Turret/Base/Head/Gun/Barrel.R/Muzzle.R"})
        EXPECT_GT(gun->InverseTransformPoint(At(*turret, path)->position()).z, 0.6f) << path;
    // Both vectors have unit length, so the dot product is the cosine of the angle between them;
    // 0.999 allows about 2.5 degrees.
    EXPECT_GT(Vector3::Dot(At(*turret, "Turret/Base/Head/Gun/LaserPoint")->forward(), gun->forward()), 0.999f);
}

TEST_F(PropModelsTest, ClipsDoWhatTheirNamesSay) {
    GameObject* target = Copy("models/FallingTarget.glb");
    ASSERT_NE(target, nullptr);
    Transform* plate = At(*target, "FallingTarget/Base/Hinge/Plate");
    world.Step(0.02f);
    // The point lies 0.9 up the plate's own axis, so it swings with the hinge: upright it adds its
    // full 0.9 to the plate's height, lying flat almost nothing.
    EXPECT_GT(plate->TransformPoint({0, 0.9f, 0}).y, 0.9f) << "standing";
    Play(*target, "Fall", 1.0f);
    EXPECT_LT(plate->TransformPoint({0, 0.9f, 0}).y, 0.2f) << "knocked flat, and it stays down";
    Play(*target, "Rise", 1.2f);
    EXPECT_GT(plate->TransformPoint({0, 0.9f, 0}).y, 0.9f) << "up again";

    GameObject* house = Copy("models/SmallHouse.glb");
    ASSERT_NE(house, nullptr);
    Transform* door = At(*house, "SmallHouse/DoorHinge/Door");
    // Taken before the clip plays, because the door's travel is measured against it. The front of
    // the house faces negative z.
    const Vector3 shut = door->position();
    Play(*house, "doorExp", 1.6f);
    EXPECT_LT(door->position().z, shut.z - 2.0f) << "blown out in front of the house";
    EXPECT_LT(door->position().y, 0.3f) << "and lying on the ground";

    GameObject* gore = Copy("models/GoreChunks.glb");
    ASSERT_NE(gore, nullptr);
    Transform* chunk = At(*gore, "GoreChunks/Chunk3");
    world.Step(0.02f);
    // Nothing calls Play here: the burst has to start by itself. With the step above this makes 21
    // steps, 0.42 seconds; the 40 steps further down bring it to 1.22, when the chunks must have
    // shrunk away.
    for (int i = 0; i < 20; ++i) world.Step(0.02f);
    EXPECT_GT(chunk->localPosition().magnitude(), 0.5f) << "flying out";
    for (int i = 0; i < 40; ++i) world.Step(0.02f);
    EXPECT_LT(chunk->localScale().x, 0.01f) << "gone before it could land anywhere wrong";
    // Reused by the pool (deactivated and activated again), it bursts again from the start.
    gore->SetActive(false);
    gore->SetActive(true);
    world.Step(0.02f);
    // A clip that went on from where it stopped would still show a chunk of almost no size, so a
    // small offset together with full scale proves the restart.
    EXPECT_LT(chunk->localPosition().magnitude(), 0.2f);
    EXPECT_NEAR(chunk->localScale().x, 1.0f, 1e-3f);
}

TEST_F(PropModelsTest, BrokenPiecesFallApartAndGoreSprays) {
    // The box is 1 high and centred at -0.5, which puts its top at y = 0, the level the heights
    // below are judged by.
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    for (const char* path : {"templates/props/BarrelBroken.json", "templates/props/CrateBroken.json", "templates/props/FenceBroken.json"}) {
        SCOPED_TRACE(path);
        GameObject* broken = Copy(path);
        ASSERT_NE(broken, nullptr);
        // Moved before the starting positions are recorded, so the lift itself does not count as
        // movement.
        broken->transform().SetPosition({0, 0.3f, 0});
        std::vector<Rigidbody*> pieces = broken->GetComponentsInChildren<Rigidbody>();
        ASSERT_GE(pieces.size(), 7u);
        std::vector<Vector3> before;
        for (Rigidbody* piece : pieces) before.push_back(piece->transform().position());
        for (int i = 0; i < 120; ++i) world.Step(0.02f);
        int moved = 0;
        // Each comparison adds 0 or 1 to the count. Both lists share one index, so the pieces must
        // keep their order.
        for (std::size_t i = 0; i < pieces.size(); ++i) moved += (pieces[i]->transform().position() - before[i]).magnitude() > 0.05f;
        // The division rounds down: of 7 pieces, more than 3 must have moved, so at least 4.
        EXPECT_GT(moved, static_cast<int>(pieces.size()) / 2) << "the pieces come apart";
        for (Rigidbody* piece : pieces) EXPECT_GT(piece->transform().position().y, -0.2f) << "on the floor, not through it";
        // Destroyed at once, since the next template is placed on the same spot and would collide
        // with the leftover pieces.
        Object::DestroyImmediate(broken);
    }
    GameObject* gore = Copy("templates/gore/GoreChunks.json");
    ASSERT_NE(gore, nullptr);
    auto* spray = gore->GetComponentInChildren<ParticleSystem>();
    ASSERT_NE(spray, nullptr);
    // A single step must already release more than five particles, so the spray has to begin with
    // the burst and without a call to start it.
    world.Step(0.05f);
    EXPECT_GT(spray->particleCount(), 5);
    GameObject* glob = Copy("templates/enemies/EnemyProjectile.json");
    ASSERT_NE(glob, nullptr);
    // Both components are looked up on the root of the copy, not among its children.
    EXPECT_NE(glob->GetComponent<Rigidbody>(), nullptr);
    EXPECT_NE(glob->GetComponent<SphereCollider>(), nullptr);
}

}  // namespace
