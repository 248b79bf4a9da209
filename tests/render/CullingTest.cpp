// What the renderers' grid must not get wrong: whatever is in view is drawn, however it got there (moved, moved
// with its parent, given its mesh late, its mesh changed), and what left the view is not; and the draws set each
// material once.
#include <gtest/gtest.h>

#include "support/RenderTestSupport.h"

namespace {

using engine::Color;
using engine::Vector3;
using testing_support::ColorNear;
using testing_support::RegionMean;

class CullingTest : public testing_support::RenderTest {
protected:
    int VisibleAfterDraw() {
        renderer->Render(world, testing_support::kImageWidth, testing_support::kImageHeight);
        return renderer->LastFrameStats().visibleRenderers;
    }
};

TEST_F(CullingTest, RenderersMovedIntoViewAreDrawnAndThoseMovedOutAreNot) {
    MakeCamera({0, 0, -3});
    engine::Material* red = MakeMaterial("Unlit/Color", Color::red());
    // Far off to the side, in cells of their own; the camera at z = -3 looks down +z at the origin.
    engine::GameObject* moved = MakeCube({500, 0, 0}, red, Vector3::one(), "Moved");
    engine::GameObject* parent = Make("Parent");
    parent->transform().SetPosition({-500, 0, 0});
    engine::GameObject* child = MakeCube({-500, 0, 0}, red, Vector3::one(), "Child");
    child->transform().SetParent(&parent->transform(), true);
    engine::GameObject* late = Make("Late");
    late->transform().SetPosition({0, 500, 0});
    auto* lateRenderer = late->AddComponent<engine::MeshRenderer>();
    lateRenderer->SetSharedMaterial(red);
    EXPECT_EQ(VisibleAfterDraw(), 0);

    moved->transform().SetPosition({0, 0, 0});
    EXPECT_EQ(VisibleAfterDraw(), 1) << "moved itself into view";
    EXPECT_TRUE(ColorNear(RegionMean(Draw(), 56, 28, 72, 44), Color::red()));
    moved->transform().SetPosition({0, 0, -500});
    EXPECT_EQ(VisibleAfterDraw(), 0) << "moved behind the camera";

    parent->transform().SetPosition({0, 0, 0});
    EXPECT_EQ(VisibleAfterDraw(), 1) << "carried into view by its parent";
    parent->transform().SetPosition({0, -500, 0});

    late->AddComponent<engine::MeshFilter>()->sharedMesh = MakeMesh(engine::PrimitiveType::Cube);
    late->transform().SetPosition({0, 0, 0});
    EXPECT_EQ(VisibleAfterDraw(), 1) << "given its mesh after it was enabled";
}

TEST_F(CullingTest, AMeshGrownIntoViewWhileItsPlaceWasOutOfSightIsDrawnSoon) {
    MakeCamera({0, 0, -3});
    // 30 to the side: out of view with a unit cube, in view once the cube is 80 wide.
    engine::GameObject* cube = MakeCube({30, 0, 5}, MakeMaterial("Unlit/Color", Color::red()));
    EXPECT_EQ(VisibleAfterDraw(), 0);
    engine::Mesh* big = MakeMesh(engine::PrimitiveType::Cube);
    for (engine::Vector3& vertex : big->vertices) vertex = vertex * 80.0f;
    big->RecalculateBounds();
    big->MarkModified();
    cube->GetComponent<engine::MeshFilter>()->sharedMesh = big;
    int frames = 0;
    while (VisibleAfterDraw() == 0 && frames < 10) ++frames;
    EXPECT_LT(frames, 10) << "the grid checks a few renderers a frame for changed meshes";
}

TEST_F(CullingTest, InterleavedMaterialsAreSetOnceEachAndDrawnOneCallEach) {
    MakeCamera({0, 0, -20});
    engine::Material* materials[2] = {MakeMaterial("Unlit/Color", Color::red()), MakeMaterial("Unlit/Color", Color::green())};
    for (int i = 0; i < 40; ++i)
        MakeCube({static_cast<float>(i % 8) - 4, static_cast<float>(i / 8) - 2, static_cast<float>(i % 3)}, materials[i % 2],
                 {0.5f, 0.5f, 0.5f});
    renderer->Render(world, testing_support::kImageWidth, testing_support::kImageHeight);
    const engine::RenderStats& stats = renderer->LastFrameStats();
    EXPECT_EQ(stats.visibleRenderers, 40);
    EXPECT_EQ(stats.drawCalls, 2);
    EXPECT_EQ(stats.materialUploads, 2);
    EXPECT_EQ(stats.programSwitches, 1);
}

}  // namespace
