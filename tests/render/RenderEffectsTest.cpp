// Skinning, image effects, render textures, particles, lines and screenshots: what each adds to the picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/TempDir.h"
#include "engine/particles/Particles.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/PngSize.h"
#include "support/RenderTestSupport.h"

namespace {

using engine::Color;
using engine::Vector3;
using testing_support::ColorNear;
using testing_support::RegionMean;

// Gives the tests a red and blue scene whose colours are easy to tell apart once inverted, scaled
// or stretched. The regions they sample are in pixels, with rows counted from the top of the
// picture.
class RenderEffectsTest : public testing_support::RenderTest {
protected:
    // A red cube in the middle of a blue background.
    void RedCubeOnBlue() {
        m_Camera = MakeCamera({0, 0, -3}, Color(0, 0, 1));
        MakeCube({0, 0, 0}, MakeMaterial("Unlit/Color", Color::red()));
    }
    // Set by RedCubeOnBlue and null until then; tests that make their own camera leave it unused.
    engine::Camera* m_Camera = nullptr;
};

// A strip two units tall: its bottom and middle rows follow the root bone (index 0), its top row the tip bone, at
// `tipIndex` of the skin's bones (those between stand at the root). Bone matrices lie in rows of a texture, 256 to
// a row: a tip past the first row reads the second.
class SkinnedStripTest : public RenderEffectsTest, public ::testing::WithParamInterface<int> {};

// Draws the strip at rest, moves only the tip bone and draws again. The top must follow and the
// bottom must not, which fails if the matrix for the tip's index is read from the wrong place.
TEST_P(SkinnedStripTest, BendsWithItsBone) {
    const int tipIndex = GetParam();
    MakeCamera({0, 0, -2});
    auto mesh = std::make_shared<engine::Mesh>("Strip");
    // Rows are the outer loop, so vertices 0 and 1 are the bottom row, 2 and 3 the middle and 4
    // and 5 the top. The triangles below and the bone choice, i < 4, depend on this order.
    for (float y : {-1.0f, 0.0f, 1.0f})
        for (float x : {-0.5f, 0.5f}) mesh->vertices.push_back({x, y, 0});
    // Two triangles for the lower quad and two for the upper. They share vertices 2 and 3, so the
    // strip stays in one piece when the top moves.
    mesh->SetTriangles({0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3});
    mesh->RecalculateBounds();
    for (int i = 0; i < 6; ++i) {
        engine::BoneWeight weight;
        weight.boneIndex[0] = i < 4 ? 0 : tipIndex;
        // One bone carries the full weight of each vertex, so a vertex moves exactly as its bone
        // does.
        weight.weight[0] = 1;
        mesh->boneWeights.push_back(weight);
    }
    engine::GameObject* root = Make("Root");
    engine::GameObject* tip = Make("Tip");
    tip->transform().SetParent(&root->transform());
    tip->transform().SetLocalPosition({0, 1, 0});
    // Enough entries to make tipIndex valid, all the root at first, with the last then replaced by
    // the tip. For 300 that is 301 bones, and the tip's matrix is at place 300 - 256 = 44 of the
    // texture's second row.
    std::vector<engine::Transform*> bones(static_cast<std::size_t>(tipIndex) + 1, &root->transform());
    bones.back() = &tip->transform();
    // Must be taken while the bones are at rest. Each bind pose undoes its bone's rest position,
    // so bone and bind pose cancel out and the vertices are drawn where they were written until a
    // bone moves. There is one for each bone, in the same order.
    for (engine::Transform* bone : bones) mesh->bindposes.push_back(bone->worldToLocalMatrix());
    // The plain pointer is taken first because the move below empties the shared pointer; from
    // there on the world holds the mesh.
    engine::Mesh* strip = mesh.get();
    world.AddAsset(std::move(mesh));

    auto* skin = Make("Body")->AddComponent<engine::SkinnedMeshRenderer>();
    skin->sharedMesh = strip;
    for (engine::Transform* bone : bones) skin->bones.push_back(bone);
    skin->SetSharedMaterial(MakeMaterial("Unlit/Color", Color::red()));

    // Rest: the top row sits above the centre.
    auto image = Draw();
    EXPECT_TRUE(ColorNear(RegionMean(image, 62, 8, 66, 12), Color::red())) << "top of the strip at rest";
    EXPECT_TRUE(ColorNear(RegionMean(image, 62, 56, 66, 60), Color::red())) << "bottom of the strip";
    // The tip bone moves two units right: the strip's top follows, its bottom stays.
    tip->transform().SetLocalPosition({2, 1, 0});
    image = Draw();
    EXPECT_TRUE(ColorNear(RegionMean(image, 62, 8, 66, 12), Color::black())) << "the top has left the middle";
    EXPECT_TRUE(ColorNear(RegionMean(image, 104, 8, 110, 12), Color::red())) << "the top has gone right";
    EXPECT_TRUE(ColorNear(RegionMean(image, 62, 56, 66, 60), Color::red())) << "the bottom stays";
}

// 1 keeps the tip's matrix in the first row of the bone texture, and 300 puts it in the second.
INSTANTIATE_TEST_SUITE_P(TipBone, SkinnedStripTest, ::testing::Values(1, 300));

TEST_F(RenderEffectsTest, ASkinnedMeshFarFromItsRootBoneIsDrawnWhereItIs) {
    // A head-high quad on a root bone at hip height, as a body's head piece hangs on its hips: the bounds that
    // decide whether it is in view are the mesh's where the bones hold it, not shifted by the bone's own height.
    MakeCamera({0, 5, -2});
    auto mesh = std::make_shared<engine::Mesh>("Head");
    for (float y : {4.5f, 5.5f})
        for (float x : {-0.5f, 0.5f}) mesh->vertices.push_back({x, y, 0});
    mesh->SetTriangles({0, 2, 3, 0, 3, 1});
    mesh->RecalculateBounds();
    mesh->boneWeights.assign(4, engine::BoneWeight{});
    for (auto& weight : mesh->boneWeights) weight.weight[0] = 1;
    engine::GameObject* hips = Make("Hips");
    hips->transform().SetPosition({0, 2.5f, 0});
    // The bind pose takes the hips' height of 2.5 off again, so the quad is drawn at 4.5 to 5.5 as
    // written. Bounds that added the bone's height without it would span 7 to 8, well above a
    // camera at height 5, and the quad could be dropped as out of view.
    mesh->bindposes = {hips->transform().worldToLocalMatrix()};
    engine::Mesh* head = mesh.get();
    world.AddAsset(std::move(mesh));
    auto* skin = Make("Body")->AddComponent<engine::SkinnedMeshRenderer>();
    skin->sharedMesh = head;
    skin->bones = {&hips->transform()};
    // The root bone is named here because it is the one whose height must not shift the bounds.
    skin->rootBone = &hips->transform();
    skin->SetSharedMaterial(MakeMaterial("Unlit/Color", Color::red()));
    EXPECT_TRUE(ColorNear(RegionMean(Draw(), 60, 32, 68, 40), Color::red())) << "the quad is in front of the camera";
}

// While alive, one quality level of the test's making is in use (the levels are process-wide).
struct OneQualityLevel {
    // Both members are filled before the constructor's body runs, so they hold the levels from
    // before Use replaces them.
    std::vector<engine::QualityLevel> before = engine::QualitySettings::levels();
    int index = engine::QualitySettings::GetQualityLevel();
    explicit OneQualityLevel(const engine::QualityLevel& level) {
        engine::QualityLevels file;
        // The only level in the list is also the last, which is the start level when none is
        // named, so it is in use at once.
        file.levels = {level};
        engine::QualitySettings::Use(file);
    }
    ~OneQualityLevel() {
        engine::QualityLevels file;
        file.levels = before;
        engine::QualitySettings::Use(file);
        // After Use, which has just chosen a start level of its own.
        engine::QualitySettings::SetQualityLevel(index);
    }
};

// Pixels that are neither the cube's red nor the background's blue: the edge's blend.
int BlendedPixels(const engine::FrameImage& image) {
    int blended = 0;
    // Four bytes to a pixel, with red first and blue third.
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        const int red = image.rgba[i], blue = image.rgba[i + 2];
        // Both channels must be well away from their ends. Pure red (255, 0) and pure blue (0,
        // 255) fail the test, while an even mix near (128, 128) counts.
        if (red > 25 && red < 230 && blue > 25 && blue < 230) ++blended;
    }
    return blended;
}

TEST_F(RenderEffectsTest, ARenderScaleBelowOneDrawsSmallerAndStretchesThePictureOverTheScreen) {
    RedCubeOnBlue();
    // Drawn before the quarter level exists, so it shows the scene at the scale in use otherwise.
    const engine::FrameImage sharp = Draw();
    EXPECT_EQ(BlendedPixels(sharp), 0) << "at the screen's size the cube's edge is sharp";
    engine::QualityLevel quarter;
    quarter.name = "Quarter";
    // A 128 × 72 picture is drawn as 32 × 18, so each drawn pixel covers a block of 4 × 4 on the
    // screen, and smoothing between them spreads the cube's edge over several pixels.
    quarter.renderScale = 0.25f;
    OneQualityLevel level(quarter);
    const engine::FrameImage soft = Draw();
    // The picture handed back still has the screen's width; only the drawing behind it is smaller.
    // The regions below can therefore be the same as at full size.
    ASSERT_EQ(soft.width, testing_support::kImageWidth);
    EXPECT_TRUE(ColorNear(RegionMean(soft, 60, 32, 68, 40), Color::red())) << "the cube is where it was";
    EXPECT_TRUE(ColorNear(RegionMean(soft, 0, 0, 8, 8), Color(0, 0, 1))) << "and so is the background";
    EXPECT_GT(BlendedPixels(soft), 40) << "a picture a quarter the size, stretched, blends across the edge";
}

TEST_F(RenderEffectsTest, AQualityLevelDrawsOnlyTheImageEffectsItNames) {
    RedCubeOnBlue();
    m_Camera->imageEffects = {MakeMaterial("Hidden/Invert", Color::white())};
    engine::QualityLevel bloodOnly;
    bloodOnly.name = "Blood only";
    // A list that names anything keeps out every effect it does not name, and the camera's Invert
    // is not on it.
    bloodOnly.imageEffects = {"Hidden/BloodSplashEffect"};
    {
        // Lives only to the end of this block. The earlier levels are then back, and the same
        // camera with the same effect draws the negative below.
        OneQualityLevel level(bloodOnly);
        EXPECT_TRUE(ColorNear(RegionMean(Draw(), 56, 28, 72, 44), Color::red())) << "the negative is not drawn";
    }
    EXPECT_TRUE(ColorNear(RegionMean(Draw(), 56, 28, 72, 44), Color(0, 1, 1))) << "a level keeping all draws it";
}

TEST_F(RenderEffectsTest, ImageEffectsPassThePictureThroughTheirMaterialsInOrder) {
    RedCubeOnBlue();
    engine::Material* invert = MakeMaterial("Hidden/Invert", Color::white());
    m_Camera->imageEffects = {invert};
    auto image = Draw();
    EXPECT_TRUE(ColorNear(RegionMean(image, 56, 28, 72, 44), Color(0, 1, 1))) << "red turns cyan";
    EXPECT_TRUE(ColorNear(RegionMean(image, 0, 0, 8, 8), Color(1, 1, 0))) << "blue turns yellow";
    // The second pass reads what the first wrote: red (1, 0, 0) becomes cyan (0, 1, 1) and then
    // red again. Had both read the camera's picture, the result would be cyan.
    m_Camera->imageEffects = {invert, invert};
    EXPECT_TRUE(ColorNear(RegionMean(Draw(), 56, 28, 72, 44), Color::red())) << "twice inverted is the picture";
    // Half way between the colour and its negative: red gives 0.5 × 1 + 0.5 × 0 = 0.5, and the
    // other channels 0.5 × 0 + 0.5 × 1 = 0.5, so the cube turns grey.
    invert->SetFloat("_Amount", 0.5f);
    m_Camera->imageEffects = {invert};
    EXPECT_TRUE(ColorNear(RegionMean(Draw(), 56, 28, 72, 44), Color(0.5f, 0.5f, 0.5f))) << "the material's values reach the shader";
}

// A component-made effect, as the blood overlay is: it sets up its material each frame or skips the pass.
class TestInvertEffect : public engine::ImageEffect {
public:
    engine::Material* material = nullptr;
    // Counts the calls, so a test can tell a pass that was skipped from an effect that was never
    // asked.
    int prepared = 0;
    engine::Material* PrepareImageEffect() override {
        ++prepared;
        return material;
    }
};

TEST_F(RenderEffectsTest, ImageEffectComponentsRunAfterTheCameraHasDrawn) {
    RedCubeOnBlue();
    auto* effect = m_Camera->gameObject().AddComponent<TestInvertEffect>();
    EXPECT_TRUE(ColorNear(RegionMean(Draw(), 56, 28, 72, 44), Color::red())) << "no material: the pass is skipped";
    // One draw asks the effect exactly once, even though it returned null and its pass was
    // skipped.
    EXPECT_EQ(effect->prepared, 1);
    effect->material = MakeMaterial("Hidden/Invert", Color::white());
    EXPECT_TRUE(ColorNear(RegionMean(Draw(), 56, 28, 72, 44), Color(0, 1, 1)));
    effect->SetEnabled(false);
    EXPECT_TRUE(ColorNear(RegionMean(Draw(), 56, 28, 72, 44), Color::red()));
}

TEST_F(RenderEffectsTest, CameraWithARenderTextureDrawsIntoItAndMaterialsReadItByName) {
    RedCubeOnBlue();
    auto texture = std::make_shared<engine::RenderTexture>(32, 32);
    texture->name = "Test Monitor";
    // Kept because the world takes over the shared pointer on the next line, and both the camera
    // and ReadPixels need the texture afterwards.
    engine::RenderTexture* monitor = texture.get();
    world.AddAsset(std::move(texture));
    // A camera with a target no longer draws to the screen. As it is the only camera here, the
    // screen stays black.
    m_Camera->targetTexture = monitor;
    auto screen = Draw();
    EXPECT_TRUE(ColorNear(RegionMean(screen, 56, 28, 72, 44), Color::black())) << "no camera draws to the screen";
    auto pixels = renderer->ReadPixels(*monitor);
    ASSERT_EQ(pixels.width, 32);
    EXPECT_TRUE(ColorNear(RegionMean(pixels, 14, 14, 18, 18), Color::red()));
    EXPECT_TRUE(ColorNear(RegionMean(pixels, 0, 0, 3, 3), Color(0, 0, 1)));

    // A second camera shows the texture on a quad filling its view.
    MakeCamera({0, 0, 97}, Color::black());
    engine::Material* screenMaterial = MakeMaterial("Unlit/Texture", Color::white());
    // The material is given only the name, which has to match the one set on the render texture
    // above.
    screenMaterial->SetMainTexture("Test Monitor");
    MakeCube({0, 0, 100}, screenMaterial, {10, 10, 0.1f});
    auto shown = Draw();
    EXPECT_TRUE(ColorNear(RegionMean(shown, 60, 30, 68, 40), Color::red(), 0.1f));
}

TEST_F(RenderEffectsTest, ParticlesDrawAsQuadsOfTheirSizeAndColour) {
    MakeCamera({0, 0, -5});
    engine::GameObject* emitter = Make("Sparks");
    auto* system = emitter->AddComponent<engine::ParticleSystem>();
    system->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);  // played when added
    // With no speed the particle stays at the emitter, in the middle of the picture, where the
    // regions below look for it.
    system->startSpeed = 0;
    system->startSize = 1.5f;
    system->startColor = Color(1, 0.5f, 0);
    auto* particles = emitter->AddComponent<engine::ParticleSystemRenderer>();
    engine::Material* glow = MakeMaterial("Particles/Alpha", Color::white());
    // A white texture and a white material leave the particle's own colour as the only source of
    // colour.
    glow->SetTexture("_MainTex", "white");
    particles->SetSharedMaterial(glow);
    EXPECT_TRUE(ColorNear(RegionMean(Draw(), 60, 32, 68, 40), Color::black())) << "no particles yet";
    system->Emit(1);
    auto image = Draw();
    EXPECT_TRUE(ColorNear(RegionMean(image, 60, 32, 68, 40), Color(1, 0.5f, 0)));
    EXPECT_TRUE(ColorNear(RegionMean(image, 0, 0, 20, 72), Color::black())) << "a quad, not the screen";
    // Colour over lifetime: half way through, half way from opaque to clear.
    system->colorOverLifetime = true;
    system->colorOverLifetimeStart = Color(1, 1, 1, 1);
    system->colorOverLifetimeEnd = Color(1, 1, 1, 0);
    // Half the lifetime takes alpha half way from 1 to 0. The start colour (1, 0.5, 0) blended at
    // 0.5 over black then gives (0.5, 0.25, 0).
    system->Simulate(system->startLifetime / 2);
    // An ASSERT, because the next line reads the first particle and must not run on an empty list.
    ASSERT_EQ(system->particleCount(), 1);
    EXPECT_NEAR(system->particles()[0].color.a, 0.5f, 1e-4f);
    EXPECT_TRUE(ColorNear(RegionMean(Draw(), 60, 32, 68, 40), Color(0.5f, 0.25f, 0)));
}

TEST_F(RenderEffectsTest, LineRendererDrawsARibbonThroughItsPoints) {
    MakeCamera({0, 0, -5});
    auto* line = Make("Tracer")->AddComponent<engine::LineRenderer>();
    // The line runs across the view at height zero, which falls on row 36 of 72. Rows 35 to 37 lie
    // inside the ribbon, and rows 10 to 20 well above it.
    line->SetPositions({{-3, 0, 0}, {3, 0, 0}});
    line->SetWidth(0.4f);
    line->SetColor(Color::green());
    line->SetSharedMaterial(MakeMaterial("Particles/Alpha", Color::white()));
    line->sharedMaterial()->SetTexture("_MainTex", "white");
    auto image = Draw();
    EXPECT_TRUE(ColorNear(RegionMean(image, 30, 35, 98, 37), Color::green())) << "along the line";
    EXPECT_TRUE(ColorNear(RegionMean(image, 30, 10, 98, 20), Color::black())) << "above it";
}

TEST_F(RenderEffectsTest, DissolveTakesTheSurfaceAwayAsTheAmountRises) {
    MakeCamera({0, 0, -3});
    auto* settings = Make("Settings")->AddComponent<engine::RenderSettings>();
    // The scene has no light, so white ambient light is what makes the body show as white until it
    // dissolves.
    settings->ambientLight = Color::white();
    engine::Material* body = MakeMaterial("Dissolve", Color::white());
    // Flat noise makes the whole surface stay or go together, so the mean of a region is either
    // bright or black.
    body->SetTexture("_NoiseTex", "gray");  // every texel 0.5
    MakeCube({0, 0, 0}, body);
    body->SetFloat("_DissolveAmount", 0.08f);
    EXPECT_GT(RegionMean(Draw(), 56, 28, 72, 44).r, 0.9f) << "0.08 is the whole surface";
    body->SetFloat("_DissolveAmount", 1.0f);
    EXPECT_TRUE(ColorNear(RegionMean(Draw(), 56, 28, 72, 44), Color::black())) << "1 has dissolved it";
}

TEST_F(RenderEffectsTest, ScreenshotWithMultiplierTwoHasTwiceTheSizeAndTheSamePicture) {
    RedCubeOnBlue();
    renderer->Render(world, 128, 72);  // the screen's size, as a window's frame would set it
    tarrow_test::TempDir folder;
    const auto file = folder / "shot.png";
    ASSERT_TRUE(engine::ScreenCapture::CaptureScreenshot(file.string(), 2));
    auto size = testing_support::ReadPngSize(file);
    EXPECT_EQ(size.width, 256);
    EXPECT_EQ(size.height, 144);
    auto small = Draw(128, 72), large = Draw(256, 144);
    // Each 4 × 4 block of the small picture is held against the 8 × 8 block at twice its place in
    // the large one: (60, 32) against (120, 64). The wide tolerance allows for edges falling
    // differently at the two sizes.
    for (auto [x, y] : {std::pair{0, 0}, {60, 32}, {30, 10}, {100, 60}, {64, 36}})
        EXPECT_TRUE(ColorNear(RegionMean(large, x * 2, y * 2, x * 2 + 8, y * 2 + 8), RegionMean(small, x, y, x + 4, y + 4), 0.1f))
            << "region at " << x << ", " << y;
}

}  // namespace
