// The whole way from a ray to a sound: a floor of two materials, struck by a ray, names its surface, whose
// footstep clip plays on the player's feet emitter.
#include <gtest/gtest.h>

#include "audio/AudioTestSupport.h"
#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "engine/data/Data.h"
#include "engine/physics/Physics.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/geometry/PrimitiveMeshes.h"
#include "game/core/managers/AudioManager.h"
#include "game/core/surface/ColliderExtension.h"
#include "game/core/surface/SurfaceIdentifier.h"

namespace {

using namespace engine;
using namespace Tarrow::Core::Surface;
using Tarrow::Core::Managers::AudioCategory;
using Tarrow::Core::Managers::AudioManager;

// The base fixture supplies the loopback device, whose captured output lets the test measure sound
// instead of only asking for a playing state.
class FootstepBySurfaceTest : public audiotest::LoopbackFixture {};

TEST_F(FootstepBySurfaceTest, EachHalfOfTheFloorSoundsLikeItsMaterial) {
    World world;
    auto* manager = world.CreateGameObject("AudioManager")->AddComponent<AudioManager>();
    auto* concrete = Assets::Load<SurfaceType>("data/surfaces/concrete");
    auto* metal = Assets::Load<SurfaceType>("data/surfaces/metal");
    // Both surfaces must load, since the expected results below are compared with these pointers.
    ASSERT_TRUE(concrete && metal);

    // The built-in plane, its left half (x < 0) in submesh 0 and its right half in submesh 1.
    std::shared_ptr<Mesh> mesh = CreatePrimitiveMesh(PrimitiveType::Plane);
    std::vector<int> left, right;
    const auto& all = mesh->triangles();
    // Takes three indices at a time, one triangle per round; the bound leaves out an incomplete
    // group at the end.
    for (std::size_t t = 0; t + 2 < all.size(); t += 3) {
        // The sum of the three x values has the same sign as the triangle's centre, so no division
        // is needed: corners at -1, 0 and 0 give -1, which is left.
        float x = mesh->vertices[all[t]].x + mesh->vertices[all[t + 1]].x + mesh->vertices[all[t + 2]].x;
        (x < 0 ? left : right).insert((x < 0 ? left : right).end(), {all[t], all[t + 1], all[t + 2]});
    }
    // Both lists are complete before the mesh changes, because the loop reads the triangles
    // through a reference into it.
    mesh->SetSubMeshCount(2);
    mesh->SetTriangles(left, 0);
    mesh->SetTriangles(right, 1);
    Material stone("Stone"), steel("Steel");
    GameObject* floor = world.CreateGameObject("Floor");
    floor->AddComponent<MeshFilter>()->sharedMesh = mesh.get();
    // Material order follows submesh order: stone for the left half, steel for the right.
    floor->AddComponent<MeshRenderer>()->sharedMaterials = {&stone, &steel};
    // The collider shares the rendered mesh, so the triangle index of a hit can be traced to a
    // submesh and its material.
    floor->AddComponent<MeshCollider>()->sharedMesh = mesh.get();
    auto* identifier = floor->AddComponent<SurfaceIdentifier>();
    // Fills the surface list from the floor's materials, which gives the two slots assigned below,
    // in the same order.
    identifier->Reset();
    ASSERT_EQ(identifier->SurfacesCount(), 2);
    identifier->m_SurfaceList[0].m_SurfaceType = concrete;
    identifier->m_SurfaceList[1].m_SurfaceType = metal;

    GameObject* player = world.CreateGameObject("Player");
    auto* feet = manager->RegisterSource("[AudioEmitter] CharacterFeet", &player->transform(), AudioCategory::SFx, 1, 3, 0.3f);
    // One frame lets the new components get going before the first ray is cast.
    world.Step(0.02f);

    // One point well inside each half, away from the seam at x = 0. The ray starts 1 above the
    // floor and may travel 5, so it reaches it.
    for (auto [x, expected] : {std::pair{-2.5f, concrete}, std::pair{2.5f, metal}}) {
        SCOPED_TRACE(x);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({x, 1, 0.5f}, Vector3::down(), hit, 5.0f));
        // The surface look-up needs a real triangle, and a negative index would name none.
        ASSERT_GE(hit.triangleIndex, 0);
        SurfaceIdentifier* surface = ColliderExtension::GetSurface(hit.collider.get());
        ASSERT_EQ(surface, identifier);
        SurfaceType* type = surface->GetSurfaceType(hit.point, hit.triangleIndex);
        ASSERT_EQ(type, expected);
        AudioClip* step = type->GetRandomWalkingFootsteps();
        ASSERT_TRUE(step);
        // Throws away what was recorded so far, so the first material's step cannot pass for the
        // second one's.
        device->TakeCapture();
        manager->ForcePlay("[AudioEmitter] CharacterFeet", step, 1.0f);
        // Five frames of 0.02 s give the clip 0.1 s to be heard.
        for (int i = 0; i < 5; ++i) world.Step(0.02f);
        EXPECT_TRUE(feet->IsPlaying());
        EXPECT_GT(audiotest::Rms(device->TakeCapture()), 0.005f);  // the generated step is heard
    }
}

}  // namespace
