/*
 * Checks the arithmetic of positional sound directly, with no device or world: first the loss of
 * level with distance, then how the blend mixes that loss with a flat sound and which direction
 * the listener hears.
 */
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"

namespace {

using engine::AudioRolloffMode;

TEST(AudioSpatial, RollOffBetweenTheDistances) {
    struct Case { AudioRolloffMode mode; float distance, expected; };
    // Linear falls from 1 at distance 1 to 0 at distance 3 and is held at those ends; logarithmic
    // is at half level at twice the minimum distance and does not rise above 1 closer in.
    const Case cases[] = {
        {AudioRolloffMode::Linear, 0.5f, 1.0f},  {AudioRolloffMode::Linear, 1.0f, 1.0f},
        {AudioRolloffMode::Linear, 2.0f, 0.5f},  {AudioRolloffMode::Linear, 3.0f, 0.0f},
        {AudioRolloffMode::Linear, 30.0f, 0.0f}, {AudioRolloffMode::Logarithmic, 2.0f, 0.5f},
        {AudioRolloffMode::Logarithmic, 0.2f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_FLOAT_EQ(engine::DistanceAttenuation(c.mode, c.distance, 1.0f, 3.0f), c.expected);
    }
    // Equal or inverted distances must not divide by zero.
    EXPECT_FLOAT_EQ(engine::DistanceAttenuation(AudioRolloffMode::Linear, 2.0f, 2.0f, 1.0f), 1.0f);
    // With the maximum below the minimum the roll-off becomes a step: full level up to the minimum
    // distance of 2, nothing beyond it.
    EXPECT_FLOAT_EQ(engine::DistanceAttenuation(AudioRolloffMode::Linear, 2.5f, 2.0f, 1.0f), 0.0f);
}

TEST(AudioSpatial, BlendMovesBetweenFlatAndPositional) {
    engine::Vector3 source{2, 0, 0}, listener{0, 0, 0};
    auto flat = engine::MixSpatial(source, listener, engine::Quaternion::identity(), 0.0f, AudioRolloffMode::Linear, 1, 3);
    EXPECT_FLOAT_EQ(flat.gain, 1.0f);
    // A flat sound has a zero direction, so it favours no side.
    EXPECT_FLOAT_EQ(flat.direction.magnitude(), 0.0f);
    auto half = engine::MixSpatial(source, listener, engine::Quaternion::identity(), 0.5f, AudioRolloffMode::Linear, 1, 3);
    EXPECT_FLOAT_EQ(half.gain, 0.75f);  // halfway between 1 and the roll-off's 0.5
    auto full = engine::MixSpatial(source, listener, engine::Quaternion::identity(), 1.0f, AudioRolloffMode::Linear, 1, 3);
    EXPECT_FLOAT_EQ(full.gain, 0.5f);
    EXPECT_NEAR(full.direction.x, 1.0f, 1e-5f);
    // The listener turned to face the source hears it straight ahead.
    auto facing = engine::MixSpatial(source, listener, engine::Quaternion::Euler(0, 90, 0), 1.0f, AudioRolloffMode::Linear, 1, 3);
    // Turning 90 degrees about y points the listener's forward axis, z, along world x, where the
    // source is. The direction is given in the listener's own frame, so it moves from x to z.
    EXPECT_NEAR(facing.direction.z, 1.0f, 1e-5f);
}

}  // namespace
