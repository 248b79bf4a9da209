/*
 * Drives audio sources through a world's frames and checks both what they report and what the
 * loopback device mixed. Each frame is a world Step, which also advances the device by the frame's
 * time, so positions, fades and captured samples can be predicted from the number of steps. The
 * fixture builds a world with one listener at the origin on top of the shared loopback fixture and
 * takes it down before that fixture's own cleanup. Sources hold plain pointers to clips the
 * fixture owns, so the clips have to outlive the world.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/core/World.h"

namespace {

using namespace engine;
using audiotest::Rms;
using audiotest::ToneClip;

class AudioSourceTest : public audiotest::LoopbackFixture {
protected:
    void SetUp() override {
        LoopbackFixture::SetUp();
        // GTEST_SKIP in the base SetUp returns from that function alone, so without this check the
        // world would be built although the test is being skipped.
        if (IsSkipped()) return;
        world = std::make_unique<World>();
        ears = world->CreateGameObject("Ears");
        ears->AddComponent<AudioListener>();
        short_ = ToneClip("short", 0.1f);
        long_ = ToneClip("long", 1.0f);
    }
    void TearDown() override {
        // The world goes first, while the clips its sources point to still exist and before the
        // device's capture is switched off.
        world.reset();
        LoopbackFixture::TearDown();
    }
    AudioSource* MakeSource(const std::string& name, Vector3 position = {}) {
        GameObject* object = world->CreateGameObject(name);
        object->transform().SetPosition(position);
        auto* source = object->AddComponent<AudioSource>();
        // Sound then starts when the test calls Play, not when the source is enabled.
        source->playOnAwake = false;
        return source;
    }
    void Run(float seconds, float frame = 0.01f) {
        // The small margin absorbs rounding in the running sum of t: without it, five steps of
        // 0.01 could add up to just under 0.05 and bring a sixth frame.
        for (float t = 0; t < seconds - 1e-6f; t += frame) world->Step(frame);
    }
    std::unique_ptr<World> world;
    GameObject* ears = nullptr;
    // The only owners of the clips; sources receive get(). The trailing underscores are needed
    // because short and long are keywords.
    std::shared_ptr<AudioClip> short_, long_;
};

TEST_F(AudioSourceTest, PlaysForTheClipsLengthInStepWithFrames) {
    AudioSource* source = MakeSource("Source");
    source->clip = short_.get();
    std::uint64_t before = device->renderedFrames();
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    Run(0.05f);
    EXPECT_TRUE(source->isPlaying());
    // Five steps of 441 frames each.
    EXPECT_EQ(device->renderedFrames() - before, 2205u);  // 0.05 s at 44.1 kHz, no more, no less
    EXPECT_GT(Rms(device->TakeCapture()), 0.1f);
    Run(0.06f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, TimeScaleDoesNotSlowSound) {
    AudioSource* source = MakeSource("Source");
    source->clip = short_.get();
    Time::SetTimeScale(0);
    source->Play();
    Run(0.12f);
    // Put back before the check: the time scale is global and would otherwise carry over into
    // later tests.
    Time::SetTimeScale(1);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, DisabledSourceDoesNotPlayAndSaysSo) {
    AudioSource* source = MakeSource("Muted");
    source->clip = short_.get();
    source->SetEnabled(false);
    LogCapture log;
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(log.Contains("AudioSource on 'Muted': cannot play while disabled or inactive."));
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsOnEveryEnableAndDisableStops) {
    GameObject* object = world->CreateGameObject("Loop");
    // Inactive before the source is added, so the clip can be assigned ahead of the first enable,
    // the moment that starts it.
    object->SetActive(false);
    auto* source = object->AddComponent<AudioSource>();
    source->clip = long_.get();
    EXPECT_FALSE(source->isPlaying());
    object->SetActive(true);
    EXPECT_TRUE(source->isPlaying());
    object->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    object->SetActive(true);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsOverlapTheClipAndStopWithIt) {
    AudioSource* source = MakeSource("Gun");
    source->clip = long_.get();
    source->Play();
    Run(0.05f);
    device->TakeCapture();
    Run(0.05f);
    float alone = Rms(device->TakeCapture());
    // The clip has played 0.1 s, 44 whole periods of its 440 Hz tone, so the one-shots start in
    // phase with it and add to the level instead of cancelling.
    source->PlayOneShot(long_.get(), 1.0f);
    source->PlayOneShot(short_.get(), 1.0f);
    Run(0.05f);
    EXPECT_GT(Rms(device->TakeCapture()), alone * 1.2f);  // mixed on top, main clip not restarted
    EXPECT_NEAR(source->time(), 0.15f, 0.005f);
    // The short one-shot is only 0.05 s into its 0.1 s, so a Stop that ended the main clip alone
    // would still report playing.
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    source->PlayOneShot(short_.get(), 0.5f);
    EXPECT_TRUE(source->isPlaying());  // a one-shot alone counts as playing
    Run(0.12f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, ListenerPauseFreezesAllButThoseThatIgnoreIt) {
    AudioSource* music = MakeSource("Music");
    music->clip = long_.get();
    AudioSource* menu = MakeSource("Menu");
    menu->clip = long_.get();
    menu->ignoreListenerPause = true;
    music->Play();
    menu->Play();
    Run(0.1f);
    // Pauses for every source at once, not per source; the base fixture's TearDown lifts it even
    // if the test fails midway.
    AudioListener::SetPause(true);
    float at = music->time();
    Run(0.2f);
    EXPECT_TRUE(music->isPlaying());  // held, not stopped
    EXPECT_FLOAT_EQ(music->time(), at);
    // 0.1 s before the pause plus 0.2 s during it.
    EXPECT_NEAR(menu->time(), 0.3f, 0.005f);
    AudioSource* late = MakeSource("Late");
    late->clip = short_.get();
    late->Play();  // started during the pause: waits for the resume
    Run(0.2f);
    EXPECT_TRUE(late->isPlaying());
    AudioListener::SetPause(false);
    Run(0.05f);
    EXPECT_NEAR(music->time(), at + 0.05f, 0.005f);
    // 0.11 s since the resume, just over the late clip's 0.1 s. It had outlasted 0.2 s of pause,
    // so none of that time counted.
    Run(0.06f);
    EXPECT_FALSE(late->isPlaying());
}

TEST_F(AudioSourceTest, DistanceRollOffAndSpatialBlend) {
    // Level of a source ahead of the listener (so panning costs nothing), as a fraction of a flat one.
    auto level = [&](float blend, float distance) {
        AudioSource* source = MakeSource("Positioned", {0, 0, distance});
        source->clip = long_.get();
        source->spatialBlend = blend;
        source->rolloffMode = AudioRolloffMode::Linear;
        source->minDistance = 1;
        source->maxDistance = 3;
        source->Play();
        Run(0.05f);  // past the mixer's gain easing
        device->TakeCapture();
        Run(0.1f);
        auto mix = device->TakeCapture();
        source->Stop();
        // Combines the two channels by power, so a level split between them compares with one that
        // sits in a single channel.
        return std::hypot(Rms(mix, 0), Rms(mix, 1));
    };
    float flat = level(0.0f, 0.0f);
    struct Case { float blend, distance, expected; };
    // With distances 1 and 3, linear roll-off at 2 is (3 - 2) / (3 - 1) = 0.5. A blend of 0.5
    // lands halfway between that and the flat 1, at 0.75; a blend of 0 ignores distance
    // altogether.
    const Case cases[] = {{1.0f, 0.5f, 1.0f}, {1.0f, 2.0f, 0.5f}, {1.0f, 4.0f, 0.0f}, {0.0f, 4.0f, 1.0f}, {0.5f, 2.0f, 0.75f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "blend " << c.blend << " distance " << c.distance);
        EXPECT_NEAR(level(c.blend, c.distance) / flat, c.expected, 0.03f);
    }
}

TEST_F(AudioSourceTest, MixerGroupVolumeAndSnapshotTransition) {
    auto mixer = AudioMixer::CreateDefault();
    AudioMixerGroup* sfx = mixer->FindGroup("SFx");
    AudioMixerSnapshot* normal = mixer->FindSnapshot("Normal");
    AudioMixerSnapshot* quiet = mixer->AddSnapshot("Quiet");
    // The group's volume under "Quiet" is 0.25, against 1 under "Normal".
    mixer->SetSnapshotSettings(*quiet, *sfx, {0.25f, 1.0f});
    AudioSource* source = MakeSource("Routed");
    source->clip = long_.get();
    source->outputAudioMixerGroup = sfx;
    source->Play();
    Run(0.05f);
    device->TakeCapture();
    Run(0.05f);
    float loud = Rms(device->TakeCapture());
    // Over 0.1 s, so the 0.05 s run next reaches (1 + 0.25) / 2 = 0.625.
    quiet->TransitionTo(0.1f);
    Run(0.05f);
    EXPECT_NEAR(sfx->effective().volume, 0.625f, 0.01f);  // halfway there
    // Passes the end of the transition with 0.03 s to spare for the mixer's gain easing; the
    // capture of this stretch is dropped.
    Run(0.08f);
    device->TakeCapture();
    Run(0.05f);
    EXPECT_NEAR(Rms(device->TakeCapture()) / loud, 0.25f, 0.03f);
    normal->TransitionTo(0);
    EXPECT_FLOAT_EQ(sfx->effective().volume, 1.0f);
}

}  // namespace
