// Bullet marks on the real renderer: the shipped mark materials and textures over lit walls, across a box's corner,
// and on the test range, where every collider's look is a stretched child box. Set TARROW_MARKS_IMAGE to a file
// name to keep a 1280×720 picture of the range with marks on a wall, a corner and the stairs.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/data/AssetStore.h"
#include "engine/physics/Physics.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/Scene.h"
#include "game/core/debug/DebugMarkShooter.h"
#include "game/core/decal/Decal.h"
#include "game/core/managers/BulletDecalsManager.h"
#include "support/RenderTestSupport.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;
using testing_support::ColorNear;
using testing_support::PixelAt;
using testing_support::RegionMean;
using Tarrow::Core::Managers::BulletDecalsManager;

float Brightness(const Color& c) { return (c.r + c.g + c.b) / 3.0f; }

class DecalRenderingTest : public testing_support::RenderTest {
protected:
    engine::Material* MarkMaterial() {
        auto* material = engine::Assets::Load<engine::Material>("data/materials/concrete_bullet_hole_1");
        EXPECT_NE(material, nullptr);
        return material;
    }

    // A mark as the bullet-mark manager places one: at `point`, its back on `normal`, unturned.
    GameObject* MarkOn(GameObject* target, Vector3 point, Vector3 normal, float size) {
        GameObject* mark = Make("BulletMark_Decal");
        mark->transform().SetPositionAndRotation(point, Quaternion::FromToRotation(Vector3::back(), normal.normalized()));
        mark->transform().SetLocalScale({size, size, size});
        mark->transform().SetParent(&target->transform());
        DecalPresets presets;
        presets.maxAngle = 60;
        presets.pushDistance = 0.01f;
        presets.material = MarkMaterial();
        mark->AddComponent<Decal>()->Calculate(presets, target);
        return mark;
    }

    engine::Material* Wall() {
        engine::Material* wall = MakeMaterial("Standard", Color(0.8f, 0.8f, 0.8f));
        wall->SetFloat("_Glossiness", 0);
        return wall;
    }
};

// The wall as a cube scaled alike on every axis with its own mesh, or as a collider's object whose look is a child
// box stretched to a slab (as the test range builds them).
struct WallCase {
    const char* name;
    bool lookIsAChild;
};

class MarkOnAWall : public DecalRenderingTest, public ::testing::WithParamInterface<WallCase> {};

TEST_P(MarkOnAWall, IsDarkWhereTheMarkIsAndTheWallsColourElsewhere) {
    MakeCamera({0, 0, -5});
    MakeLight(engine::LightType::Directional, {0, 0, -5}, {20, 0, 0});
    GameObject* wall;
    if (GetParam().lookIsAChild) {
        wall = Make("Wall");
        wall->transform().SetPosition({0, 0, 0.1f});
        MakeCube({0, 0, 0.1f}, Wall(), {8, 6, 0.2f}, "Wall Visual")->transform().SetParent(&wall->transform());
    } else {
        wall = MakeCube({0, 0, 3.0f}, Wall(), {6, 6, 6});
    }
    // Either way the wall's face is the plane z = 0.
    const auto bare = Draw();
    GameObject* mark = MarkOn(wall, {0, 0, 0}, {0, 0, -1}, 1.2f);
    ASSERT_NE(mark->GetComponent<engine::MeshFilter>(), nullptr) << "the mark found the wall's mesh";
    const auto marked = Draw();
    // The mark is about 15 pixels across at the centre of the picture.
    const Color wallColour = RegionMean(bare, 60, 32, 68, 40);
    const Color centre = RegionMean(marked, 61, 33, 67, 39);
    EXPECT_LT(Brightness(centre), 0.6f * Brightness(wallColour)) << "a dark hole on a lit wall";
    // The hole has a texture: its core is darker than its rim.
    EXPECT_LT(Brightness(RegionMean(marked, 63, 35, 65, 37)), Brightness(RegionMean(marked, 58, 35, 60, 37)));
    // Away from the mark the wall is untouched, and the mark draws over the wall without flicker: the same on
    // every frame.
    for (auto [x, y] : {std::pair{10, 10}, {100, 50}, {40, 36}, {84, 36}})
        EXPECT_TRUE(ColorNear(RegionMean(marked, x, y, x + 6, y + 6), RegionMean(bare, x, y, x + 6, y + 6), 0.01f))
            << x << ", " << y;
    const auto again = Draw();
    EXPECT_EQ(again.rgba, marked.rgba);
}

INSTANTIATE_TEST_SUITE_P(Walls, MarkOnAWall,
                         ::testing::Values(WallCase{"EvenCube", false}, WallCase{"StretchedChildBox", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Marks sit in the queue after the surfaces (AlphaTest) and write no depth, so they must be drawn after them
// whatever order the renderer met the shaders in: first a frame with the mark alone, then with the wall alone.
TEST_F(DecalRenderingTest, MarksDrawOverTheirWallWhicheverShaderTheRendererMetFirst) {
    MakeCamera({0, 0, -5});
    MakeLight(engine::LightType::Directional, {0, 0, -5}, {20, 0, 0});
    GameObject* wall = MakeCube({0, 0, 3.0f}, Wall(), {6, 6, 6});
    GameObject* mark = MarkOn(wall, {0, 0, 0}, {0, 0, -1}, 1.2f);
    auto* wallRenderer = wall->GetComponent<engine::MeshRenderer>();
    auto* markRenderer = mark->GetComponent<engine::MeshRenderer>();
    for (bool markFirst : {true, false}) {
        SCOPED_TRACE(markFirst ? "the mark's shader first" : "the wall's shader first");
        std::string error;
        renderer = engine::RenderSystem::Create(error);  // meets every shader anew
        ASSERT_TRUE(renderer) << error;
        (markFirst ? wallRenderer : markRenderer)->SetEnabled(false);
        Draw();
        (markFirst ? wallRenderer : markRenderer)->SetEnabled(true);
        const auto both = Draw();
        markRenderer->SetEnabled(false);
        const auto bare = Draw();
        markRenderer->SetEnabled(true);
        EXPECT_LT(Brightness(RegionMean(both, 61, 33, 67, 39)), 0.6f * Brightness(RegionMean(bare, 61, 33, 67, 39)));
    }
}

// Each shipped mark shows at its centre and fades out before its square's edge, so the box never shows.
TEST_F(DecalRenderingTest, EveryShippedMarkShowsAtItsCentreAndFadesBeforeItsEdge) {
    MakeCamera({0, 0, -5});
    MakeLight(engine::LightType::Directional, {0, 0, -5}, {20, 0, 0});
    GameObject* wall = MakeCube({0, 0, 3.0f}, Wall(), {6, 6, 6});
    const auto bare = Draw();
    for (const char* name : {"concrete_bullet_hole_1", "concrete_bullet_hole_2", "dirt_bullet_crater_1",
                             "dirt_bullet_crater_2", "metal_bullet_dent_1", "metal_bullet_dent_2", "wood_bullet_splinter_1",
                             "wood_bullet_splinter_2", "flesh_wound_1", "flesh_wound_2"}) {
        SCOPED_TRACE(name);
        GameObject* mark = MarkOn(wall, {0, 0, 0}, {0, 0, -1}, 1.2f);
        auto* material = engine::Assets::Load<engine::Material>(std::string("data/materials/") + name);
        ASSERT_NE(material, nullptr);
        mark->GetComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
        const auto marked = Draw();
        const Color before = RegionMean(bare, 62, 34, 66, 38), after = RegionMean(marked, 62, 34, 66, 38);
        EXPECT_GT(std::fabs(after.r - before.r) + std::fabs(after.g - before.g) + std::fabs(after.b - before.b), 0.3f);
        // The box spans about 15 pixels; its corners are clear.
        for (auto [x, y] : {std::pair{57, 29}, {70, 29}, {57, 42}, {70, 42}})
            EXPECT_TRUE(ColorNear(PixelAt(marked, x, y), PixelAt(bare, x, y), 0.02f)) << x << ", " << y;
        engine::Object::DestroyImmediate(mark);
    }
}

// A mark whose box straddles a box's vertical edge, turned halfway between the two faces: both faces show it.
TEST_F(DecalRenderingTest, AMarkAcrossABoxsCornerShowsOnBothFaces) {
    engine::Camera* camera = MakeCamera({-4, 0, -4});
    camera->transform().LookAt({0, 0, 0});
    MakeLight(engine::LightType::Directional, {0, 0, 0}, {10, 45, 0});
    GameObject* box = MakeCube({0, 0, 0}, Wall(), {2, 2, 2});
    const auto bare = Draw();
    MarkOn(box, {-1, 0, -1}, {-1, 0, -1}, 1.6f);
    const auto marked = Draw();
    // The edge runs down the middle of the picture; the -x face is on its left, the -z face on its right.
    for (auto [x0, face] : {std::pair{60, "-x face"}, {65, "-z face"}}) {
        const float before = Brightness(RegionMean(bare, x0, 34, x0 + 3, 38));
        const float after = Brightness(RegionMean(marked, x0, 34, x0 + 3, 38));
        EXPECT_LT(after, 0.75f * before) << face;
    }
    for (auto [x, y] : {std::pair{50, 20}, {74, 50}})
        EXPECT_TRUE(ColorNear(RegionMean(marked, x, y, x + 4, y + 4), RegionMean(bare, x, y, x + 4, y + 4), 0.01f));
}

// The test range, with marks shot through the bullet-mark manager as a bullet would leave them.
class MarksOnTheTestRange : public DecalRenderingTest {
protected:
    void SetUp() override {
        DecalRenderingTest::SetUp();
        if (IsSkipped()) return;
        auto& scenes = world.GetSubsystem<engine::SceneManager>();
        ASSERT_TRUE(scenes.Load("TestRange"));
        scenes.FinishPendingLoad();
        Step();
        manager = BulletDecalsManager::Instance();
        ASSERT_NE(manager, nullptr) << "the test range has a bullet-mark manager";
    }

    // Casts from `from` toward `to` and leaves what a bullet leaves; the mark made, or null.
    GameObject* Shoot(Vector3 from, Vector3 to) {
        engine::RaycastHit hit;
        if (!engine::Physics::Raycast(from, (to - from).normalized(), hit, 100.0f)) return nullptr;
        auto* surface = hit.collider->GetComponent<Tarrow::Core::Surface::SurfaceIdentifier>();
        if (!surface) return nullptr;
        const std::size_t before = manager->m_DecalList.size();
        manager->CreateBulletDecal(surface, hit);
        return manager->m_DecalList.size() > before ? manager->m_DecalList.back().get() : nullptr;
    }

    GameObject* Find(const std::string& name) {
        for (GameObject* root : world.RootObjects())
            if (root->name == name) return root;
        return nullptr;
    }

    BulletDecalsManager* manager = nullptr;
};

// How far a point lies from the surface of an unturned box (negative: inside).
float DistanceFromBox(Vector3 p, const engine::Bounds& box) {
    const Vector3 d{std::fabs(p.x - box.center.x) - box.extents.x, std::fabs(p.y - box.center.y) - box.extents.y,
                    std::fabs(p.z - box.center.z) - box.extents.z};
    const Vector3 outside{std::max(d.x, 0.0f), std::max(d.y, 0.0f), std::max(d.z, 0.0f)};
    return outside.magnitude() + std::min(std::max({d.x, d.y, d.z}), 0.0f);
}

TEST_F(MarksOnTheTestRange, MarksOnTheStairsHugTheStepTheyStruck) {
    // From the player's eye, at the noses and the middles of steps up the flight.
    const Vector3 eye{0, 1.63f, 0};
    int marks = 0;
    for (int step : {3, 5, 8, 12}) {
        for (float depth : {0.19f, 0.1f}) {
            SCOPED_TRACE("step " + std::to_string(step) + ", " + std::to_string(depth) + " into it");
            const float top = 0.1f * static_cast<float>(step);
            const float front = 3.0f + 0.2f * static_cast<float>(step - 1);
            GameObject* mark = Shoot(eye, {0.3f, top, front + depth});
            ASSERT_NE(mark, nullptr);
            ASSERT_EQ(mark->transform().parent()->gameObject().name, "Stair " + std::to_string(step));
            auto* filter = mark->GetComponent<engine::MeshFilter>();
            ASSERT_NE(filter, nullptr);
            ASSERT_NE(filter->sharedMesh.get(), nullptr);
            ++marks;
            const engine::Bounds stair = Find("Stair " + std::to_string(step))->GetComponent<engine::Collider>()->bounds();
            const engine::Matrix4x4 toWorld = mark->transform().localToWorldMatrix();
            int onTop = 0;
            for (const Vector3& local : filter->sharedMesh->vertices) {
                const Vector3 p = toWorld.MultiplyPoint3x4(local);
                const float distance = DistanceFromBox(p, stair);
                // Lifted off the surface a little, never sunk into it nor hanging past its edge.
                EXPECT_GT(distance, 0.0005f);
                EXPECT_LT(distance, 0.03f) << p.x << ", " << p.y << ", " << p.z;
                if (std::fabs(p.y - top) < 0.03f) ++onTop;
            }
            EXPECT_EQ(onTop, static_cast<int>(filter->sharedMesh->vertices.size())) << "the mark lies on the tread";
        }
    }
    EXPECT_EQ(marks, 8);
}

TEST_F(MarksOnTheTestRange, TheDebugKeyLeavesAMarkWhereTheCameraLooks) {
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    camera->transform().LookAt({0, 0.5f, 4.2f});  // down at the stairs, through the player's own capsule
    auto shooters = world.FindObjectsOfType<Tarrow::Core::Debug::DebugMarkShooter>();
    ASSERT_EQ(shooters.size(), 1u);
    ASSERT_TRUE(shooters[0]->Shoot());
    ASSERT_EQ(manager->m_DecalList.size(), 1u);
    GameObject* mark = manager->m_DecalList[0].get();
    EXPECT_EQ(mark->name, "BulletMark_Decal");
    EXPECT_EQ(mark->transform().parent()->gameObject().name.rfind("Stair ", 0), 0u);
    auto* renderer = mark->GetComponent<engine::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->sharedMaterial()->mainTexture().rfind("textures/decals/wood_mark_", 0), 0u) << "wood on wooden stairs";
}

TEST_F(MarksOnTheTestRange, TheRangeShowsMarksOnAWallACornerAndTheStairs) {
    // Beside the stairs, looking along their side: the treads, the side wall they make and its top edge.
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    engine::Transform& eye = camera->transform();
    eye.SetPosition({2.6f, 1.5f, 3.2f});
    eye.LookAt({1.4f, 0.7f, 5.6f});
    const auto bare = Draw(256, 144);
    const Vector3 targets[] = {
        {1.2f, 0.6f, 4.1f}, {0.9f, 0.8f, 4.5f}, {1.3f, 1.1f, 5.1f},    // treads
        {1.5f, 0.35f, 4.6f}, {1.5f, 0.5f, 5.4f}, {1.5f, 0.15f, 4.0f},  // the flight's side wall
        {1.5f, 0.75f, 4.55f}, {1.45f, 0.9f, 4.9f},                     // either side of a step's outer edge
    };
    for (const Vector3& target : targets)
        EXPECT_NE(Shoot(eye.position(), target), nullptr) << target.x << ", " << target.y << ", " << target.z;
    const auto marked = Draw(256, 144);
    EXPECT_EQ(Draw(256, 144).rgba, marked.rgba) << "no flicker from frame to frame";
    int changed = 0;
    for (std::size_t i = 0; i + 3 < marked.rgba.size(); i += 4)
        if (std::abs(int(marked.rgba[i]) - int(bare.rgba[i])) > 24) ++changed;
    EXPECT_GT(changed, 60) << "the marks are visible";

    if (const char* file = std::getenv("TARROW_MARKS_IMAGE")) {
        auto large = Draw(1280, 720);
        engine::ScreenCapture::SetFrameReader([&](int) { return large; });
        engine::ScreenCapture::CaptureScreenshot(file);
    }
}

}  // namespace
