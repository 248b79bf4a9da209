#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "audio/AudioTestSupport.h"
#include "engine/core/Core.h"
#include "game/core/surface/SurfaceType.h"

namespace {

using namespace engine;
using Tarrow::Core::Surface::SurfaceType;

class SurfaceTypeTest : public ::testing::Test {
protected:
    std::shared_ptr<AudioClip> Clip(const std::string& name) {
        auto clip = audiotest::ToneClip(name, 0.01f);
        world.AddAsset(clip);
        return clip;
    }
    World world;
};

using ClipChoice = AudioClip* (SurfaceType::*)();
using ClipList = std::vector<Ref<AudioClip>> SurfaceType::*;

TEST_F(SurfaceTypeTest, EveryClipChoiceNeverRepeatsThePreviousOne) {
    const std::pair<ClipList, ClipChoice> choices[] = {
        {&SurfaceType::m_FootstepsSounds, &SurfaceType::GetRandomWalkingFootsteps},
        {&SurfaceType::m_SprintingFootstepsSounds, &SurfaceType::GetRandomSprintingFootsteps},
        {&SurfaceType::m_JumpSounds, &SurfaceType::GetRandomJumpSound},
        {&SurfaceType::m_LandingSounds, &SurfaceType::GetRandomLandingSound},
        {&SurfaceType::m_SlidingSounds, &SurfaceType::GetRandomSlidingSound},
        {&SurfaceType::m_BulletImpactSound, &SurfaceType::GetRandomImpactSound},
    };
    auto a = Clip("a"), b = Clip("b"), c = Clip("c");
    Random::InitState(7);
    for (auto [list, choose] : choices) {
        SurfaceType surface;
        EXPECT_EQ((surface.*choose)(), nullptr);  // empty list
        (surface.*list) = {a.get()};
        EXPECT_EQ((surface.*choose)(), a.get());
        EXPECT_EQ((surface.*choose)(), a.get());  // one item: always that one
        (surface.*list) = {a.get(), b.get()};
        for (int i = 0; i < 10; ++i) EXPECT_EQ((surface.*choose)(), i % 2 == 0 ? b.get() : a.get());  // strict turns
        (surface.*list) = {a.get(), b.get(), c.get()};
        AudioClip* previous = a.get();  // item 0 is never the first pick
        std::set<AudioClip*> seen;
        for (int i = 0; i < 60; ++i) {
            AudioClip* picked = (surface.*choose)();
            EXPECT_NE(picked, previous);
            EXPECT_EQ((surface.*list)[0].get(), picked);  // the choice moves to the front
            seen.insert(picked);
            previous = picked;
        }
        EXPECT_EQ(seen.size(), 3u);
    }
}

TEST_F(SurfaceTypeTest, DecalMaterialAndParticleChoicesToo) {
    SurfaceType surface;
    auto first = std::make_shared<Material>("first"), second = std::make_shared<Material>("second");
    surface.m_BulletImpactMaterial = {first.get(), second.get()};
    EXPECT_EQ(surface.GetRandomDecalMaterial(), second.get());
    EXPECT_EQ(surface.GetRandomDecalMaterial(), first.get());
    GameObject* spark = world.CreateGameObject("Spark");
    GameObject* dust = world.CreateGameObject("Dust");
    EXPECT_EQ(surface.GetRandomImpactParticle(), nullptr);
    surface.m_BulletImpactParticle = {spark, dust};
    EXPECT_EQ(surface.GetRandomImpactParticle(), dust);
    EXPECT_EQ(surface.GetRandomImpactParticle(), spark);
}

TEST_F(SurfaceTypeTest, DecalSizeStaysWithinItsRange) {
    SurfaceType surface;
    for (int i = 0; i < 200; ++i) {
        float size = surface.GetRandomDecalSize();
        EXPECT_GE(size, 0.75f);
        EXPECT_LE(size, 1.5f);
    }
    surface.m_DecalSize = {1.0f, 1.0f};
    EXPECT_FLOAT_EQ(surface.GetRandomDecalSize(), 1.0f);
}

TEST_F(SurfaceTypeTest, ShippedSurfacesLoadWithTheirGeneratedClips) {
    for (const char* key : {"concrete", "metal", "wood", "dirt", "flesh"}) {
        SCOPED_TRACE(key);
        std::string error;
        auto surface = SurfaceType::Load(std::string("data/surfaces/") + key + ".json", world, error);
        ASSERT_TRUE(surface) << error;
        EXPECT_EQ(surface->name, key);
        EXPECT_EQ(surface->m_FootstepsSounds.size(), 4u);
        EXPECT_EQ(surface->m_SprintingFootstepsSounds.size(), 3u);
        EXPECT_EQ(surface->m_JumpSounds.size(), 1u);
        EXPECT_EQ(surface->m_LandingSounds.size(), 1u);
        EXPECT_EQ(surface->m_SlidingSounds.size(), 1u);
        EXPECT_EQ(surface->m_BulletImpactSound.size(), 3u);
        ASSERT_EQ(surface->m_BulletImpactMaterial.size(), 2u);
        EXPECT_EQ(surface->m_BulletImpactMaterial[0]->shader, "Decal");
        EXPECT_FALSE(surface->m_BulletImpactMaterial[0]->mainTexture().empty());
        EXPECT_LT(surface->m_DecalSize.x, surface->m_DecalSize.y);
        for (const auto& clip : surface->m_FootstepsSounds) {
            ASSERT_TRUE(clip);
            EXPECT_GT(clip->length(), 0.05f);
            EXPECT_LT(clip->length(), 1.0f);
        }
    }
    // Clips are shared between loads, not read twice.
    std::string error;
    auto again = SurfaceType::Load("data/surfaces/concrete.json", world, error);
    auto first = SurfaceType::Load("data/surfaces/concrete.json", world, error);
    EXPECT_EQ(again->m_JumpSounds[0].get(), first->m_JumpSounds[0].get());
}

std::string Fields(const std::string& inner) { return R"({"type": "SurfaceType", "fields": {)" + inner + "}}"; }

TEST_F(SurfaceTypeTest, BrokenSurfaceFilesSayWhatIsWrong) {
    const std::pair<std::string, const char*> cases[] = {
        {"[]", "not a JSON object"},
        {R"({"type": "GunData", "fields": {}})", "\"type\" must be \"SurfaceType\""},
        {R"({"type": "SurfaceType"})", "\"fields\" must be an object"},
        {Fields(R"("m_Footsteps": [])"), "unknown field \"m_Footsteps\" in SurfaceType"},
        {Fields(R"("m_JumpSounds": ["audio/none.wav"])"), "m_JumpSounds: [0]: audio/none.wav: cannot be opened"},
        {Fields(R"("m_JumpSounds": [3])"), "m_JumpSounds: [0]: a clip is named by its asset path"},
        {Fields(R"("m_BulletImpactVolume": "loud")"), "m_BulletImpactVolume:"},
        {Fields(R"("m_BulletImpactMaterial": [{"shader": "Decal"}])"), "a material is an object with a \"name\""},
        {Fields(R"("m_BulletImpactMaterial": [{"name": "M", "floats": {"_X": "y"}}])"), "floats._X: wrong kind of value"},
        {Fields(R"("m_BulletImpactParticle": ["Spark"])"), "m_BulletImpactParticle: [0]: a surface file can refer to clips and materials only"},
    };
    auto path = std::filesystem::temp_directory_path() / "tarrow_surface_test.json";
    for (const auto& [text, reason] : cases) {
        SCOPED_TRACE(text);
        std::ofstream(path) << text;
        std::string error;
        EXPECT_FALSE(SurfaceType::Load(path.string(), world, error));
        EXPECT_EQ(error.rfind(path.string() + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
    std::filesystem::remove(path);
}

}  // namespace
