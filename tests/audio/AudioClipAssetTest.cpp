// Sound files as named assets: the audio module's loaders behind {"asset": "audio/....wav"}.
#include <gtest/gtest.h>

#include <filesystem>

#include "audio/AudioTestSupport.h"
#include "data/DataTestTypes.h"
#include "data/TempDir.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Data.h"

namespace {

using engine::AudioClip;
using engine::Assets;

// Each test gets a fresh asset folder holding one generated WAV file and one stored Ogg file, and
// a world to load them into.
class AudioClipAssetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Half a second at the default 44100 Hz, 22050 samples, which is what the first test
        // expects to read back.
        const std::vector<std::uint8_t> wav = engine::EncodeWav16(audiotest::ToneData(0.5f));
        assets.Write("audio/tone.wav", std::string(wav.begin(), wav.end()));
        // The Ogg file is taken from the folder of this source file through __FILE__, so the
        // source tree has to be reachable when the test runs.
        std::filesystem::copy_file(std::filesystem::path(__FILE__).parent_path() / "data/tone.ogg",
                                   assets.root() / "audio/tone.ogg");
    }
    // Declared before the asset folder, whose path is built from it. Destruction goes the other
    // way, so the world is gone before the folders.
    tarrow_test::TempDir dir;
    tarrow_test::AssetFolder assets{dir / "assets"};
    engine::World world;
};

TEST_F(AudioClipAssetTest, WavAndOggFilesLoadAsClipsNamedAfterTheFile) {
    struct Case {
        const char* path;
        float length;
        int frequency;
    };
    for (Case c : {Case{"audio/tone.wav", 0.5f, 44100}, Case{"audio/tone.ogg", 0.25f, 22050}}) {
        SCOPED_TRACE(c.path);
        AudioClip* clip = Assets::Load<AudioClip>(c.path);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name, "tone");
        // The length is compared with a tolerance, the frequency exactly.
        EXPECT_NEAR(clip->length(), c.length, 0.01f);
        EXPECT_EQ(clip->frequency(), c.frequency);
        EXPECT_EQ(Assets::Load<AudioClip>(std::string("./") + c.path), clip);  // the same path, loaded once
        EXPECT_EQ(Assets::Store().PathOf(clip), c.path);
    }
    // Each file was asked for twice, under two spellings, yet two clips exist rather than four.
    EXPECT_EQ(world.FindObjectsOfTypeAll<AudioClip>().size(), 2u);
}

TEST_F(AudioClipAssetTest, ClipsNamedByManyFilesAreOneAsset) {
    assets.Write("scenes/Hall.json", R"({"objects": [
        {"name": "Radio", "components": [{"type": "AudioSource", "fields": {"clip": {"asset": "audio/tone.wav"}}}]},
        {"name": "Alarm", "components": [{"type": "AudioSource", "fields": {"clip": {"asset": "audio/tone.wav"}}}]}]})");
    engine::DataErrors errors;
    auto package = engine::ReadScenePackage(assets.root(), "scenes/Hall.json", errors);
    ASSERT_TRUE(package);
    // The sound file is already in the package before BuildScene is called.
    EXPECT_TRUE(package->files.count("audio/tone.wav"));  // read ahead with the scene
    engine::SceneBuild build = Assets::Store().BuildScene(*package, errors);
    ASSERT_TRUE(build) << (errors.empty() ? "" : errors.front().ToString());
    std::vector<engine::GameObject*> roots = build.roots();
    // Stops the test here if the count is wrong, since roots[0] and roots[1] are indexed below.
    ASSERT_EQ(roots.size(), 2u);
    AudioClip* radio = roots[0]->GetComponent<engine::AudioSource>()->clip.get();
    ASSERT_TRUE(radio);
    EXPECT_EQ(roots[1]->GetComponent<engine::AudioSource>()->clip.get(), radio);
    // Loading by path after the build finds the clip the scene made, not a second copy.
    EXPECT_EQ(Assets::Load<AudioClip>("audio/tone.wav")->GetInstanceID(), radio->GetInstanceID());
}

TEST_F(AudioClipAssetTest, AMissingClipSaysItIsMadeByTheBuild) {
    engine::LogCapture log;
    EXPECT_FALSE(Assets::Load<AudioClip>("audio/wood_step_9.wav"));
    EXPECT_TRUE(log.Contains("audio/wood_step_9.wav: missing file (the game's clips are made at build time"));
    EXPECT_TRUE(log.Contains("--target audio_assets"));
    // Starts with the marker of an Ogg page but has no valid page behind it, so the refusal must
    // come from reading the stream and not from a missing file.
    assets.Write("audio/broken.ogg", "OggS and nothing more");
    // Drops the first load's messages, so the next check sees what the broken file caused.
    log.Clear();
    EXPECT_FALSE(Assets::Load<AudioClip>("audio/broken.ogg"));
    EXPECT_TRUE(log.Contains("audio/broken.ogg: not a readable Ogg Vorbis stream"));
    // Neither failed load leaves a half-made clip in the world.
    EXPECT_TRUE(world.FindObjectsOfTypeAll<AudioClip>().empty());
}

}  // namespace
