/*
 * Checks a surface's random choices and the loading of surfaces from asset files. Each choice
 * draws from its own list and moves the pick to the front, so the list itself remembers what came
 * last and the next draw skips it. The first tests fill lists by hand and follow that order. The
 * later ones load the shipped surfaces, then write faulty files to a temporary folder and read the
 * log for the reason each was refused.
 */
#include <gtest/gtest.h>

#include <set>

#include "audio/AudioTestSupport.h"
#include "data/DataTestTypes.h"
#include "data/TempDir.h"
#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Data.h"
#include "game/core/surface/SurfaceType.h"

namespace {

using namespace engine;
using Tarrow::Core::Surface::SurfaceType;

class SurfaceTypeTest : public ::testing::Test {
protected:
    // Makes a short tone under the given name and adds it to the world as an asset. The tests keep
    // the returned pointer while their lists refer to the clip.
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
    // Pairs each list with the method that must draw from it. Only that one list is filled on a
    // fresh surface, so a method reading another list would find it empty and return null.
    const std::pair<ClipList, ClipChoice> choices[] = {
        {&SurfaceType::m_FootstepsSounds, &SurfaceType::GetRandomWalkingFootsteps},
        {&SurfaceType::m_SprintingFootstepsSounds, &SurfaceType::GetRandomSprintingFootsteps},
        {&SurfaceType::m_JumpSounds, &SurfaceType::GetRandomJumpSound},
        {&SurfaceType::m_LandingSounds, &SurfaceType::GetRandomLandingSound},
        {&SurfaceType::m_SlidingSounds, &SurfaceType::GetRandomSlidingSound},
        {&SurfaceType::m_BulletImpactSound, &SurfaceType::GetRandomImpactSound},
    };
    auto a = Clip("a"), b = Clip("b"), c = Clip("c");
    // The rules on order hold for any seed. The fixed one makes the check that all three clips
    // turn up in 60 draws repeatable.
    Random::InitState(7);
    for (auto [list, choose] : choices) {
        SurfaceType surface;
        EXPECT_EQ((surface.*choose)(), nullptr);  // empty list
        (surface.*list) = {a.get()};
        EXPECT_EQ((surface.*choose)(), a.get());
        EXPECT_EQ((surface.*choose)(), a.get());  // one item: always that one
        (surface.*list) = {a.get(), b.get()};
        // With two items only the one at the back can be drawn. From {a, b} the pick is b, the
        // list becomes {b, a}, and the next pick is a; hence b on even turns.
        for (int i = 0; i < 10; ++i) EXPECT_EQ((surface.*choose)(), i % 2 == 0 ? b.get() : a.get());  // strict turns
        (surface.*list) = {a.get(), b.get(), c.get()};
        AudioClip* previous = a.get();  // item 0 is never the first pick
        std::set<AudioClip*> seen;
        for (int i = 0; i < 60; ++i) {
            AudioClip* picked = (surface.*choose)();
            EXPECT_NE(picked, previous);
            // The front place is the only record of the last pick that the next draw needs. Code
            // that reorders or refills the list between draws also changes which item is skipped.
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
    // No seed is needed: with two entries the back one is the only candidate, so the order is
    // fixed as second, then first.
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
    // A surface left at its defaults must stay between 0.75 and 1.5, both ends allowed.
    for (int i = 0; i < 200; ++i) {
        float size = surface.GetRandomDecalSize();
        EXPECT_GE(size, 0.75f);
        EXPECT_LE(size, 1.5f);
    }
    // A range whose ends meet leaves one possible size.
    surface.m_DecalSize = {1.0f, 1.0f};
    EXPECT_FLOAT_EQ(surface.GetRandomDecalSize(), 1.0f);
}

TEST_F(SurfaceTypeTest, ShippedSurfacesLoadWithTheirGeneratedClips) {
    for (const char* key : {"concrete", "metal", "wood", "dirt", "flesh"}) {
        SCOPED_TRACE(key);
        auto* surface = Assets::Load<SurfaceType>(std::string("data/surfaces/") + key);
        ASSERT_TRUE(surface);
        EXPECT_EQ(surface->name, key);
        EXPECT_EQ(surface->m_FootstepsSounds.size(), 4u);
        EXPECT_EQ(surface->m_SprintingFootstepsSounds.size(), 3u);
        EXPECT_EQ(surface->m_JumpSounds.size(), 1u);
        EXPECT_EQ(surface->m_LandingSounds.size(), 1u);
        EXPECT_EQ(surface->m_SlidingSounds.size(), 1u);
        EXPECT_EQ(surface->m_BulletImpactSound.size(), 3u);
        // This one is an assertion because the comparison further down reads entries 0 and 1.
        ASSERT_EQ(surface->m_BulletImpactMaterial.size(), 2u);
        for (const auto& material : surface->m_BulletImpactMaterial) {
            ASSERT_TRUE(material);
            EXPECT_EQ(material->shader, "Decal");
            // Searching backwards from position 0 can match only at the start, so a result of 0
            // means the name begins with the prefix, as in "textures/decals/metal_mark_".
            EXPECT_EQ(material->mainTexture().rfind(std::string("textures/decals/") + key + "_mark_", 0), 0u) << material->mainTexture();
            EXPECT_EQ(material->color(), Color::white());
        }
        // Two separate materials are needed for the decal choice to have something to alternate
        // between.
        EXPECT_NE(surface->m_BulletImpactMaterial[0].get(), surface->m_BulletImpactMaterial[1].get());
        EXPECT_LT(surface->m_DecalSize.x, surface->m_DecalSize.y);
        for (const auto& clip : surface->m_FootstepsSounds) {
            ASSERT_TRUE(clip);
            EXPECT_GT(clip->length(), 0.05f);
            EXPECT_LT(clip->length(), 1.0f);
        }
        // The clips and marks are named assets of their own: whoever names them gets these very ones.
        EXPECT_EQ(Assets::Load<AudioClip>(std::string("audio/") + key + "_jump.wav"), surface->m_JumpSounds[0].get());
        EXPECT_EQ(surface->m_JumpSounds[0]->name, std::string(key) + "_jump");
        EXPECT_EQ(Assets::Store().PathOf(surface->m_BulletImpactMaterial[0].get()).rfind("data/materials/", 0), 0u);
    }
    // The path with and without its extension must lead to the same object, not to two equal
    // copies.
    EXPECT_EQ(Assets::Load<SurfaceType>("data/surfaces/concrete.json"), Assets::Load<SurfaceType>("data/surfaces/concrete"));
}

// Faults of a surface file name the surface file, the field and what is wrong with the reference.
TEST_F(SurfaceTypeTest, BrokenSurfaceFilesSayWhatIsWrong) {
    tarrow_test::TempDir dir;
    tarrow_test::AssetFolder assets{dir / "assets"};
    // A real sound, so that the cases naming it fail because of how or where they refer to it and
    // not because of its content.
    const std::vector<std::uint8_t> wav = EncodeWav16(audiotest::ToneData(0.05f));
    assets.Write("audio/knock.wav", std::string(wav.begin(), wav.end()));
    assets.Write("audio/noise.wav", "not a sound");
    assets.Write("data/materials/mark.json", R"({"type": "Material", "fields": {"shader": "Decal"}})");
    auto fields = [](const std::string& inner) { return R"({"type": "SurfaceType", "fields": {)" + inner + "}}"; };
    const std::pair<std::string, const char*> cases[] = {
        {fields(R"("m_JumpSounds": [{"asset": "audio/none.wav"}])"), "m_JumpSounds: [0]: asset \"audio/none.wav\": missing file"},
        {fields(R"("m_JumpSounds": [{"asset": "audio/noise.wav"}])"), "asset \"audio/noise.wav\": neither a WAV nor an Ogg Vorbis file"},
        {fields(R"("m_JumpSounds": ["audio/knock.wav"])"), "m_JumpSounds: [0]: a reference is"},
        {fields(R"("m_JumpSounds": [{"asset": "data/materials/mark.json"}])"), "the referenced Material is not a AudioClip"},
        {fields(R"("m_BulletImpactMaterial": [{"asset": "audio/knock.wav"}])"), "the referenced AudioClip is not a Material"},
        {fields(R"("m_BulletImpactMaterial": [{"name": "M", "shader": "Decal"}])"), "m_BulletImpactMaterial: [0]: a reference is"},
        {fields(R"("m_Footsteps": [])"), "unknown field \"m_Footsteps\" of SurfaceType"},
        {fields(R"("m_BulletImpactVolume": "loud")"), "m_BulletImpactVolume:"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& [text, reason] = cases[i];
        SCOPED_TRACE(text);
        // Each case gets a path of its own, so an earlier load cannot answer for a later one.
        const std::string path = "data/surfaces/broken_" + std::to_string(i) + ".json";
        assets.Write(path, text);
        // A new capture for each case keeps the messages of one broken file from satisfying the
        // checks of the next.
        LogCapture log;
        EXPECT_FALSE(Assets::Load<SurfaceType>(path));
        std::string all;
        for (const auto& message : log.messages()) all += message.text + "\n";
        EXPECT_NE(all.find(path + ":1: /fields/"), std::string::npos) << all;
        EXPECT_NE(all.find(reason), std::string::npos) << all;
    }
    // A refused file must not leave a half-filled surface behind in the world.
    EXPECT_TRUE(world.FindObjectsOfTypeAll<SurfaceType>().empty());
    // The one good clip was loaded once, however many files named it.
    EXPECT_EQ(world.FindObjectsOfTypeAll<AudioClip>().size(), 1u);
}

}  // namespace
