/*
 * Checks how a hit is turned into a surface entry: on a mesh the struck triangle's submesh gives
 * the index into the identifier's list, on a terrain the heaviest alphamap layer under the point
 * does. Two fixtures build one object with a SurfaceIdentifier in a world of their own. The tests
 * then change the list, the mesh or the components and ask again, so an answer kept too long would
 * show. The last test covers the way from a collider to its identifier, where the first answer is
 * stored per world and deliberately outlives later changes.
 */
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/core/surface/ColliderExtension.h"
#include "game/core/surface/SurfaceIdentifier.h"
#include "game/core/surface/SurfaceUtility.h"

namespace {

using namespace engine;
using namespace Tarrow::Core::Surface;

// Four triangles over six vertices: triangles 0-1 in submesh 0, 2-3 in submesh 1.
std::shared_ptr<Mesh> TwoSubmeshMesh() {
    auto mesh = std::make_shared<Mesh>("Two materials");
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}};
    mesh->SetSubMeshCount(2);
    // Triangle numbers run on across submeshes: these six indices are triangles 0 and 1, so the
    // first three indices of submesh 1 are triangle 2. The four index triples all differ, so a
    // search by indices finds one match until a test makes a copy.
    mesh->SetTriangles({0, 2, 1, 1, 2, 3}, 0);
    mesh->SetTriangles({1, 3, 4, 4, 3, 5}, 1);
    return mesh;
}

class SurfaceIdentifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        concrete = std::make_shared<SurfaceType>();
        metal = std::make_shared<SurfaceType>();
        mesh = TwoSubmeshMesh();
        object = world.CreateGameObject("Wall");
        object->AddComponent<MeshFilter>()->sharedMesh = mesh.get();
        identifier = object->AddComponent<SurfaceIdentifier>();
        // One entry per submesh, in submesh order. The two differ in every field, so picking the
        // wrong one shows in whichever getter is asked.
        identifier->m_SurfaceList = {{concrete.get(), true, false, 1.0f}, {metal.get(), false, true, 3.0f}};
    }
    World world;
    std::shared_ptr<SurfaceType> concrete, metal;
    std::shared_ptr<Mesh> mesh;
    GameObject* object = nullptr;
    SurfaceIdentifier* identifier = nullptr;
};

TEST_F(SurfaceIdentifierTest, TheStruckTrianglesSubmeshPicksTheEntry) {
    struct Case { int triangle; SurfaceType* type; bool decals, penetrate; float density; };
    const Case cases[] = {
        {-1, concrete.get(), true, false, 1.0f},  // a hit without a triangle: entry 0
        {0, concrete.get(), true, false, 1.0f},
        {1, concrete.get(), true, false, 1.0f},
        {2, metal.get(), false, true, 3.0f},
        {3, metal.get(), false, true, 3.0f},
    };
    // Triangle 2, for example, lies in submesh 1, so the material index is 1 and list entry 1
    // answers: metal, no decals, penetrable, density 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.triangle);
        EXPECT_EQ(SurfaceUtility::GetMaterialIndex(c.triangle, *object), c.type == metal.get() ? 1 : 0);
        // The point is left at its default because on a mesh the triangle alone decides.
        EXPECT_EQ(identifier->GetSurfaceType({}, c.triangle), c.type);
        EXPECT_EQ(identifier->AllowDecals(c.triangle), c.decals);
        EXPECT_EQ(identifier->CanPenetrate(c.triangle), c.penetrate);
        EXPECT_FLOAT_EQ(identifier->Density(c.triangle), c.density);
    }
}

TEST_F(SurfaceIdentifierTest, MaterialIndexFallsBackToZero) {
    LogCapture log;
    // The mesh has triangles 0 to 3, so 4 is the first number past its end.
    EXPECT_EQ(SurfaceUtility::GetMaterialIndex(4, *object), 0);  // past the mesh: 0, and said so
    EXPECT_EQ(SurfaceUtility::GetMaterialIndex(-7, *object), 0);
    EXPECT_EQ(log.Count("SurfaceUtility: triangle 4 is not in mesh 'Two materials' (4 triangles)", LogLevel::Warning), 1);
    // Triangle 2 gives 1 while the mesh is readable, so a 0 here can come only from the fallback.
    mesh->isReadable = false;
    EXPECT_EQ(SurfaceUtility::GetMaterialIndex(2, *object), 0);
    mesh->isReadable = true;
    GameObject* bare = world.CreateGameObject("Bare");
    EXPECT_EQ(SurfaceUtility::GetMaterialIndex(2, *bare), 0);
    EXPECT_EQ(SurfaceUtility::GetSharedMesh(*bare), nullptr);
}

TEST_F(SurfaceIdentifierTest, SkinnedMeshesAndChangedMeshesAnswerToo) {
    GameObject* body = world.CreateGameObject("Body");
    // There is no MeshFilter on this object, so the mesh can be found only through the skinned
    // renderer.
    body->AddComponent<SkinnedMeshRenderer>()->sharedMesh = mesh.get();
    EXPECT_EQ(SurfaceUtility::GetSharedMesh(*body), mesh.get());
    EXPECT_EQ(SurfaceUtility::GetMaterialIndex(3, *body), 1);
    // A changed mesh is seen at the next lookup. Triangle 2 becomes a copy of one in submesh 0, and the
    // first submesh holding the same three indices wins.
    EXPECT_EQ(SurfaceUtility::GetMaterialIndex(2, *body), 1);
    // Submesh 1 now holds (0, 2, 1) and (4, 3, 5). Triangle 2 matches triangle 0 and answers 0,
    // while triangle 3 is still found only in submesh 1. The lookups above ran first, so an index
    // remembered from them would fail here.
    mesh->SetTriangles({0, 2, 1, 4, 3, 5}, 1);
    EXPECT_EQ(SurfaceUtility::GetMaterialIndex(2, *body), 0);
    EXPECT_EQ(SurfaceUtility::GetMaterialIndex(3, *body), 1);
}

TEST_F(SurfaceIdentifierTest, AListShorterThanTheMaterialsKnowsNothingPastItsEnd) {
    // Only entry 0 is left, while triangle 2 still leads to material 1. The getters must then fall
    // back to no type, no decals, no penetration and density 1.
    identifier->m_SurfaceList.resize(1);
    LogCapture log;
    EXPECT_EQ(identifier->GetSurfaceType({}, 2), nullptr);
    EXPECT_FALSE(identifier->AllowDecals(2));
    EXPECT_FALSE(identifier->CanPenetrate(2));
    EXPECT_FLOAT_EQ(identifier->Density(2), 1.0f);
    // Four questions above missed the same entry, yet the warning is counted once.
    EXPECT_EQ(log.Count("SurfaceIdentifier on 'Wall': material 1 has no surface entry (the list holds 1).", LogLevel::Warning), 1);
    identifier->m_SurfaceList.clear();
    EXPECT_EQ(identifier->GetSurfaceType({}, 0), nullptr);
    EXPECT_FALSE(identifier->AllowDecals(0));
    EXPECT_FLOAT_EQ(identifier->Density(0), 1.0f);
}

TEST_F(SurfaceIdentifierTest, SurfaceListFollowsTheRendererOrTerrain) {
    // SetUp stored two entries, so a size of 1 shows that this list is built from what the object
    // carries and is not m_SurfaceList itself.
    EXPECT_EQ(identifier->GetSurfaceList().size(), 1u);  // no renderer: one slot
    EXPECT_EQ(identifier->Materials(), nullptr);
    auto* renderer = object->AddComponent<MeshRenderer>();
    EXPECT_EQ(identifier->GetSurfaceList().size(), 1u);  // a renderer without materials: still one
    Material a("a"), b("b"), c("c");
    renderer->sharedMaterials = {&a, &b, &c};
    // Reset replaces the two stored entries with one fresh entry per material: no type, decals
    // allowed, density 1.
    identifier->Reset();
    ASSERT_EQ(identifier->SurfacesCount(), 3);
    EXPECT_EQ(identifier->m_SurfaceList[2].m_SurfaceType.get(), nullptr);
    EXPECT_TRUE(identifier->m_SurfaceList[2].m_AllowDecals);
    EXPECT_FLOAT_EQ(identifier->m_SurfaceList[2].m_Density, 1.0f);
    EXPECT_FALSE(identifier->Textures());
    EXPECT_FALSE(identifier->IsTerrain());
}

TEST_F(SurfaceIdentifierTest, ComponentsAddedOrRemovedLaterAreSeen) {
    // Asked before the mesh filter goes, so that a remembered mesh or index would give metal again
    // below.
    EXPECT_EQ(identifier->GetSurfaceType({}, 2), metal.get());
    Object::DestroyImmediate(object->GetComponent<MeshFilter>());
    EXPECT_EQ(identifier->GetSurfaceType({}, 2), concrete.get());  // no mesh: entry 0
    auto data = std::make_shared<TerrainData>();
    // With a terrain present entry 0 no longer counts for decals: it allows them, but the answer
    // is false.
    object->AddComponent<Terrain>()->terrainData = data.get();
    EXPECT_TRUE(identifier->IsTerrain());
    EXPECT_FALSE(identifier->AllowDecals(0));
}

class TerrainSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = std::make_shared<TerrainData>();
        data->terrainLayers = {{"Grass", "grass_diffuse"}, {"Mud", "mud_diffuse"}, {"Rock", "rock_diffuse"}};
        data->SetSize({100, 10, 50});
        data->SetAlphamapResolution(4, 4);  // cells of 25 × 12.5
        object = world.CreateGameObject("Ground");
        // With the size of 100 by 50 set above, the ground covers x from -50 to 50 and z from 10
        // to 60. The offset makes a lookup that forgets the terrain's position land in another
        // cell.
        object->transform().SetPosition({-50, 0, 10});
        object->AddComponent<Terrain>()->terrainData = data.get();
        identifier = object->AddComponent<SurfaceIdentifier>();
        // Reset sizes the list to one entry per terrain layer, which the loop below relies on when
        // it indexes 0 to 2. It therefore has to follow the terrain and its layers.
        identifier->Reset();
        for (int i = 0; i < 3; ++i) {
            types.push_back(std::make_shared<SurfaceType>());
            identifier->m_SurfaceList[i].m_SurfaceType = types.back().get();
        }
    }
    // Sets all layer weights of one alphamap cell; x and z are cell numbers, not positions. The
    // vector must hold three values. A refused write leaves only this helper, and the calling test
    // goes on with the failure recorded.
    void Weights(int x, int z, std::vector<float> weights) {
        for (int layer = 0; layer < 3; ++layer) ASSERT_TRUE(data->SetAlphamapWeight(x, z, layer, weights[layer]));
    }
    World world;
    std::shared_ptr<TerrainData> data;
    GameObject* object = nullptr;
    SurfaceIdentifier* identifier = nullptr;
    std::vector<std::shared_ptr<SurfaceType>> types;
};

TEST_F(TerrainSurfaceTest, TheDominantLayerUnderThePointDecides) {
    Weights(1, 2, {0.2f, 0.5f, 0.3f});
    Weights(2, 2, {0.0f, 0.0f, 0.0f});
    Weights(3, 2, {0.1f, 0.45f, 0.45f});
    // Layer 2 wins in the corner cell, so the clamped point off the terrain can be told from a
    // plain fallback to layer 0.
    Weights(0, 0, {0.0f, 0.0f, 1.0f});
    struct Case { Vector3 point; int layer; };
    const Case cases[] = {
        {{-50 + 30, 0, 10 + 30}, 1},   // cell (1, 2)
        {{-50 + 60, 5, 10 + 26}, 0},   // cell (2, 2): all weights 0 → layer 0
        {{-50 + 99, 0, 10 + 37}, 1},   // cell (3, 2): a tie keeps the lower layer
        {{-50 + 1, 0, 10 + 1}, 2},     // cell (0, 0)
        {{-50 - 20, 0, 10 - 5}, 2},    // off the terrain: the nearest edge cell (0, 0)
    };
    // The first point is 30 by 30 into the terrain: 30 / 25 = 1.2 and 30 / 12.5 = 2.4, so cell (1,
    // 2), where 0.5 makes layer 1 the heaviest.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.z);
        EXPECT_EQ(SurfaceUtility::GetMainTexture(c.point, object->transform().position(), *data), c.layer);
        // Triangle 5 means nothing on a terrain and must not change the answer.
        EXPECT_EQ(identifier->GetSurfaceType(c.point, 5), types[c.layer].get());
    }
    auto mix = SurfaceUtility::GetTextureMix({-50 + 30, 0, 10 + 30}, object->transform().position(), *data);
    EXPECT_EQ(mix, (std::vector<float>{0.2f, 0.5f, 0.3f}));
}

TEST_F(TerrainSurfaceTest, TerrainsTakeNoMarksAndStopNoBullets) {
    // Entry 0 is set to the opposite of what a terrain answers, so the checks below prove that the
    // entry is overruled.
    identifier->m_SurfaceList[0].m_Penetration = true;
    identifier->m_SurfaceList[0].m_Density = 5;
    EXPECT_TRUE(identifier->IsTerrain());
    EXPECT_FALSE(identifier->AllowDecals(0));
    EXPECT_FALSE(identifier->CanPenetrate(0));
    EXPECT_FLOAT_EQ(identifier->Density(0), 1.0f);
    EXPECT_EQ(identifier->GetSurfaceList().size(), 3u);
    EXPECT_EQ(identifier->Textures(), (std::vector<std::string>{"grass_diffuse", "mud_diffuse", "rock_diffuse"}));
    // A dominant layer past the list gives no type.
    identifier->m_SurfaceList.resize(2);
    Weights(0, 0, {0, 0, 1});
    EXPECT_EQ(identifier->GetSurfaceType({-49, 0, 11}, -1), nullptr);
    // A terrain without data, or of size zero, answers without failing.
    data->SetSize({0, 0, 0});
    // A zero size leaves nothing to divide by, and the lookup ends in cell (0, 0), where layer 2
    // was given the full weight above.
    EXPECT_EQ(SurfaceUtility::GetMainTexture({1, 2, 3}, {}, *data), 2);
    object->GetComponent<Terrain>()->terrainData = nullptr;
    EXPECT_EQ(identifier->GetSurfaceType({}, -1), nullptr);
}

TEST(ColliderExtension, FindsTheIdentifierOnceAndRemembersIt) {
    World world;
    GameObject* crate = world.CreateGameObject("Crate");
    auto* box = crate->AddComponent<BoxCollider>();
    auto* identifier = crate->AddComponent<SurfaceIdentifier>();
    EXPECT_EQ(ColliderExtension::GetSurface(box), identifier);
    // The first question stored its answer under the collider's instance ID; the next call has to
    // agree with it.
    EXPECT_TRUE(ColliderExtension::SurfaceIdentifiersOf(*box).m_SurfaceIdentifiers.count(box->GetInstanceID()));
    EXPECT_EQ(ColliderExtension::GetSurface(box), identifier);
    {
        World scratch;  // each world remembers its own colliders only
        GameObject* other = scratch.CreateGameObject("Crate");
        auto* otherBox = other->AddComponent<BoxCollider>();
        EXPECT_TRUE(ColliderExtension::SurfaceIdentifiersOf(*otherBox).m_SurfaceIdentifiers.empty());
        EXPECT_EQ(ColliderExtension::GetSurface(box), identifier);  // still the game's answer
    }

    GameObject* plain = world.CreateGameObject("Plain");
    auto* sphere = plain->AddComponent<SphereCollider>();
    EXPECT_EQ(ColliderExtension::GetSurface(sphere), nullptr);
    // The first question already stored "none" for this collider, so an identifier has to be in
    // place before the collider is first asked about.
    plain->AddComponent<SurfaceIdentifier>();
    EXPECT_EQ(ColliderExtension::GetSurface(sphere), nullptr);  // the answer is remembered, even "none"
    EXPECT_EQ(ColliderExtension::GetSurface(nullptr), nullptr);

    Object::DestroyImmediate(identifier);
    EXPECT_EQ(ColliderExtension::GetSurface(box), nullptr);  // a destroyed identifier reads as none
}

}  // namespace
