// Baked crowds drawn for real: a baked copy shows the same picture as the skinned model playing the same clip,
// copies of one kind draw in one instanced call whatever each plays, each is culled by what its clip sweeps,
// and a dissolve amount set per copy keeps them together.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Anim.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Data.h"
#include "engine/render/BakedMeshRenderer.h"
#include "engine/render/Shader.h"
#include "support/RenderTestSupport.h"
#include "support/SkinnedRig.h"

using namespace engine;
using testing_support::BakeRig;
using testing_support::kImageHeight;
using testing_support::kImageWidth;
using testing_support::MakeSkinnedRig;
using testing_support::RegionMean;
using testing_support::SkinnedRig;

namespace {

struct BakedCrowdRenderingTest : testing_support::RenderTest {
    SkinnedRig rig = MakeSkinnedRig(world);
    std::shared_ptr<BakedAnimation> baked = BakeRig(rig);

    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped()) return;
        world.AddAsset(baked);
        rig.skin->SetSharedMaterial(MakeMaterial("Unlit/Color", Color::white()));
    }

    // A crowd copy of the rig at `position`, playing nothing until told.
    BakedMeshAnimator* Copy(Vector3 position, Material* material, Mesh* mesh = nullptr, BakedAnimation* animation = nullptr) {
        GameObject* object = Make("Copy");
        object->SetActive(false);
        object->transform().SetPosition(position);
        auto* animator = object->AddComponent<BakedMeshAnimator>();
        animator->bakedAnimation = animation ? animation : baked.get();
        animator->playAutomatically = false;
        auto* renderer = object->AddComponent<BakedMeshRenderer>();
        renderer->sharedMesh = mesh ? mesh : rig.mesh;
        renderer->SetSharedMaterial(material);
        object->SetActive(true);
        return animator;
    }

    // Pixels whose colours differ by more than half in some channel.
    static int Differing(const FrameImage& a, const FrameImage& b) {
        int count = 0;
        for (std::size_t i = 0; i + 3 < a.rgba.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                if (std::abs(static_cast<int>(a.rgba[i + c]) - static_cast<int>(b.rgba[i + c])) > 128) {
                    ++count;
                    break;
                }
        return count;
    }
    static int Lit(const FrameImage& image) {
        int count = 0;
        for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) count += image.rgba[i] > 128;
        return count;
    }
};

TEST_F(BakedCrowdRenderingTest, ABakedCopyShowsWhatTheSkinnedModelShowsAtTheSameTime) {
    MakeCamera({0, 0.4f, -1.6f});
    rig.root->transform().SetPositionAndRotation({0, -0.2f, 0}, Quaternion::Euler(0, 40, 0));
    BakedMeshAnimator* copy = Copy({0, -0.2f, 0}, MakeMaterial("Unlit/Color", Color::white()));
    copy->transform().SetRotation(Quaternion::Euler(0, 40, 0));
    struct Case {
        const char* clip;  // "" plays nothing: the bind pose
        float time;
        bool onFrame;  // at a baked frame (1/30 s apart), or between two
    } cases[] = {{"Bend", 0.3f, true}, {"Bend", 0.6123f, false}, {"Fall", 0.2f, true}, {"Fall", 0.3123f, false}, {"", 0, true}};
    for (const Case& c : cases) {
        if (*c.clip) {
            rig.animator->SetEnabled(true);
            rig.animator->Play(c.clip, 0, c.time / (std::string(c.clip) == "Bend" ? 1.0f : 0.5f));
            rig.animator->Update(0);
        } else {
            rig.animator->SetEnabled(false);  // back to the rest pose
        }
        copy->gameObject().SetActive(false);
        rig.skin->SetEnabled(true);
        const FrameImage skinned = Draw();
        rig.skin->SetEnabled(false);
        copy->gameObject().SetActive(true);
        if (*c.clip) copy->Play(c.clip, c.time);
        const FrameImage crowd = Draw();
        EXPECT_GT(Lit(skinned), 80) << c.clip << " " << c.time;
        // Between frames the bones' matrices are blended rather than their rotations: a few millimetres apart on
        // this rig's fastest motions, a few edge pixels here.
        EXPECT_LE(Differing(skinned, crowd), c.onFrame ? 2 : Lit(skinned) / 10) << c.clip << " at " << c.time << " s";
    }
}

TEST_F(BakedCrowdRenderingTest, FiveHundredCopiesOfTwoKindsDrawInTwoCallsWhateverEachPlays) {
    MakeCamera({0, 0, -30});
    SkinnedRig other = MakeSkinnedRig(world, 3);
    auto otherBaked = BakeRig(other);
    world.AddAsset(otherBaked);
    Material* flesh = MakeMaterial("Standard", Color(0.6f, 0.5f, 0.4f));
    Random::InitState(5);
    std::vector<BakedMeshAnimator*> crowd;
    for (int i = 0; i < 500; ++i) {
        const Vector3 at(static_cast<float>(i % 25) - 12, static_cast<float>(i / 25) * 0.6f - 6, 0);
        BakedMeshAnimator* copy = i % 2 ? Copy(at, flesh) : Copy(at, flesh, other.mesh, otherBaked.get());
        copy->randomStartOffset = true;
        copy->PlayRandom({"Bend", "Fall"});
        crowd.push_back(copy);
    }
    rig.root->SetActive(false);
    other.root->SetActive(false);
    Frames(3);
    renderer->Render(world, kImageWidth, kImageHeight);
    EXPECT_EQ(renderer->LastFrameStats().visibleRenderers, 500);
    EXPECT_EQ(renderer->LastFrameStats().drawCalls, 2);
    EXPECT_EQ(renderer->LastFrameStats().triangles, 250 * 128 + 250 * 96);

    // Each copy is culled on its own: those moved behind the camera are not drawn, the others still in two calls.
    for (int i = 0; i < 500; i += 4) crowd[static_cast<std::size_t>(i)]->transform().SetPosition({0, 0, -60});
    renderer->Render(world, kImageWidth, kImageHeight);
    EXPECT_EQ(renderer->LastFrameStats().visibleRenderers, 375);
    EXPECT_EQ(renderer->LastFrameStats().drawCalls, 2);
}

TEST_F(BakedCrowdRenderingTest, FiveHundredOfTheGamesUndeadOfTwoKindsDrawInTwoCalls) {
    MakeCamera({0, 4, -20}, Color(0.2f, 0.2f, 0.3f));
    MakeLight(LightType::Directional, {0, 0, 0}, {40, 160, 0});  // from behind the camera, onto their faces
    rig.root->SetActive(false);
    GameObject* walker = Assets::LoadTemplate("templates/crowd/Walker.json");
    GameObject* runner = Assets::LoadTemplate("templates/crowd/Runner.json");
    ASSERT_TRUE(walker && runner);
    for (int i = 0; i < 500; ++i)
        Object::Instantiate(i % 2 ? *walker : *runner, Vector3(static_cast<float>(i % 25) - 12, 0, static_cast<float>(i / 25)),
                            Quaternion::Euler(0, 180, 0));
    Frames(2);
    renderer->Render(world, kImageWidth, kImageHeight);
    EXPECT_EQ(renderer->LastFrameStats().visibleRenderers, 500);
    EXPECT_EQ(renderer->LastFrameStats().drawCalls, 2);
    // And it shows: a good share of the picture is undead rather than background.
    const FrameImage image = Draw();
    int undead = 0;
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        undead += std::abs(static_cast<int>(image.rgba[i + 2]) - 77) > 20 || std::abs(static_cast<int>(image.rgba[i]) - 51) > 20;
    EXPECT_GT(undead, kImageWidth * kImageHeight / 40);
}

TEST_F(BakedCrowdRenderingTest, ACopyIsCulledByWhatItsClipSweeps) {
    MakeCamera({0, 0, 0});
    rig.root->SetActive(false);
    // Standing just behind the camera: only "Fall" swings it over towards +z, in front of the near plane.
    BakedMeshAnimator* copy = Copy({0, 0, -0.7f}, MakeMaterial("Unlit/Color", Color::white()));
    struct Case {
        const char* clip;
        int visible;
    } cases[] = {{"", 0}, {"Bend", 0}, {"Fall", 1}};
    for (const Case& c : cases) {
        if (*c.clip) copy->Play(c.clip, 0.0f);
        renderer->Render(world, kImageWidth, kImageHeight);
        EXPECT_EQ(renderer->LastFrameStats().visibleRenderers, c.visible) << c.clip;
    }
}

TEST_F(BakedCrowdRenderingTest, EachCopyDissolvesByItsOwnAmountInOneDraw) {
    ASSERT_TRUE(Shader::Exists("Dissolve"));
    MakeCamera({0, 0.3f, -2});
    MakeLight(LightType::Directional, {0, 0, 0}, {30, 0, 0});
    rig.root->SetActive(false);
    Material* dissolving = MakeMaterial("Dissolve", Color::white());
    BakedMeshAnimator* whole = Copy({-0.5f, -0.2f, 0}, dissolving);
    BakedMeshAnimator* gone = Copy({0.5f, -0.2f, 0}, dissolving);
    whole->GetComponent<BakedMeshRenderer>()->SetInstanceFloat("_DissolveAmount", 0.08f);
    gone->GetComponent<BakedMeshRenderer>()->SetInstanceFloat("_DissolveAmount", 1.0f);
    renderer->Render(world, kImageWidth, kImageHeight);
    EXPECT_EQ(renderer->LastFrameStats().drawCalls, 1);
    EXPECT_EQ(renderer->LastFrameStats().visibleRenderers, 2);
    // The copies stand at x = ∓0.5, about 16 pixels either side of the centre.
    auto left = [](const FrameImage& image) { return RegionMean(image, 40, 16, 58, 56); };
    auto right = [](const FrameImage& image) { return RegionMean(image, 70, 16, 88, 56); };
    const FrameImage image = Draw();
    EXPECT_GT(left(image).r, 0.05f);
    EXPECT_LT(right(image).r, 0.001f) << "a copy dissolved away leaves the background";
    // Back at 0.08 it is whole again.
    gone->GetComponent<BakedMeshRenderer>()->SetInstanceFloat("_DissolveAmount", 0.08f);
    EXPECT_NEAR(right(Draw()).r, left(image).r, 0.03f);
    // Without its own value a copy shows its material's.
    dissolving->SetFloat("_DissolveAmount", 1.0f);
    Renderer* plain = Copy({0, -0.2f, 0}, dissolving)->GetComponent<BakedMeshRenderer>();
    EXPECT_EQ(plain->FindInstanceFloat("_DissolveAmount"), nullptr);
    whole->gameObject().SetActive(false);
    gone->gameObject().SetActive(false);
    EXPECT_LT(RegionMean(Draw(), 0, 0, kImageWidth, kImageHeight).r, 0.001f);
}

TEST_F(BakedCrowdRenderingTest, AMeshTheAnimationDoesNotFitDrawsUnanimatedAndSaysSoOnce) {
    MakeCamera({0, 0.4f, -1.6f});
    rig.root->SetActive(false);
    SkinnedRig longer = MakeSkinnedRig(world, 6);  // bones 4 and 5 are not in the four-bone bake
    longer.root->SetActive(false);
    LogCapture log;
    BakedMeshAnimator* copy = Copy({0, -0.2f, 0}, MakeMaterial("Unlit/Color", Color::white()), longer.mesh);
    copy->Play("Fall", 0.5f);
    EXPECT_GT(Lit(Draw()), 150);
    Draw();
    EXPECT_EQ(log.Count("Mesh \"RigTube\" names bones that baked animation \"RigBaked\" (4 bones) does not have", LogLevel::Error), 1);
}

}  // namespace
