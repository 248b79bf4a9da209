// Marks on level geometry as the levels build it: boxes stretched to steps and slabs, colliders whose look is a
// child object, and the debug key that leaves a mark where the camera looks.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/PrimitiveMeshes.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "game/core/debug/DebugMarkShooter.h"
#include "game/core/decal/Decal.h"
#include "game/core/managers/BulletDecalsManager.h"
#include "game/core/surface/SurfaceIdentifier.h"
#include "game/core/surface/SurfaceType.h"
#include "game/input/GameInputFixture.h"

namespace {

using namespace engine;
using Tarrow::Core::Managers::BulletDecalsManager;
using Tarrow::Core::Surface::SurfaceIdentifier;
using Tarrow::Core::Surface::SurfaceType;

class MarksOnColliders : public testing_support::GameInputTest {
protected:
    std::shared_ptr<Mesh> cube{CreatePrimitiveMesh(PrimitiveType::Cube)};
    std::shared_ptr<Material> material = std::make_shared<Material>("Mark", "Decal");

    // A box of `scale` turned by `rotation`, its cube mesh on the object itself or on a child "<name> Visual".
    GameObject* Box(const std::string& name, Vector3 position, Quaternion rotation, Vector3 scale, bool lookIsAChild) {
        GameObject* box = Make(name);
        box->transform().SetPositionAndRotation(position, rotation);
        GameObject* look = box;
        if (lookIsAChild) {
            look = Make(name + " Visual");
            look->transform().SetParent(&box->transform());
            look->transform().SetLocalPosition({0, 0, 0});
            look->transform().SetLocalRotation(Quaternion::identity());
        }
        look->transform().SetLocalScale(scale);
        look->AddComponent<MeshFilter>()->sharedMesh = cube.get();
        return box;
    }

    // A mark of side `size` at `point` with its back on `normal`, turned `spin` degrees about its forward axis.
    Decal* MarkOn(GameObject* target, Vector3 point, Vector3 normal, float size, float spin, float push = 0) {
        GameObject* mark = Make("BulletMark_Decal");
        mark->transform().SetPositionAndRotation(
            point, Quaternion::FromToRotation(Vector3::back(), normal) * Quaternion::AngleAxis(spin, Vector3::forward()));
        mark->transform().SetLocalScale({size, size, size});
        mark->transform().SetParent(&target->transform());
        DecalPresets presets;
        presets.maxAngle = 60;
        presets.pushDistance = push;
        presets.material = material.get();
        auto* decal = mark->AddComponent<Decal>();
        decal->Calculate(presets, target);
        return decal;
    }

    static Mesh* MeshOf(const Decal& decal) {
        auto* filter = decal.GetComponent<MeshFilter>();
        return filter ? filter->sharedMesh.get() : nullptr;
    }

    // The area the mark's triangles cover, in the mark's own space (its box is the unit cube).
    static float Area(const Mesh& mesh) {
        const auto& t = mesh.triangles();
        float area = 0;
        for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
            const Vector3 a = mesh.vertices[static_cast<std::size_t>(t[i])];
            const Vector3 b = mesh.vertices[static_cast<std::size_t>(t[i + 1])];
            const Vector3 c = mesh.vertices[static_cast<std::size_t>(t[i + 2])];
            area += 0.5f * Vector3::Cross(b - a, c - a).magnitude();
        }
        return area;
    }
};

// Boxes stretched unevenly, some turned, struck in the middle of a face, with marks turned at odd angles. The
// mark is whole (its full square, all on the face), flat on the face, and its texture follows its box.
struct StretchedCase {
    const char* name;
    Vector3 scale;
    Vector3 euler;
    Vector3 faceNormal;  // in the box's own space
    bool lookIsAChild;
};

class MarksOnStretchedBoxes : public MarksOnColliders, public ::testing::WithParamInterface<StretchedCase> {};

TEST_P(MarksOnStretchedBoxes, KeepTheirSquareFlatOnTheFaceWithTheirTexture) {
    const StretchedCase& param = GetParam();
    const Quaternion rotation = Quaternion::Euler(param.euler);
    GameObject* box = Box("Box", {1, 2, 3}, rotation, param.scale, param.lookIsAChild);
    const Vector3 normal = rotation * param.faceNormal;
    const Vector3 halfDepth{param.faceNormal.x * param.scale.x, param.faceNormal.y * param.scale.y,
                            param.faceNormal.z * param.scale.z};
    const Vector3 point = Vector3{1, 2, 3} + rotation * (halfDepth * 0.5f);
    for (float spin : {0.0f, 37.0f, 90.0f, 151.0f}) {
        SCOPED_TRACE(spin);
        Decal* decal = MarkOn(box, point, normal, 0.12f, spin);
        Mesh* mesh = MeshOf(*decal);
        ASSERT_NE(mesh, nullptr);
        EXPECT_NEAR(Area(*mesh), 1.0f, 2e-3f) << "the whole square lies on the face";
        ASSERT_EQ(mesh->uv.size(), mesh->vertices.size());
        for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
            const Vector3 v = mesh->vertices[i];
            EXPECT_LE(std::fabs(v.x), 0.5f + 1e-4f);
            EXPECT_LE(std::fabs(v.y), 0.5f + 1e-4f);
            EXPECT_NEAR(v.z, 0.0f, 1e-4f) << "flat on the face";
            EXPECT_NEAR(mesh->uv[i].x, v.x - 0.5f, 1e-4f);
            EXPECT_NEAR(mesh->uv[i].y, v.y + 0.5f, 1e-4f);
            EXPECT_NEAR(Vector3::Dot(mesh->normals[i], Vector3::back()), 1.0f, 1e-4f) << "facing back out of the face";
        }
        Object::DestroyImmediate(&decal->gameObject());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, MarksOnStretchedBoxes,
    ::testing::Values(StretchedCase{"StairTread", {3, 0.1f, 0.2f}, {0, 0, 0}, {0, 1, 0}, true},
                      StretchedCase{"StairRiser", {3, 0.3f, 0.5f}, {0, 0, 0}, {0, 0, -1}, true},
                      StretchedCase{"TurnedSlab", {4, 4, 0.2f}, {0, 30, 0}, {0, 0, -1}, false},
                      StretchedCase{"TiltedRamp", {3, 0.5f, 8}, {-25, 0, 0}, {0, 1, 0}, true},
                      StretchedCase{"EvenCube", {2, 2, 2}, {10, 20, 30}, {1, 0, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The maximum angle is between the mark and the surface as it stands in the world. On a ball stretched to three
// times its height, the object's own normals lean far less than the world's: measured in the object's space, the
// steep flanks would take the mark.
TEST_F(MarksOnColliders, TheMaximumAngleIsMeasuredInTheWorldOnStretchedMeshes) {
    std::shared_ptr<Mesh> sphere{CreatePrimitiveMesh(PrimitiveType::Sphere)};
    GameObject* ball = Make("Tall Ball");
    ball->transform().SetLocalScale({1, 3, 1});
    ball->AddComponent<MeshFilter>()->sharedMesh = sphere.get();
    Decal* decal = MarkOn(ball, {0, 1.5f, 0}, Vector3::up(), 3.0f, 0);
    Mesh* mesh = MeshOf(*decal);
    ASSERT_NE(mesh, nullptr);
    const float cosine = std::cos(60.0f * 3.14159265f / 180.0f);
    int kept = 0;
    for (const Vector3& normal : mesh->normals) {
        EXPECT_GT(Vector3::Dot(normal, Vector3::back()), cosine - 1e-4f) << "within 60 degrees of the mark";
        ++kept;
    }
    EXPECT_GT(kept, 0);
    // Within 60 degrees in the world ends about 1.3 up; the object's own normals would have gone down to 0.75.
    const Matrix4x4 toWorld = decal->transform().localToWorldMatrix();
    float lowest = 10;
    for (const Vector3& v : mesh->vertices) lowest = std::min(lowest, toWorld.MultiplyPoint3x4(v).y);
    EXPECT_GT(lowest, 1.1f) << "the steep flanks stay unmarked";
}

TEST_F(MarksOnColliders, AColliderWithoutAMeshIsMarkedThroughItsLookButNeverThroughItsOtherMarks) {
    GameObject* stair = Box("Stair", {0, 0.05f, 0}, Quaternion::identity(), {3, 0.1f, 0.2f}, true);
    Decal* first = MarkOn(stair, {0, 0.1f, 0}, Vector3::up(), 0.15f, 20, 0.01f);
    Mesh* firstMesh = MeshOf(*first);
    ASSERT_NE(firstMesh, nullptr) << "projected on \"Stair Visual\"";
    // A second mark over the first, both children of the stair: it lies on the tread, not on the first mark.
    Decal* second = MarkOn(stair, {0.01f, 0.1f, 0}, Vector3::up(), 0.15f, 20, 0.01f);
    Mesh* secondMesh = MeshOf(*second);
    ASSERT_NE(secondMesh, nullptr);
    EXPECT_EQ(secondMesh->vertices.size(), firstMesh->vertices.size());
    // An object with a mesh of its own keeps to it: its children's meshes are not marked.
    GameObject* wall = Box("Wall", {5, 0, 0}, Quaternion::identity(), {1, 1, 1}, false);
    GameObject* far = Box("Far", {0, 0, 0}, Quaternion::identity(), {1, 1, 1}, false);
    far->transform().SetParent(&wall->transform());
    far->transform().SetLocalPosition({0, 0, 0});
    far->transform().SetLocalScale({0.5f, 0.5f, 0.5f});
    Decal* onWall = MarkOn(wall, {4.5f, 0, 0}, Vector3::left(), 0.3f, 0);
    ASSERT_NE(MeshOf(*onWall), nullptr);
    for (const Vector3& v : MeshOf(*onWall)->vertices) EXPECT_NEAR(v.z, 0.0f, 1e-4f) << "on the wall's face only";
}

// The debug key: the "Debug Mark" button leaves what a bullet leaves where the main camera looks, through the
// bullet-mark manager, past the collider of the body the camera sits in.
class DebugMarkKey : public MarksOnColliders {
protected:
    std::shared_ptr<SurfaceType> concrete = std::make_shared<SurfaceType>();
    GameObject* wall = nullptr;

    void SetUp() override {
        bindings->AddButton("Debug Mark", "t");
        concrete->m_DecalSize = {1, 1};
        concrete->m_BulletImpactMaterial = {material.get()};
        GameObject* player = Make("Player");
        player->transform().SetPosition({0, 1, 0});
        player->AddComponent<CapsuleCollider>();
        GameObject* eye = Make("Main Camera");
        eye->SetTag("MainCamera");
        eye->AddComponent<Camera>();
        eye->transform().SetParent(&player->transform());
        eye->transform().SetLocalPosition({0, 0.7f, 0});
        wall = Box("Wall", {0, 1.7f, 5}, Quaternion::identity(), {4, 4, 0.2f}, true);
        wall->AddComponent<BoxCollider>()->size = {4, 4, 0.2f};
        wall->AddComponent<SurfaceIdentifier>()->m_SurfaceList = {{concrete.get(), true, false, 1}};
    }
};

TEST_F(DebugMarkKey, PressingItLeavesAMarkOnTheWallAhead) {
    auto* manager = Make("Managers")->AddComponent<BulletDecalsManager>();
    auto* shooter = Make("Debug Mark Shooter")->AddComponent<Tarrow::Core::Debug::DebugMarkShooter>();
    Step();
    ASSERT_TRUE(shooter->m_DebugMark);
    Step();
    EXPECT_TRUE(manager->m_DecalList.empty()) << "nothing until the key goes down";
    keys->Tap(KeyCode::T);
    Step();
    ASSERT_EQ(manager->m_DecalList.size(), 1u);
    GameObject* mark = manager->m_DecalList[0].get();
    EXPECT_EQ(mark->transform().parent(), &wall->transform());
    EXPECT_NEAR(mark->transform().position().z, 4.9f, 1e-4f) << "on the wall's near face";
    EXPECT_NEAR(mark->transform().position().y, 1.7f, 1e-4f);
    ASSERT_NE(mark->GetComponent<MeshFilter>(), nullptr);
    EXPECT_EQ(mark->GetComponent<MeshRenderer>()->sharedMaterial(), material.get());
    Step();
    EXPECT_EQ(manager->m_DecalList.size(), 1u) << "one mark a press";
}

TEST_F(DebugMarkKey, WithoutAManagerItSaysSoOnceAndLeavesNothing) {
    auto* shooter = Make("Debug Mark Shooter")->AddComponent<Tarrow::Core::Debug::DebugMarkShooter>();
    Step();
    LogCapture log;
    EXPECT_FALSE(shooter->Shoot());
    EXPECT_FALSE(shooter->Shoot());
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("no BulletDecalsManager"));
    EXPECT_EQ(wall->transform().childCount(), 1) << "only the wall's look";
}

// Every solid part of the test range takes marks: each collider but the player's and the trigger volumes names
// its surface, and a shot at its middle from outside leaves a mark on it.
TEST_F(MarksOnColliders, EverySolidPartOfTheTestRangeTakesMarks) {
    auto& scenes = world.GetSubsystem<SceneManager>();
    ASSERT_TRUE(scenes.Load("TestRange"));
    scenes.FinishPendingLoad();
    Step();
    auto* manager = BulletDecalsManager::Instance();
    ASSERT_NE(manager, nullptr);
    int parts = 0, marked = 0;
    for (Collider* collider : world.FindObjectsOfType<Collider>()) {
        if (collider->isTrigger || collider->transform().root().gameObject().name == "Player") continue;
        SCOPED_TRACE(collider->gameObject().name);
        ++parts;
        auto* surface = collider->GetComponent<SurfaceIdentifier>();
        ASSERT_NE(surface, nullptr);
        const Bounds box = collider->bounds();
        // From above the part, straight down onto its top.
        RaycastHit hit;
        const Vector3 above = box.center + Vector3{0, box.extents.y + 20, 0};
        ASSERT_TRUE(Physics::Raycast(above, Vector3::down(), hit, 40.0f));
        if (hit.collider.get() != collider) continue;  // covered by another part (the ground under the stairs)
        const std::size_t before = manager->m_DecalList.size();
        manager->CreateBulletDecal(surface, hit);
        ASSERT_EQ(manager->m_DecalList.size(), before + 1);
        EXPECT_NE(manager->m_DecalList.back()->GetComponent<MeshFilter>(), nullptr) << "the mark found the part's mesh";
        ++marked;
    }
    EXPECT_GE(parts, 40);
    EXPECT_GE(marked, parts / 2);
}

}  // namespace
