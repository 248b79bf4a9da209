// What cameras, lights, fog, layers and materials put on screen: small images checked region by region.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/RenderSettings.h"
#include "support/RenderTestSupport.h"

namespace {

using engine::Color;
using engine::Vector3;
using testing_support::ColorNear;
using testing_support::kImageHeight;
using testing_support::kImageWidth;
using testing_support::PixelAt;
using testing_support::RegionMean;

// Renders small scenes and checks them by the mean colour of pixel rectangles, or by the frame's
// statistics. Draw makes an offscreen image and leaves those statistics alone, so tests that count
// draw calls or triangles call Render on the fixture's renderer instead. Cameras look along +z
// unless turned, and image row 0 is the top. Most scenes use unlit colours, so a region has one
// exact expected value; the lighting tests set the ambient light themselves, so that what a lamp
// adds can be told apart.
class RenderingTest : public testing_support::RenderTest {};

TEST_F(RenderingTest, UnlitCubeFillsTheCentreAndTheBackgroundTheCorners) {
    MakeCamera({0, 0, -3}, Color(0, 0, 1));
    MakeCube({0, 0, 0}, MakeMaterial("Unlit/Color", Color::red()));
    auto image = Draw();
    ASSERT_EQ(image.width, kImageWidth);
    ASSERT_EQ(image.height, kImageHeight);
    EXPECT_TRUE(ColorNear(RegionMean(image, 56, 28, 72, 44), Color::red()));
    // Corners are 4 × 4 blocks, so the right and bottom ones start 4 pixels before the edge.
    for (auto [x, y] : {std::pair{0, 0}, {kImageWidth - 4, 0}, {0, kImageHeight - 4}, {kImageWidth - 4, kImageHeight - 4}})
        EXPECT_TRUE(ColorNear(RegionMean(image, x, y, x + 4, y + 4), Color(0, 0, 1))) << "corner " << x << ", " << y;
    EXPECT_EQ(renderer->LastFrameStats().visibleRenderers, 0) << "images drawn offscreen keep the screen's stats";
}

TEST_F(RenderingTest, FrameStatsCountWhatTheScreenDrew) {
    MakeCamera({0, 0, -3});
    MakeCube({0, 0, 0}, MakeMaterial("Unlit/Color", Color::red()));
    // Inside the scene but outside the view: it must add nothing to the counts, leaving one cube
    // of 6 × 2 = 12 triangles.
    MakeCube({0, 0, -10}, MakeMaterial("Unlit/Color", Color::red()));  // behind the camera
    renderer->Render(world, kImageWidth, kImageHeight);
    EXPECT_EQ(renderer->LastFrameStats().visibleRenderers, 1);
    EXPECT_EQ(renderer->LastFrameStats().drawCalls, 1);
    EXPECT_EQ(renderer->LastFrameStats().triangles, 12);
}

TEST_F(RenderingTest, CullingMaskHidesALayer) {
    auto* camera = MakeCamera({0, 0, -3});
    engine::GameObject* cube = MakeCube({0, 0, 0}, MakeMaterial("Unlit/Color", Color::red()));
    cube->SetLayer(9);
    // Bit n of the mask stands for layer n. Clearing bit 9 hides the cube, and setting bit 9 alone
    // shows it again, so the two masks together prove that the bit is matched to the layer.
    camera->cullingMask = ~(1 << 9);
    EXPECT_TRUE(ColorNear(RegionMean(Draw(), 56, 28, 72, 44), Color::black()));
    camera->cullingMask = 1 << 9;
    EXPECT_TRUE(ColorNear(RegionMean(Draw(), 56, 28, 72, 44), Color::red()));
}

TEST_F(RenderingTest, PointLightLightsOnlyWithinItsRange) {
    MakeCamera({0, 0, -10});
    // A wall of lit white cubes across the view; a red point light near the left one, whose range ends
    // before the right one.
    engine::Material* white = MakeMaterial("Standard", Color::white());
    // Without gloss there is no highlight, and the measured colour is the diffuse light alone.
    white->SetFloat("_Glossiness", 0);
    MakeCube({-3, 0, 0}, white);
    MakeCube({3, 0, 0}, white);
    // In front of the left cube's face. The right cube's centre is 6 units away along x, twice the
    // range of 3.
    auto* light = MakeLight(engine::LightType::Point, {-3, 0, -1.5f});
    light->color = Color::red();
    light->intensity = 2;
    light->range = 3;
    engine::RenderSettings* settings = Make("Settings")->AddComponent<engine::RenderSettings>();
    // With no ambient light, a cube that no lamp reaches is fully black, which is what the tight
    // 0.02 tolerance below depends on.
    settings->ambientLight = Color::black();
    auto image = Draw();
    // Left cube at x ≈ 64 - 3 × 64 / (10 × tan 30° × 128/72) ≈ 45, right ≈ 83.
    Color lit = RegionMean(image, 42, 33, 48, 39);
    Color unlit = RegionMean(image, 80, 33, 86, 39);
    EXPECT_GT(lit.r, 0.3f);
    // A red lamp on a white surface can add no green, so this also catches white light arriving
    // from elsewhere.
    EXPECT_LT(lit.g, 0.05f);
    EXPECT_TRUE(ColorNear(unlit, Color::black(), 0.02f));
}

TEST_F(RenderingTest, LightCullingMaskLeavesOtherLayersUnlit) {
    MakeCamera({0, 0, -10});
    engine::Material* white = MakeMaterial("Standard", Color::white());
    white->SetFloat("_Glossiness", 0);
    MakeCube({-3, 0, 0}, white, {2, 2, 2}, "Lit");
    MakeCube({3, 0, 0}, white, {2, 2, 2}, "Unlit")->SetLayer(8);
    auto* sun = MakeLight(engine::LightType::Directional, {0, 0, 0}, {0, 0, 0});  // shining along +z, at the faces
    // A light has its own mask, separate from the camera's: the second cube is still drawn, in
    // black, but this light skips it.
    sun->cullingMask = ~(1 << 8);
    Make("Settings")->AddComponent<engine::RenderSettings>()->ambientLight = Color::black();
    auto image = Draw();
    EXPECT_GT(RegionMean(image, 42, 33, 48, 39).r, 0.9f) << "layer 0 is lit";
    EXPECT_TRUE(ColorNear(RegionMean(image, 80, 33, 86, 39), Color::black(), 0.02f)) << "layer 8 is not";
}

TEST_F(RenderingTest, SpotLightLightsOnlyInsideItsCone) {
    MakeCamera({0, 0, -10});
    engine::Material* white = MakeMaterial("Standard", Color::white());
    white->SetFloat("_Glossiness", 0);
    MakeCube({0, 0, 0}, white, {12, 6, 1}, "Wall");
    // Straight at the wall's centre from 4 in front: a 30-degree cone is about 2 wide there.
    auto* spot = MakeLight(engine::LightType::Spot, {0, 0, -4.5f});
    spot->spotAngle = 30;
    spot->range = 20;
    Make("Settings")->AddComponent<engine::RenderSettings>()->ambientLight = Color::black();
    auto image = Draw();
    EXPECT_GT(RegionMean(image, 62, 34, 66, 38).r, 0.5f) << "inside the cone";
    EXPECT_TRUE(ColorNear(RegionMean(image, 30, 34, 36, 38), Color::black(), 0.02f)) << "outside it";
}

TEST_F(RenderingTest, DestroyedAndDisabledRenderersAreNotDrawn) {
    MakeCamera({0, 0, -3});
    engine::GameObject* cube = MakeCube({0, 0, 0}, MakeMaterial("Unlit/Color", Color::red()));
    EXPECT_TRUE(ColorNear(RegionMean(Draw(), 56, 28, 72, 44), Color::red()));
    cube->GetComponent<engine::MeshRenderer>()->SetEnabled(false);
    EXPECT_TRUE(ColorNear(RegionMean(Draw(), 56, 28, 72, 44), Color::black())) << "disabled";
    // Enabled again first, so that the black image after the step can only come from the
    // destruction.
    cube->GetComponent<engine::MeshRenderer>()->SetEnabled(true);
    engine::Object::Destroy(cube);
    // The world is stepped between Destroy and the next draw, so the check is made once the
    // destruction has gone through.
    Step();
    EXPECT_TRUE(ColorNear(RegionMean(Draw(), 56, 28, 72, 44), Color::black())) << "destroyed";
    MakeCube({0, 0, 0}, MakeMaterial("Unlit/Color", Color::green()));
    EXPECT_TRUE(ColorNear(RegionMean(Draw(), 56, 28, 72, 44), Color::green())) << "a new one draws";
}

TEST_F(RenderingTest, FogTakesAFarObjectToTheFogColour) {
    MakeCamera({0, 0, -5}, Color::black());
    MakeCube({-0.8f, 0, 0}, MakeMaterial("Unlit/Color", Color::red()));                       // near
    // Centred at x 100 and 200 wide, it spans x 0 to 200 and begins at the middle of the image.
    // The near cube sits left of centre and so does not cover it.
    MakeCube({100, 0, 200}, MakeMaterial("Unlit/Color", Color::red()), Vector3{200, 60, 1});  // far, the right half
    auto* settings = Make("Settings")->AddComponent<engine::RenderSettings>();
    settings->fog = true;
    settings->fogMode = engine::FogMode::Linear;
    settings->fogColor = Color(0, 1, 0);
    // Linear fog is absent up to 10 and complete from 100. The near cube is about 5 away and the
    // far one about 205, so both lie outside the ramp and have exact colours.
    settings->fogStartDistance = 10;
    settings->fogEndDistance = 100;
    auto image = Draw();
    EXPECT_TRUE(ColorNear(RegionMean(image, 54, 32, 60, 40), Color::red())) << "near: no fog";
    EXPECT_TRUE(ColorNear(RegionMean(image, 100, 30, 120, 42), Color(0, 1, 0))) << "far: all fog";
    settings->fogMode = engine::FogMode::ExponentialSquared;
    // The part of the object's colour left is exp(-(density × distance)²): 0.05 × 205 ≈ 10,
    // squared about 105, which leaves practically nothing.
    settings->fogDensity = 0.05f;
    image = Draw();
    EXPECT_TRUE(ColorNear(RegionMean(image, 100, 30, 120, 42), Color(0, 1, 0)));
    // Shows that the far object was really there, and that the green came from fog covering it.
    settings->fog = false;
    EXPECT_TRUE(ColorNear(RegionMean(Draw(), 100, 30, 120, 42), Color::red())) << "fog off";
}

TEST_F(RenderingTest, ViewportRectangleDrawsIntoItsQuarter) {
    auto* camera = MakeCamera({0, 0, -1.2f}, Color(0, 0, 1));
    // The rectangle is in fractions of the image measured from the bottom left, while image rows
    // count from the top. Its upper right quarter is therefore columns 64 to 128 and rows 0 to 36.
    camera->rect = {0.5f, 0.5f, 0.5f, 0.5f};  // the top right quarter
    MakeCube({0, 0, 0}, MakeMaterial("Unlit/Color", Color::red()), Vector3{10, 10, 1});  // fills its view
    auto image = Draw();
    EXPECT_TRUE(ColorNear(RegionMean(image, 68, 2, 126, 34), Color::red())) << "top right";
    // Black rather than the camera's blue, so the clear is confined to the rectangle as well as
    // the drawing.
    EXPECT_TRUE(ColorNear(RegionMean(image, 0, 0, 60, 72), Color::black())) << "left half untouched";
    EXPECT_TRUE(ColorNear(RegionMean(image, 64, 38, 128, 72), Color::black())) << "bottom right untouched";
}

TEST_F(RenderingTest, CameraOfHigherDepthDrawsOver) {
    auto* back = MakeCamera({0, 0, -3}, Color(0, 0, 1));
    MakeCube({0, 0, 0}, MakeMaterial("Unlit/Color", Color::red()));
    auto* front = MakeCamera({0, 0, -3}, Color(0, 1, 0));
    front->rect = {0, 0, 0.5f, 1};
    front->cullingMask = 0;  // sees nothing, clears its half to green
    // Depth decides the order of the cameras. The one with depth 1 comes second, and its green
    // clear replaces the left half of the finished blue picture.
    back->depth = 0;
    front->depth = 1;
    auto image = Draw();
    EXPECT_TRUE(ColorNear(RegionMean(image, 2, 30, 30, 40), Color(0, 1, 0)));
    EXPECT_TRUE(ColorNear(RegionMean(image, 100, 30, 126, 40), Color(0, 0, 1)));
    // The full-screen camera is now second, and its own clear wipes out the green half.
    front->depth = -1;  // now drawn first, and covered by the full-screen camera
    image = Draw();
    EXPECT_TRUE(ColorNear(RegionMean(image, 2, 30, 30, 40), Color(0, 0, 1)));
}

TEST_F(RenderingTest, TransparentObjectsBlendFarthestFirst) {
    MakeCamera({0, 0, -5}, Color::black());
    // Two half-transparent quads overlapping in the centre; whichever is nearer ends up on top.
    engine::Material* red = MakeMaterial("Transparent", Color(1, 0, 0, 0.5f));
    engine::Material* green = MakeMaterial("Transparent", Color(0, 1, 0, 0.5f));
    auto* settings = Make("Settings")->AddComponent<engine::RenderSettings>();
    settings->ambientLight = Color::white();
    // The nearer quad is made first. Blending in creation order would put green on top and swap
    // the two results expected below.
    engine::GameObject* near = MakeCube({0, 0, 0}, red, {2, 2, 0.01f}, "Near");
    engine::GameObject* far = MakeCube({0, 0, 2}, green, {2, 2, 0.01f}, "Far");
    // Made in the other order, so that only sorting puts them right.
    (void)far;
    auto image = Draw();
    Color centre = RegionMean(image, 60, 32, 68, 40);
    // Far green first: 0.5 green; then near red over it: red 0.5, green 0.25.
    EXPECT_NEAR(centre.r, 0.5f, 0.06f);
    EXPECT_NEAR(centre.g, 0.25f, 0.06f);
    // Now 9 units from the camera against green's 7, with nothing else changed, so the order has
    // to be worked out again for this draw. Red goes down first at 0.5 and green halves it to
    // 0.25.
    near->transform().SetPosition({0, 0, 4});  // now the red one is behind
    centre = RegionMean(Draw(), 60, 32, 68, 40);
    EXPECT_NEAR(centre.r, 0.25f, 0.06f);
    EXPECT_NEAR(centre.g, 0.5f, 0.06f);
}

TEST_F(RenderingTest, MeshChangedAfterItsFirstDrawShowsItsNewShape) {
    MakeCamera({0, 0, -3});
    engine::GameObject* cube = MakeCube({0, 0, 0}, MakeMaterial("Unlit/Color", Color::red()));
    EXPECT_TRUE(ColorNear(RegionMean(Draw(), 56, 28, 72, 44), Color::red()));
    engine::Mesh* mesh = cube->GetComponent<engine::MeshFilter>()->sharedMesh.get();
    // Writes straight into the vertex array, which the mesh cannot notice by itself; that is why
    // the two calls after the loop are needed.
    for (auto& vertex : mesh->vertices) vertex = vertex + Vector3{2.0f, 0, 0};  // moved right
    // Bounds left at the old place could make culling judge the cube by where it used to be.
    mesh->RecalculateBounds();
    // The mesh has been drawn once already, so the renderer has to be told that the data it drew
    // from has changed.
    mesh->MarkModified();
    auto image = Draw();
    EXPECT_TRUE(ColorNear(RegionMean(image, 56, 28, 72, 44), Color::black())) << "the old place is empty";
    EXPECT_TRUE(ColorNear(RegionMean(image, 110, 30, 118, 42), Color::red())) << "the new place is drawn";
}

TEST_F(RenderingTest, EachSubmeshDrawsWithItsMaterial) {
    MakeCamera({0, 0, -3});
    // Two quads facing the camera, left and right, each its own submesh.
    auto mesh = std::make_shared<engine::Mesh>("Two Parts");
    for (float left : {-1.0f, 0.0f})
        for (auto [x, y] : {std::pair{0.0f, -0.5f}, {0.0f, 0.5f}, {1.0f, 0.5f}, {1.0f, -0.5f}})
            mesh->vertices.push_back({left + x, y, 0});
    // The second argument is the submesh. Corners 0 to 3 belong to the left quad and 4 to 7 to the
    // right one, and the indices address the whole vertex array, so the second submesh starts at
    // 4.
    mesh->SetTriangles({0, 1, 2, 0, 2, 3}, 0);
    mesh->SetTriangles({4, 5, 6, 4, 6, 7}, 1);
    mesh->RecalculateBounds();
    engine::Mesh* parts = mesh.get();
    world.AddAsset(std::move(mesh));
    engine::GameObject* object = Make("Parts");
    object->AddComponent<engine::MeshFilter>()->sharedMesh = parts;
    // This local hides the fixture's renderer of the same name for the rest of the test; Draw
    // still uses the fixture's.
    auto* renderer = object->AddComponent<engine::MeshRenderer>();
    // Matched by position: material 0 goes with submesh 0, material 1 with submesh 1.
    renderer->sharedMaterials = {MakeMaterial("Unlit/Color", Color::red()), MakeMaterial("Unlit/Color", Color::green())};
    auto image = Draw();
    EXPECT_TRUE(ColorNear(RegionMean(image, 50, 32, 60, 40), Color::red()));
    EXPECT_TRUE(ColorNear(RegionMean(image, 68, 32, 78, 40), Color::green()));
}

TEST_F(RenderingTest, ManyRenderersSharingMeshAndMaterialDrawInOneCall) {
    MakeCamera({0, 0, -30});
    engine::Material* red = MakeMaterial("Unlit/Color", Color::red());
    engine::Material* green = MakeMaterial("Unlit/Color", Color::green());
    // Red and green alternate, so neighbours in creation order never share a material. Reaching
    // two draw calls takes grouping by material across the whole set: 50 cubes each, 100 × 12 =
    // 1200 triangles.
    for (int i = 0; i < 100; ++i) MakeCube({static_cast<float>(i % 10) - 5, static_cast<float>(i / 10) - 5, 0}, i % 2 ? red : green);
    for (int i = 0; i < 50; ++i) MakeCube({0, 0, -100.0f - static_cast<float>(i)}, red);  // behind: culled
    renderer->Render(world, kImageWidth, kImageHeight);
    EXPECT_EQ(renderer->LastFrameStats().visibleRenderers, 100);
    EXPECT_EQ(renderer->LastFrameStats().drawCalls, 2);
    EXPECT_EQ(renderer->LastFrameStats().triangles, 1200);
}

TEST_F(RenderingTest, SkyGradientFillsACameraClearingToTheSky) {
    auto* camera = MakeCamera({0, 0, 0});
    camera->clearFlags = engine::CameraClearFlags::Skybox;
    // Looking level with a 90-degree field of view, the image runs from 45° up to 45° down, with
    // the horizon at row 36, inside the middle region.
    camera->fieldOfView = 90;
    auto* settings = Make("Settings")->AddComponent<engine::RenderSettings>();
    settings->skyTopColor = Color(0, 0, 1);
    settings->skyHorizonColor = Color(1, 1, 1);
    settings->skyBottomColor = Color(0, 1, 0);
    auto image = Draw();
    Color top = RegionMean(image, 60, 0, 68, 3), middle = RegionMean(image, 60, 35, 68, 37),
          bottom = RegionMean(image, 60, 69, 68, 72);
    // The top edge is 45° up and not the zenith, so the colour may still be a mix. From white to
    // blue, blue stays 1 while red falls, so the gap between them is tested rather than an exact
    // colour.
    EXPECT_GT(top.b, top.r + 0.2f);
    EXPECT_TRUE(ColorNear(middle, Color(1, 1, 1), 0.15f));
    EXPECT_GT(bottom.g, bottom.r + 0.2f);
}

TEST_F(RenderingTest, SunLightsFacesTurnedToItAndShadowsDarkenWhatIsBehindACaster) {
    auto* camera = MakeCamera({0, 8, -8});
    // From 8 up and 8 back, a 45-degree tilt aims the image's centre at the origin, on the
    // ground's upper face at y 0.
    camera->transform().SetEulerAngles({45, 0, 0});
    auto* settings = Make("Settings")->AddComponent<engine::RenderSettings>();
    settings->ambientLight = Color(0.2f, 0.2f, 0.2f);
    engine::Material* white = MakeMaterial("Standard", Color::white());
    white->SetFloat("_Glossiness", 0);
    MakeCube({0, -0.5f, 0}, white, {20, 1, 20}, "Ground");
    auto* sun = MakeLight(engine::LightType::Directional, {0, 10, 0}, {90, 0, 0});  // straight down
    sun->shadows = engine::LightShadows::None;
    Color unshadowed = RegionMean(Draw(), 60, 32, 68, 40);
    EXPECT_GT(unshadowed.r, 0.9f) << "the ground faces the sun";
    white->SetTexture("_BumpMap", "bump");  // a flat normal map bends nothing
    EXPECT_GT(RegionMean(Draw(), 60, 32, 68, 40).r, 0.9f) << "with a flat normal map";
    // Shadows are switched on before there is a roof, to show that the ground does not darken
    // itself.
    sun->shadows = engine::LightShadows::Hard;
    Color open = RegionMean(Draw(), 60, 32, 68, 40);
    EXPECT_GT(open.r, 0.9f) << "the ground faces the sun";
    // Its shadow covers 1.5 units each way from the origin. The camera's line to the origin passes
    // height 3 at z -3, in front of the roof's edge at -1.5, so the roof does not hide the ground
    // being measured.
    engine::GameObject* roof = MakeCube({0, 3, 0}, white, {3, 0.2f, 3}, "Roof");
    Color shaded = RegionMean(Draw(), 60, 32, 68, 38);
    // White times the ambient 0.2, with nothing from the sun.
    EXPECT_NEAR(shaded.r, 0.2f, 0.08f) << "under the roof only ambient light is left";
    roof->GetComponent<engine::MeshRenderer>()->castShadows = false;
    EXPECT_GT(RegionMean(Draw(), 60, 32, 68, 38).r, 0.9f) << "a renderer that casts no shadow leaves the ground lit";
}

}  // namespace
