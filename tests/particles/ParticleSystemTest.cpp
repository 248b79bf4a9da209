// Particle systems in a stepped world: emission over the cycle, delay, lifetime, stopping and liveness.
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/particles/Particles.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

// Steps a test world through known spans of time and compares particle counts, positions and
// liveness with what the settings predict. The tests take their systems from Make, which sets up a
// short one-shot cycle, then override the fields under study before calling Play or Emit. Frames
// or Step moves time on, and the expectations read the state left behind. The time scale and the
// quality share are global, so the tests that change them put them back.
struct ParticleSystemTest : testing_support::WorldTest {
    // With these settings a full cycle emits about ten particles over 1 s, each living 0.5 s.
    // playOnAwake has to be set before the object is switched on, because enabling is what makes
    // such a system play. The call to the base Make is qualified because this overload hides it.
    ParticleSystem* Make(const std::string& name, bool playOnAwake = false) {
        // Configured while inactive, as a loaded scene object is, then switched on.
        GameObject* object = WorldTest::Make(name);
        object->SetActive(false);
        auto* system = object->AddComponent<ParticleSystem>();
        system->playOnAwake = playOnAwake;
        system->loop = false;
        system->duration = 1.0f;
        system->startLifetime = 0.5f;
        system->rateOverTime = 10.0f;
        object->SetActive(true);
        return system;
    }
};

}  // namespace

TEST_F(ParticleSystemTest, OneCycleEmitsAtItsRateThenDiesWhenTheLastParticleDoes) {
    ParticleSystem* system = Make("Burst");
    system->rateOverTime = 20.0f;
    system->Play();
    EXPECT_TRUE(system->IsAlive());
    // 51 frames make 1.02 s, one frame past the cycle, so rounding in the summed steps cannot
    // leave it unfinished.
    Frames(51, 0.02f);  // the 1 s cycle: 20 particles, each living 0.5 s
    EXPECT_FALSE(system->isEmitting());
    EXPECT_TRUE(system->IsAlive());
    // At 20 per second and 0.5 s of life about ten particles are in flight; the bound leaves room
    // for one more.
    EXPECT_LE(system->particleCount(), 11);
    // Another 0.52 s outlasts the 0.5 s lifetime, so even a particle born at the very end of the
    // cycle has expired.
    Frames(26, 0.02f);
    EXPECT_EQ(system->particleCount(), 0);
    EXPECT_FALSE(system->IsAlive());
    EXPECT_TRUE(system->isStopped());
}

TEST_F(ParticleSystemTest, StartDelayHoldsEmissionButCountsAsAlive) {
    ParticleSystem* system = Make("Delayed");
    system->startDelay = 0.5f;
    system->Play();
    // 0.4 s is still inside the 0.5 s delay: nothing has been emitted, yet the system must not
    // pass for finished.
    Frames(20, 0.02f);
    EXPECT_EQ(system->particleCount(), 0);
    EXPECT_TRUE(system->IsAlive());
    Frames(25, 0.02f);  // 0.3 s of emission at 10 per second
    EXPECT_EQ(system->particleCount(), 3);
}

TEST_F(ParticleSystemTest, ParticlesTravelAtTheStartSpeedAlongForward) {
    ParticleSystem* system = Make("Jet");
    // Without a cone there is no spread, so every particle takes the same path: 4 units per second
    // for 0.25 s ends at z = 1.
    system->coneAngle = 0.0f;
    system->startSpeed = 4.0f;
    system->startLifetime = 2.0f;
    system->Emit(3);
    EXPECT_EQ(system->particleCount(), 3);
    EXPECT_FALSE(system->isPlaying());
    Step(0.25f);
    for (const Particle& particle : system->particles()) EXPECT_EQ(particle.position, Vector3(0, 0, 1));
    // Three particles are still alive under the 2 s lifetime, so the cap of 4 lets only one of the
    // next ten in.
    system->maxParticles = 4;
    system->Emit(10);
    EXPECT_EQ(system->particleCount(), 4);
}

TEST_F(ParticleSystemTest, StopEndsEmissionOrClearsAsAsked) {
    ParticleSystem* looping = Make("Smoke");
    looping->loop = true;
    looping->Play();
    Frames(10, 0.05f);
    ASSERT_GT(looping->particleCount(), 0);
    looping->Stop();
    EXPECT_TRUE(looping->IsAlive());  // its particles live on
    // One second is twice the particle lifetime, so everything emitted before Stop has died.
    Frames(20, 0.05f);
    EXPECT_FALSE(looping->IsAlive());
    looping->Play();
    Frames(10, 0.05f);
    looping->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(looping->IsAlive());
}

TEST_F(ParticleSystemTest, ChildSystemsKeepTheParentAliveAndFollowPlay) {
    ParticleSystem* parent = Make("Explosion");
    ParticleSystem* child = Make("Sparks");
    // The child has to be parented before Play, which reaches down the hierarchy.
    child->transform().SetParent(&parent->transform());
    child->startLifetime = 3.0f;
    parent->Play();
    EXPECT_TRUE(child->isPlaying());
    // After 3 s the parent's last particle, gone by 1.5 s, is long dead, while those the child
    // emitted late in its 1 s cycle have up to another second to live.
    Frames(60, 0.05f);  // the parent's particles are gone, the child's still fly
    EXPECT_FALSE(parent->IsAlive(false));
    EXPECT_TRUE(parent->IsAlive(true));
    child->gameObject().SetActive(false);
    EXPECT_FALSE(parent->IsAlive(true));
}

TEST_F(ParticleSystemTest, PausedGameTimeFreezesParticles) {
    ParticleSystem* system = Make("Frozen");
    system->Emit(5);
    Time::SetTimeScale(0.0f);
    // These frames would be 5 s of unscaled time, ten times the lifetime, so surviving particles
    // show that ageing follows scaled time.
    Frames(100, 0.05f);
    EXPECT_EQ(system->particleCount(), 5);
    Time::SetTimeScale(1.0f);
}

TEST_F(ParticleSystemTest, PlayOnAwakePlaysWhenEnabled) {
    ParticleSystem* system = Make("Auto", true);
    EXPECT_TRUE(system->isPlaying());
    system->gameObject().SetActive(false);
    EXPECT_FALSE(system->IsAlive());
    // Enabling a second time must start it again, not only the first activation.
    system->gameObject().SetActive(true);
    EXPECT_TRUE(system->isPlaying());
}

// The quality level's particle share thins rates, bursts and the most particles kept, except for systems that
// do something beyond looks (qualityScaled off).
TEST_F(ParticleSystemTest, TheQualityShareThinsLookingSystemsAndSparesTheOthers) {
    // Reads the old share before the constructor body replaces it and restores it on every way out
    // of the test.
    struct ShareOf {
        float before = ParticleSystem::qualityShare();
        explicit ShareOf(float share) { ParticleSystem::SetQualityShare(share); }
        ~ShareOf() { ParticleSystem::SetQualityShare(before); }
    } half(0.5f);
    ParticleSystem* looks = Make("Smoke");
    ParticleSystem* hurts = Make("Turret shots");
    hurts->qualityScaled = false;
    for (ParticleSystem* system : {looks, hurts}) {
        system->rateOverTime = 40.0f;
        // A lifetime far beyond the test means no particle dies, so the counts equal what was
        // emitted.
        system->startLifetime = 10.0f;
        system->Play();
    }
    Frames(25, 0.02f);  // half the 1 s cycle
    EXPECT_NEAR(looks->particleCount(), 10, 1) << "half of 20";
    EXPECT_NEAR(hurts->particleCount(), 20, 1);

    for (ParticleSystem* system : {looks, hurts}) {
        system->Clear();
        system->maxParticles = 9;
    }
    looks->Emit(3);
    looks->Emit(3);
    EXPECT_EQ(looks->particleCount(), 3) << "bursts of 3 at half: one, then two, as the halves add up";
    looks->Emit(20);
    EXPECT_EQ(looks->particleCount(), 5) << "at most half of 9, rounded up";
    hurts->Emit(20);
    EXPECT_EQ(hurts->particleCount(), 9);
}
