/*
 * Drives the engine's mixer by hand: snapshots hold a volume and a low-pass value per group,
 * TransitionTo picks the snapshot to head for, and Advance moves the current values towards it.
 * The fixture gives settings to Stunned alone, so the tests can work out each blend from full
 * volume.
 */
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"

namespace {

class MixerStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        sfx = mixer.AddGroup("SFx");
        music = mixer.AddGroup("Music");
        normal = mixer.AddSnapshot("Normal");
        stunned = mixer.AddSnapshot("Stunned");
        mixer.SetSnapshotSettings(stunned, sfx, {0.2f, 0.1f});
        mixer.SetSnapshotSettings(stunned, music, {0.5f, 1.0f});
    }
    engine::MixerState mixer;
    int sfx = 0, music = 0, normal = 0, stunned = 0;
};

TEST_F(MixerStateTest, TimedTransitionMovesLinearlyAndEnds) {
    mixer.TransitionTo(stunned, 0.1f);
    EXPECT_TRUE(mixer.transitioning());
    // Halfway through the 0.1 s: volume 1 + (0.2 - 1) * 0.5 = 0.6, low-pass 1 + (0.1 - 1) * 0.5 =
    // 0.55.
    mixer.Advance(0.05f);
    EXPECT_NEAR(mixer.current(sfx).volume, 0.6f, 1e-5f);
    EXPECT_NEAR(mixer.current(sfx).lowPass, 0.55f, 1e-5f);
    mixer.Advance(0.06f);
    EXPECT_FALSE(mixer.transitioning());
    EXPECT_FLOAT_EQ(mixer.current(sfx).volume, 0.2f);
    EXPECT_FLOAT_EQ(mixer.current(music).volume, 0.5f);
}

TEST_F(MixerStateTest, NewTransitionStartsFromWhereTheOldOneGot) {
    mixer.TransitionTo(stunned, 1.0f);
    mixer.Advance(0.5f);  // SFx at 0.6
    mixer.TransitionTo(normal, 0.4f);
    // Halfway from 0.6 to Normal's 1 is 0.8; starting from Stunned's own 0.2 would give 0.6.
    mixer.Advance(0.2f);
    EXPECT_NEAR(mixer.current(sfx).volume, 0.8f, 1e-5f);
    mixer.TransitionTo(stunned, 0.0f);  // zero time: at once
    EXPECT_FLOAT_EQ(mixer.current(sfx).volume, 0.2f);
    EXPECT_FALSE(mixer.transitioning());
}

TEST_F(MixerStateTest, ParentsScaleTheirChildren) {
    int master = mixer.FindGroup("Master");
    int snapshot = mixer.AddSnapshot("Quiet");
    mixer.SetSnapshotSettings(snapshot, master, {0.5f, 0.3f});
    mixer.SetSnapshotSettings(snapshot, sfx, {0.5f, 1.0f});
    mixer.TransitionTo(snapshot, 0);
    // Master's volume multiplies in: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(mixer.effective(sfx).volume, 0.25f);
    EXPECT_FLOAT_EQ(mixer.effective(sfx).lowPass, 0.3f);
    EXPECT_FLOAT_EQ(mixer.effective(-1).volume, 1.0f);  // no group: untouched
    EXPECT_EQ(mixer.FindGroup("Nope"), -1);
    mixer.TransitionTo(42, 1.0f);  // unknown snapshot: ignored
    EXPECT_FALSE(mixer.transitioning());
}

}  // namespace
