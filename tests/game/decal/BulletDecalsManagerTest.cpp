/*
 * Sends bullet hits on a small built scene through the decal manager and checks the marks, impact
 * effects and sound that result. ShootingRange sets up the managers, the pool and a wall with a
 * surface type, and makes hits by hand without casting a ray. CreateBulletDecal turns such a hit
 * into a mark parented to the wall and an effect taken from the pool, which the tests read back
 * from the wall's children, the manager's lists and the pool dictionary. The limit and spacing
 * tests skip that path and hand bare objects to RegisterDecal. Removed marks are checked only
 * after a world step.
 */
#include <gtest/gtest.h>

#include "audio/AudioTestSupport.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/PrimitiveMeshes.h"
#include "engine/geometry/Terrain.h"
#include "engine/particles/Particles.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/decal/Decal.h"
#include "game/core/managers/AudioManager.h"
#include "game/core/managers/BulletDecalsManager.h"
#include "game/pooling/PoolManager.h"
#include "support/WorldFixture.h"

namespace {

using namespace engine;
using Tarrow::Core::Managers::AudioManager;
using Tarrow::Core::Managers::BulletDecalsManager;
using Tarrow::Core::Surface::SurfaceIdentifier;
using Tarrow::Core::Surface::SurfaceType;

// A concrete wall facing -z at z = 4.9, a surface type with one mark, one impact effect and one sound.
struct ShootingRange {
    // The material, surface type and mesh are passed on with get(), so the shared_ptr members here
    // must keep them alive while the range is in use.
    explicit ShootingRange(World& world) {
        manager = world.CreateGameObject("Managers")->AddComponent<BulletDecalsManager>();
        pools = world.CreateGameObject("Pools")->AddComponent<PoolManager>();
        material = std::make_shared<Material>("Concrete Bullet Hole", "Decal");
        material->SetMainTexture("decals/concrete_mark_1");
        impact = world.CreateGameObject("ConcreteImpact");
        impact->AddComponent<ParticleSystem>()->loop = false;
        // The template is kept inactive so that it does not play itself; the pooled objects are
        // the ones that get activated.
        impact->SetActive(false);
        concrete = std::make_shared<SurfaceType>();
        concrete->m_DecalSize = {1, 1};  // marks of 0.2
        concrete->m_BulletImpactMaterial = {material.get()};
        concrete->m_BulletImpactParticle = {impact};
        cube = std::shared_ptr<Mesh>(CreatePrimitiveMesh(PrimitiveType::Cube));
        wall = world.CreateGameObject("Wall");
        wall->transform().SetPosition({0, 0, 5});
        // A unit cube scaled to 0.2 in depth and centred at z = 5 has its front face at 5 - 0.1 =
        // 4.9, the z used for the hits.
        wall->transform().SetLocalScale({4, 4, 0.2f});
        wall->AddComponent<MeshFilter>()->sharedMesh = cube.get();
        collider = wall->AddComponent<BoxCollider>();
        surface = wall->AddComponent<SurfaceIdentifier>();
        surface->m_SurfaceList = {{concrete.get(), true, false, 1}};
    }
    // The point is taken as given and not checked against the wall, so callers must pass one on
    // the front face. The normal always faces -z; the terrain test overwrites it and the collider.
    RaycastHit Hit(Vector3 point) const {
        RaycastHit hit;
        hit.collider = collider;
        hit.point = point;
        hit.normal = {0, 0, -1};
        return hit;
    }
    // The wall starts without children, so each child found is a mark. Looking the wall up among
    // the world's roots before reading it gives an empty list if it is no longer there.
    std::vector<GameObject*> Marks(World& world) const {
        std::vector<GameObject*> marks;
        for (GameObject* root : world.RootObjects())
            if (root == wall)
                for (Transform* child : wall->transform().children()) marks.push_back(&child->gameObject());
        return marks;
    }

    // The raw pointers here refer to objects owned by the world passed to the constructor, so the
    // range must not be used after that world is gone.
    BulletDecalsManager* manager;
    PoolManager* pools;
    std::shared_ptr<Material> material;
    GameObject* impact;
    std::shared_ptr<SurfaceType> concrete;
    std::shared_ptr<Mesh> cube;
    GameObject* wall;
    Collider* collider;
    SurfaceIdentifier* surface;
};

class BulletDecalsManagerTest : public testing_support::WorldTest {
protected:
    // The world comes from the base fixture and so already exists when this member is built.
    ShootingRange range{world};
    // A bare mark object at a point, as the manager makes one.
    GameObject* MarkAt(Vector3 position) {
        GameObject* mark = Make("BulletMark_Decal");
        mark->transform().SetPosition(position);
        return mark;
    }
};

TEST_F(BulletDecalsManagerTest, AHitLeavesAMarkHuggingTheWallAndAnImpactEffect) {
    EXPECT_EQ(BulletDecalsManager::Instance(), range.manager);
    range.manager->CreateBulletDecal(range.surface, range.Hit({0.5f, 0.25f, 4.9f}));
    std::vector<GameObject*> marks = range.Marks(world);
    ASSERT_EQ(marks.size(), 1u);
    GameObject* mark = marks[0];
    EXPECT_EQ(mark->name, "BulletMark_Decal");
    EXPECT_EQ(mark->transform().position(), Vector3(0.5f, 0.25f, 4.9f));
    EXPECT_EQ(mark->transform().TransformDirection(Vector3::back()), Vector3(0, 0, -1));  // backward onto the normal
    // The wall is scaled by 4 across and 0.2 in depth, yet the mark measures 0.2 in the world on
    // both axes: becoming its child must not stretch it.
    EXPECT_NEAR(mark->transform().lossyScale().x, 0.2f, 1e-5f);
    EXPECT_NEAR(mark->transform().lossyScale().z, 0.2f, 1e-5f);
    auto* renderer = mark->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->sharedMaterial(), range.material.get());
    auto* filter = mark->GetComponent<MeshFilter>();
    ASSERT_TRUE(filter && filter->sharedMesh);
    // The front face only (the mark's box is 0.2 deep, the wall 0.2 thick), lifted by 0.001 + 0.009 of the
    // mark's own units: 0.002 in the world.
    for (const Vector3& v : filter->sharedMesh->vertices) EXPECT_NEAR(mark->transform().TransformPoint(v).z, 4.898f, 1e-5f);
    EXPECT_EQ(range.manager->m_DecalList.size(), 1u);
    EXPECT_FLOAT_EQ(range.manager->m_PushDistances[0], 0.001f);

    // The impact effect came from the simple pool, standing on the normal.
    auto& queue = range.pools->poolDictionary.at(range.impact->GetInstanceID());
    // A single hit fills the pool for this effect to its full size, and the object just used is
    // found at the back of the queue.
    ASSERT_EQ(queue.size(), static_cast<std::size_t>(BulletDecalsManager::k_ImpactPoolSize));
    GameObject* effect = queue.back().sceneObject.get();
    EXPECT_TRUE(effect->activeSelf());
    EXPECT_EQ(effect->transform().position(), Vector3(0.5f, 0.25f, 4.9f));
    EXPECT_EQ(effect->transform().up(), Vector3(0, 0, -1));
    EXPECT_TRUE(effect->GetComponent<ParticleSystem>()->isPlaying());

    // The mark moves with the wall.
    range.wall->transform().SetPosition({0, 2, 5});
    // Raising the wall by 2 takes the mark from y = 0.25 to 2.25, which only works if it is a
    // child of the wall.
    EXPECT_EQ(mark->transform().position(), Vector3(0.5f, 2.25f, 4.9f));
}

TEST_F(BulletDecalsManagerTest, WithoutMarksAllowedTheEffectStillPlays) {
    struct Case {
        const char* what;
        std::function<void(ShootingRange&)> prepare;
    };
    const Case cases[] = {
        {"marks forbidden on the surface", [](ShootingRange& r) { r.surface->m_SurfaceList[0].m_AllowDecals = false; }},
        {"marks switched off", [](ShootingRange& r) { r.manager->m_MaxDecals = 0; }},
        {"no mark material", [](ShootingRange& r) { r.concrete->m_BulletImpactMaterial.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own world and range, so no mark or pooled effect from an earlier case
        // can satisfy or spoil the checks.
        World caseWorld;
        ShootingRange fresh(caseWorld);
        c.prepare(fresh);
        fresh.manager->CreateBulletDecal(fresh.surface, fresh.Hit({0, 0, 4.9f}));
        EXPECT_TRUE(fresh.Marks(caseWorld).empty());
        EXPECT_TRUE(fresh.manager->m_DecalList.empty());
        // The pool is keyed by the template's instance id. This has to be an ASSERT, because at()
        // on the next line throws if the key is absent.
        ASSERT_TRUE(fresh.pools->poolDictionary.contains(fresh.impact->GetInstanceID()));
        EXPECT_TRUE(fresh.pools->poolDictionary.at(fresh.impact->GetInstanceID()).back().sceneObject->activeSelf());
    }
}

TEST_F(BulletDecalsManagerTest, TerrainGetsNoMarksButItsImpacts) {
    auto data = std::make_shared<TerrainData>();
    data->terrainLayers = {{"Grass", "grass_diffuse"}};
    data->SetSize({100, 10, 100});
    GameObject* ground = Make("Ground");
    ground->AddComponent<Terrain>()->terrainData = data.get();
    auto* identifier = ground->AddComponent<SurfaceIdentifier>();
    // The same surface type as on the wall, which does take marks, so it is the Terrain component
    // that makes the difference here.
    identifier->m_SurfaceList = {{range.concrete.get(), true, false, 1}};
    RaycastHit hit = range.Hit({10, 0, 10});
    hit.collider = ground->AddComponent<BoxCollider>();
    hit.normal = {0, 1, 0};
    range.manager->CreateBulletDecal(identifier, hit);
    EXPECT_TRUE(range.manager->m_DecalList.empty());
    EXPECT_EQ(ground->transform().childCount(), 0);
    GameObject* effect = range.pools->poolDictionary.at(range.impact->GetInstanceID()).back().sceneObject.get();
    EXPECT_EQ(effect->transform().position(), Vector3(10, 0, 10));
    // No surface, or a surface without a type: nothing at all.
    range.manager->CreateBulletDecal(nullptr, hit);
    // This changes the shared surface, so it comes after the checks that need its type.
    range.surface->m_SurfaceList[0].m_SurfaceType = nullptr;
    range.manager->CreateBulletDecal(range.surface, range.Hit({0, 0, 4.9f}));
    EXPECT_TRUE(range.manager->m_DecalList.empty());
}

TEST_F(BulletDecalsManagerTest, TheMarkPastTheLimitRemovesTheOldest) {
    BulletDecalsManager& manager = *range.manager;
    // The loop below goes exactly one past this default, so a changed default must stop the test
    // here.
    ASSERT_EQ(manager.m_MaxDecals, 250);
    std::vector<Ref<GameObject>> marks;
    for (int i = 0; i < 251; ++i) {
        // The marks stand one unit apart, far beyond the stacking distance of about 0.35 for this
        // scale. None replaces or lifts another, so only the limit can remove one.
        marks.emplace_back(MarkAt({static_cast<float>(i), 0, 0}));
        EXPECT_FLOAT_EQ(manager.RegisterDecal(marks.back().get(), 0.2f), 0.001f);
    }
    EXPECT_EQ(manager.m_DecalList.size(), 250u);
    EXPECT_EQ(manager.m_PushDistances.size(), 250u);
    // With 251 marks registered, index 0 has been dropped, so the list runs from marks[1] to
    // marks[250].
    EXPECT_EQ(manager.m_DecalList.front().get(), marks[1].get());
    EXPECT_EQ(manager.m_DecalList.back().get(), marks[250].get());
    // The removed object is looked at only after a step; the Ref then reads as false, where a
    // plain pointer would dangle.
    Step();
    EXPECT_FALSE(marks[0]);
    EXPECT_TRUE(marks[1]);
}

TEST_F(BulletDecalsManagerTest, CloseMarksAreReplacedAndOverlappingOnesStack) {
    BulletDecalsManager& manager = *range.manager;
    // firstKept also decides the expected list length: 2 when both marks stay, 1 when the second
    // takes the first one's place.
    struct Case { const char* what; float gap; float secondPush; bool firstKept; };
    // Scale 0.2: reach r = 0.173; replaced within r × 0.166 = 0.029, stacked within 2r = 0.346.
    const Case cases[] = {
        {"the same point", 0.0f, 0.001f, false},
        {"just inside the replacement distance", 0.028f, 0.001f, false},
        {"0.1 apart", 0.1f, 0.002f, true},
        {"just inside twice the reach", 0.34f, 0.002f, true},
        {"apart", 0.36f, 0.001f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts at the origin, so marks left from the case before would count as
        // neighbours and change the push.
        manager.RemoveDecals();
        Ref<GameObject> first = MarkAt({0, 0, 0});
        manager.RegisterDecal(first.get(), 0.2f);
        GameObject* second = MarkAt({c.gap, 0, 0});
        // A stacked mark goes 0.001 above its neighbour's 0.001, giving 0.002. A replaced
        // neighbour no longer lifts anything, so the new mark is back at 0.001.
        EXPECT_FLOAT_EQ(manager.RegisterDecal(second, 0.2f), c.secondPush);
        EXPECT_EQ(manager.m_DecalList.size(), c.firstKept ? 2u : 1u);
        EXPECT_EQ(manager.m_DecalList.back().get(), second);
        Step();
        EXPECT_EQ(static_cast<bool>(first), c.firstKept);
    }
    // A third on top of two stacked ones climbs above both.
    manager.RemoveDecals();
    manager.RegisterDecal(MarkAt({0, 0, 0}), 0.2f);
    manager.RegisterDecal(MarkAt({0.1f, 0, 0}), 0.2f);
    // The third mark is about 0.112 from each of the other two, too far to replace them but near
    // enough to stack. It goes 0.001 above the higher push, 0.002, giving 0.003.
    EXPECT_FLOAT_EQ(manager.RegisterDecal(MarkAt({0.05f, 0.1f, 0}), 0.2f), 0.003f);
}

TEST_F(BulletDecalsManagerTest, MarksGoneWithTheirObjectLeaveTheListAndRemoveDecalsClearsIt) {
    BulletDecalsManager& manager = *range.manager;
    GameObject* gone = MarkAt({0, 0, 0});
    manager.RegisterDecal(gone, 0.2f);
    Ref<GameObject> kept = MarkAt({5, 0, 0});
    manager.RegisterDecal(kept.get(), 0.2f);
    // Destroyed without telling the manager, so its list still has an entry for an object that no
    // longer exists.
    Object::DestroyImmediate(gone);
    // Dropped at the next registration, and no longer lifting its neighbours.
    EXPECT_FLOAT_EQ(manager.RegisterDecal(MarkAt({0.1f, 0, 0}), 0.2f), 0.001f);
    // The kept mark at x = 5 and the new one; the dead entry is no longer counted.
    EXPECT_EQ(manager.m_DecalList.size(), 2u);
    manager.RemoveDecals();
    EXPECT_TRUE(manager.m_DecalList.empty());
    EXPECT_TRUE(manager.m_PushDistances.empty());
    Step();
    EXPECT_FALSE(kept);
}

class BulletImpactSoundTest : public audiotest::LoopbackFixture {};

TEST_F(BulletImpactSoundTest, TheImpactSoundPlaysAtTheHit) {
    if (IsSkipped()) return;
    World world;
    ShootingRange range(world);
    // Nothing hands this object to the decal manager, so it has to exist in the world before the
    // hit.
    auto audio = world.CreateGameObject("AudioManager")->AddComponent<AudioManager>();
    auto clip = audiotest::ToneClip("concrete_impact", 0.3f);
    range.concrete->m_BulletImpactSound = {clip.get()};
    range.concrete->m_BulletImpactVolume = 0.4f;
    range.manager->CreateBulletDecal(range.surface, range.Hit({1, 1, 4.9f}));
    // Stops the test if no source was made, since the next line takes the first one.
    ASSERT_EQ(audio->m_InstancedSources.size(), 1u);
    AudioSource& source = *audio->m_InstancedSources[0];
    EXPECT_EQ(source.clip.get(), clip.get());
    EXPECT_EQ(source.transform().position(), Vector3(1, 1, 4.9f));
    EXPECT_FLOAT_EQ(source.minDistance, 1);
    EXPECT_FLOAT_EQ(source.maxDistance, 25);
    // A spatial blend of 1 makes the sound fully positional, so the source's place and its
    // distances of 1 and 25 decide how it is heard.
    EXPECT_FLOAT_EQ(source.spatialBlend, 1);
    EXPECT_TRUE(source.isPlaying());
}

}  // namespace
