/*
 * Drives the audio manager through a real world and mixer on a loopback audio device, and reads
 * playhead times, volumes and pool contents back from the sources it creates. Each test starts
 * with a fresh world holding one manager and a player object. Named emitters are registered first
 * and then addressed by name, while one-shot sounds go through a separate pool of at most 32
 * sources. Playback advances as the world is stepped, so tests that depend on a clip's position or
 * end must run the world first.
 */
#include <gtest/gtest.h>

#include "audio/AudioTestSupport.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "game/core/managers/AudioManager.h"

namespace {

using namespace engine;
using Tarrow::Core::Managers::AudioCategory;
using Tarrow::Core::Managers::AudioEmitter;
using Tarrow::Core::Managers::AudioManager;
using audiotest::ToneClip;

// Rebuilds world, mixer, manager and clips for each test. The manager and player are raw pointers
// into the world, so they are valid until TearDown resets it.
class AudioManagerTest : public audiotest::LoopbackFixture {
protected:
    void SetUp() override {
        LoopbackFixture::SetUp();
        // The base fixture can skip the test, but a skip does not leave this function by itself.
        // Without the return, the rest would go on building a world and clips.
        if (IsSkipped()) return;
        world = std::make_unique<World>();
        mixer = AudioMixer::CreateDefault();
        GameObject* object = world->CreateGameObject("AudioManager");
        manager = object->AddComponent<AudioManager>();
        // The groups are assigned by hand before any emitter is registered, because tests compare
        // a new source's output group with them.
        manager->m_SfxMixer = mixer->FindGroup("SFx");
        manager->m_MusicMixer = mixer->FindGroup("Music");
        player = world->CreateGameObject("Player");
        // The lengths matter: a one-second clip is still playing after the runs of up to 0.45 s
        // used below, while the 0.1 s clip ends within a single Run(0.15f).
        longClip = ToneClip("long", 1.0f);
        otherClip = ToneClip("other", 1.0f);
        shortClip = ToneClip("short", 0.1f);
    }
    void TearDown() override {
        // The world goes first so that its audio sources are destroyed while the base fixture's
        // audio set-up still exists. After a skipped SetUp the pointer is null and the reset does
        // nothing.
        world.reset();
        LoopbackFixture::TearDown();
    }
    void Run(float seconds) {
        // Adding 0.01f repeatedly drifts slightly, so the small margin stops an extra step when
        // the sum lands just below the target. Run(0.2f) therefore makes 20 steps, not 21.
        for (float t = 0; t < seconds - 1e-6f; t += 0.01f) world->Step(0.01f);
    }
    AudioEmitter* Feet() {
        // A second call under this name returns the existing emitter while its source is alive,
        // and builds a new source once that object has been destroyed.
        return manager->RegisterSource("[AudioEmitter] CharacterFeet", &player->transform(), AudioCategory::SFx, 1, 3, 0.3f);
    }
    std::unique_ptr<World> world;
    std::shared_ptr<AudioMixer> mixer;
    AudioManager* manager = nullptr;
    GameObject* player = nullptr;
    std::shared_ptr<AudioClip> longClip, otherClip, shortClip;
};

TEST_F(AudioManagerTest, TheFirstRegistrantDecidesTheEmitter) {
    GameObject* other = world->CreateGameObject("Other");
    AudioEmitter* first = manager->RegisterSource("[AudioEmitter] CharacterGeneric", &player->transform(),
                                                  AudioCategory::SFx, 1, 3, 0.3f);
    // Every argument but the name differs from the first call, so any value taken over from this
    // one would show in the checks below.
    AudioEmitter* second = manager->RegisterSource("[AudioEmitter] CharacterGeneric", &other->transform(),
                                                   AudioCategory::Music, 10, 25, 0.0f);
    ASSERT_EQ(first, second);
    EXPECT_TRUE(manager->ContainsSource("[AudioEmitter] CharacterGeneric"));
    AudioSource& source = *first->m_Source;
    EXPECT_EQ(source.gameObject().name, "[AudioEmitter] CharacterGeneric");
    EXPECT_EQ(source.transform().parent(), &player->transform());
    EXPECT_EQ(source.transform().localPosition(), Vector3::zero());
    EXPECT_EQ(first->m_Category, AudioCategory::SFx);
    EXPECT_FLOAT_EQ(source.minDistance, 1);
    EXPECT_FLOAT_EQ(source.maxDistance, 3);
    EXPECT_FLOAT_EQ(source.spatialBlend, 0.3f);
    EXPECT_EQ(source.rolloffMode, AudioRolloffMode::Linear);
    EXPECT_EQ(source.outputAudioMixerGroup.get(), manager->SFxMixer());
}

TEST_F(AudioManagerTest, CategoriesPickMixerGroupAndVolume) {
    // Three different volumes make a mix-up between categories visible: a clip played at 0.8
    // should come out at 0.4 for effects, 0.2 for voice and 0.6 for music.
    manager->SetSFxVolume(0.5f);
    manager->SetVoiceVolume(0.25f);
    manager->SetMusicVolume(0.75f);
    struct Case { AudioCategory category; AudioMixerGroup* group; float volume; };
    const Case cases[] = {
        {AudioCategory::SFx, manager->SFxMixer(), 0.5f},
        {AudioCategory::Voice, manager->SFxMixer(), 0.25f},  // voice plays through the effects group
        {AudioCategory::Music, manager->MusicMixer(), 0.75f},
    };
    for (const Case& c : cases) {
        // The name must differ per category, since registering a known name would return the
        // earlier emitter with its earlier category.
        std::string name = "Emitter " + std::to_string(static_cast<int>(c.category));
        SCOPED_TRACE(name);
        AudioEmitter* emitter = manager->RegisterSource(name, &player->transform(), c.category, 1, 3, 0);
        EXPECT_EQ(emitter->m_Source->outputAudioMixerGroup.get(), c.group);
        EXPECT_FLOAT_EQ(emitter->GetVolume(0.8f), 0.8f * c.volume);
        manager->Play(name, longClip.get(), 0.8f);
        EXPECT_TRUE(emitter->IsPlaying());
        EXPECT_FLOAT_EQ(emitter->m_Source->volume, 0.8f * c.volume);
    }
    // An out-of-range category value is heard at 0.
    AudioEmitter* odd = manager->RegisterSource("Odd", &player->transform(), static_cast<AudioCategory>(7), 1, 3, 0);
    EXPECT_FLOAT_EQ(odd->GetVolume(1.0f), 0.0f);
}

TEST_F(AudioManagerTest, VolumesAreClampedAndAppliedWhenAClipStarts) {
    const std::pair<float, float> cases[] = {{-1.0f, 0.0f}, {0.4f, 0.4f}, {3.0f, 1.0f}};
    for (auto [set, stored] : cases) {
        manager->SetSFxVolume(set);
        manager->SetVoiceVolume(set);
        manager->SetMusicVolume(set);
        EXPECT_FLOAT_EQ(manager->SFxVolume(), stored);
        EXPECT_FLOAT_EQ(manager->VoiceVolume(), stored);
        EXPECT_FLOAT_EQ(manager->MusicVolume(), stored);
    }
    manager->SetSFxVolume(1.0f);
    AudioEmitter* feet = Feet();
    // The source gets 0.5 * 1.0 = 0.5 here. If the later change to 0.1 reached a playing source,
    // it would read 0.05.
    feet->Play(longClip.get(), 0.5f);
    manager->SetSFxVolume(0.1f);
    EXPECT_FLOAT_EQ(feet->m_Source->volume, 0.5f);  // already playing: untouched
}

TEST_F(AudioManagerTest, PlayLeavesTheSameClipRunningForcePlayRestartsIt) {
    AudioEmitter* feet = Feet();
    manager->Play("[AudioEmitter] CharacterFeet", longClip.get(), 1);
    // Moves the playhead away from zero, so that a restart can be told from a clip left running.
    // The 0.005 tolerance is half a step.
    Run(0.2f);
    manager->Play("[AudioEmitter] CharacterFeet", longClip.get(), 1);
    EXPECT_NEAR(feet->m_Source->time(), 0.2f, 0.005f);  // not restarted
    manager->ForcePlay("[AudioEmitter] CharacterFeet", longClip.get(), 1);
    EXPECT_NEAR(feet->m_Source->time(), 0.0f, 0.005f);
    Run(0.1f);
    manager->Play("[AudioEmitter] CharacterFeet", otherClip.get(), 1);  // another clip starts at once
    EXPECT_EQ(feet->m_Source->clip.get(), otherClip.get());
    EXPECT_NEAR(feet->m_Source->time(), 0.0f, 0.005f);
    manager->Stop("[AudioEmitter] CharacterFeet");
    EXPECT_FALSE(feet->IsPlaying());
    Run(0.05f);
    // The source still holds this clip, so the clip alone does not decide whether Play leaves it
    // running; the source must be playing as well.
    manager->Play("[AudioEmitter] CharacterFeet", otherClip.get(), 1);  // stopped: same clip starts again
    EXPECT_TRUE(feet->IsPlaying());
}

// The expected results follow (start - value) / start, held between 0 and the maximum and then
// scaled by the effects volume. For 40 and 30 that is 10 / 40 = 0.25, times 0.8 = 0.2. A value
// beyond start gives 0, and -40 gives 2, which is held to 1.
TEST_F(AudioManagerTest, CalculateVolumeByPercent) {
    manager->SetSFxVolume(0.8f);
    AudioEmitter* feet = Feet();
    struct Case { float start, value, max, expected; };
    const Case cases[] = {
        {40, 10, 0.5f, 0.5f * 0.8f},   // 0.75 held to the maximum
        {40, 30, 0.5f, 0.25f * 0.8f},
        {40, 40, 0.5f, 0.0f},
        {40, 55, 0.5f, 0.0f},
        {40, -40, 1.0f, 1.0f * 0.8f},
        {0, 10, 1.0f, 0.0f},           // no range: silent, not NaN
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ", " << c.value << ", " << c.max);
        float result = manager->CalculateVolumeByPercent("[AudioEmitter] CharacterFeet", c.start, c.value, c.max);
        EXPECT_FLOAT_EQ(result, c.expected);
        // The call also writes its result to the source, even though no clip is playing.
        EXPECT_FLOAT_EQ(feet->m_Source->volume, c.expected);
    }
}

TEST_F(AudioManagerTest, MissingEmitterOrClipIsLoggedAndNothingPlays) {
    AudioEmitter* feet = Feet();
    LogCapture log;
    const std::string message = "AudioManager: AudioSource 'Nobody' was not found.";
    manager->Play("Nobody", longClip.get(), 1);
    manager->ForcePlay("Nobody", longClip.get(), 1);
    EXPECT_FLOAT_EQ(manager->CalculateVolumeByPercent("Nobody", 1, 0, 1), 0.0f);
    manager->Stop("Nobody");
    // One error for each of the four calls above: Play, ForcePlay, CalculateVolumeByPercent and
    // Stop.
    EXPECT_EQ(log.Count(message, LogLevel::Error), 4);
    EXPECT_EQ(manager->GetSource("Nobody"), nullptr);
    EXPECT_FALSE(manager->ContainsSource("Nobody"));
    log.Clear();
    manager->GetSource("Nobody");
    EXPECT_EQ(log.messages().size(), 0u);  // a plain lookup is quiet

    manager->Play("[AudioEmitter] CharacterFeet", nullptr, 1);
    // Called on the emitter itself, so the missing clip must be reported without the manager's
    // lookup in between; the count of two covers both routes.
    feet->ForcePlay(nullptr, 1);
    EXPECT_EQ(log.Count("AudioManager: AudioClip '' was not found.", LogLevel::Error), 2);
    EXPECT_FALSE(feet->IsPlaying());
}

TEST_F(AudioManagerTest, PlayClipAtPointConfiguresAPoolSource) {
    manager->SetSFxVolume(0.5f);
    manager->PlayClipAtPoint(nullptr, {1, 2, 3}, 1, 10, 1, 1);
    EXPECT_TRUE(manager->m_InstancedSources.empty());  // no clip: nothing at all
    // Distances, volume and blend all differ, so swapped arguments would be caught. The volume
    // becomes 0.6 * 0.5 = 0.3, and the object name prints the position with two decimals.
    manager->PlayClipAtPoint(longClip.get(), {1, 2, 3.5f}, 2, 20, 0.6f, 0.9f);
    ASSERT_EQ(manager->m_InstancedSources.size(), 1u);
    AudioSource& source = *manager->m_InstancedSources[0];
    EXPECT_EQ(source.gameObject().name, "Generic Source [Position (1.00, 2.00, 3.50)]");
    EXPECT_EQ(source.transform().parent(), nullptr);
    EXPECT_EQ(source.transform().position(), Vector3(1, 2, 3.5f));
    EXPECT_FLOAT_EQ(source.volume, 0.3f);
    EXPECT_FLOAT_EQ(source.minDistance, 2);
    EXPECT_FLOAT_EQ(source.maxDistance, 20);
    EXPECT_FLOAT_EQ(source.spatialBlend, 0.9f);
    EXPECT_EQ(source.rolloffMode, AudioRolloffMode::Linear);
    EXPECT_EQ(source.outputAudioMixerGroup.get(), manager->SFxMixer());
    EXPECT_TRUE(source.isPlaying());
}

TEST_F(AudioManagerTest, The33rdAnd34thOneShotsCutOffIndex0ThenIndex1) {
    for (int i = 0; i < 32; ++i) manager->PlayClipAtPoint(longClip.get(), {static_cast<float>(i), 0, 0}, 1, 10, 1, 1);
    ASSERT_EQ(manager->m_InstancedSources.size(), 32u);
    // Remembers the sources in pool order, so later checks can tell a reused source from a
    // replaced one.
    std::vector<AudioSource*> pool;
    for (auto& source : manager->m_InstancedSources) pool.push_back(source.get());
    // At 0.3 s all 32 one-second clips are still playing, which forces the next request to cut one
    // off.
    Run(0.3f);
    manager->PlayClipAtPoint(shortClip.get(), {100, 0, 0}, 1, 10, 1, 1);
    EXPECT_EQ(manager->m_InstancedSources.size(), 32u);  // the pool never grows past 32
    EXPECT_EQ(pool[0]->clip.get(), shortClip.get());
    EXPECT_NEAR(pool[0]->time(), 0.0f, 0.005f);
    EXPECT_EQ(pool[0]->gameObject().name, "Generic Source [Position (100.00, 0.00, 0.00)]");
    EXPECT_EQ(pool[1]->clip.get(), longClip.get());
    manager->PlayClipAtPoint(shortClip.get(), {200, 0, 0}, 1, 10, 1, 1);
    EXPECT_EQ(pool[1]->clip.get(), shortClip.get());
    EXPECT_NEAR(pool[1]->time(), 0.0f, 0.005f);
    // The index names the next source to cut off: 0 and 1 have been taken, so 2 is next.
    EXPECT_EQ(manager->m_LastPlayedIndex, 2);
    // Once a source is free again it is taken first, before any busy one is cut off.
    Run(0.15f);
    // The two short clips have ended after 0.15 s, while the long ones are at 0.45 s. Index 0 is
    // the first free source, and taking it does not move the cut-off index.
    EXPECT_EQ(manager->GetAvailableSource(), pool[0]);
    EXPECT_EQ(manager->m_LastPlayedIndex, 2);
}

TEST_F(AudioManagerTest, InstanceIsTheLatestManagerUntilItIsDestroyed) {
    EXPECT_EQ(AudioManager::Instance(), manager);
    auto* second = world->CreateGameObject("Second")->AddComponent<AudioManager>();
    EXPECT_EQ(AudioManager::Instance(), second);
    // The first manager is still alive here, yet it does not become the instance again. Immediate
    // destruction lets this be checked without stepping the world.
    Object::DestroyImmediate(&second->gameObject());
    EXPECT_EQ(AudioManager::Instance(), nullptr);
}

TEST_F(AudioManagerTest, AnEmitterWhoseObjectWasDestroyedIsMadeAgain) {
    AudioEmitter* feet = Feet();
    // Destroys the object behind the manager's back, so the name stays registered with a source
    // that is gone.
    Object::DestroyImmediate(&feet->m_Source->gameObject());
    LogCapture log;
    manager->Play("[AudioEmitter] CharacterFeet", longClip.get(), 1);  // says so, does not crash
    EXPECT_TRUE(log.Contains("AudioManager: AudioSource '[AudioEmitter] CharacterFeet' no longer exists."));
    AudioEmitter* again = Feet();
    // Registering again has to supply a live source; this is the exception to the rule that the
    // first registration stands.
    ASSERT_TRUE(again->m_Source);
    again->Play(longClip.get(), 1);
    EXPECT_TRUE(again->IsPlaying());
}

}  // namespace
