/*
 * Checks that a component turns physics impacts into a knock on the audio source of its own
 * object. Most tests hand a made-up collision straight to its handler and look at the source, and
 * the last one lets the physics step deliver a real impact. The manager, source and clip must be
 * in place before the first world step, because the component prepares its source then.
 */
#include <gtest/gtest.h>

#include "audio/AudioTestSupport.h"
#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "game/core/managers/AudioManager.h"
#include "game/core/utility/CollisionSound.h"

namespace {

using namespace engine;
using Tarrow::Core::CollisionSound;
using Tarrow::Core::Managers::AudioManager;

class CollisionSoundTest : public audiotest::LoopbackFixture {
protected:
    void SetUp() override {
        LoopbackFixture::SetUp();
        if (IsSkipped()) return;
        world = std::make_unique<World>();
        manager = world->CreateGameObject("AudioManager")->AddComponent<AudioManager>();
        // Set before the step below, since the prepared source volume includes it: 0.3 * 0.5 =
        // 0.15.
        manager->SetSFxVolume(0.5f);
        clip = audiotest::ToneClip("knock", 0.5f);
        crate = world->CreateGameObject("Crate");
        source = crate->AddComponent<AudioSource>();
        sound = crate->AddComponent<CollisionSound>();
        sound->m_CollisionSound = clip.get();
        other = world->CreateGameObject("Floor");
        world->Step(0.01f);  // Start
    }
    void TearDown() override {
        world.reset();
        LoopbackFixture::TearDown();
    }
    // Builds just the two collision fields these tests vary: the object hit and a downward
    // relative velocity whose length is the given speed.
    Collision Hit(float speed, GameObject* with) {
        Collision collision;
        collision.gameObject = with;
        collision.relativeVelocity = Vector3(0, -speed, 0);
        return collision;
    }
    std::unique_ptr<World> world;
    AudioManager* manager = nullptr;
    std::shared_ptr<AudioClip> clip;
    GameObject* crate = nullptr;
    GameObject* other = nullptr;
    AudioSource* source = nullptr;
    CollisionSound* sound = nullptr;
};

TEST_F(CollisionSoundTest, PreparesItsSourceBeforeTheFirstFrame) {
    EXPECT_EQ(sound->m_ColliderSource.get(), source);
    EXPECT_FALSE(source->playOnAwake);
    EXPECT_EQ(source->clip.get(), clip.get());
    EXPECT_FLOAT_EQ(source->volume, 0.3f * 0.5f);
}

TEST_F(CollisionSoundTest, OnlyImpactsFasterThanTheThresholdSound) {
    struct Case { float speed; bool player, ignore, plays; };
    const Case cases[] = {
        {0.2f, false, true, false}, {0.25f, false, true, false},  // must exceed, not reach
        {0.3f, false, true, true},  {5.0f, true, true, false},    // the player is ignored
        {5.0f, true, false, true},
    };
    GameObject* player = world->CreateGameObject("Player");
    player->SetTag("Player");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " player " << c.player);
        // No time passes between cases, so a knock started by one case would still be playing in
        // the next and hide a missing or unwanted sound.
        source->Stop();
        sound->m_IgnoreCharacter = c.ignore;
        sound->OnCollisionEnter(Hit(c.speed, c.player ? player : other));
        EXPECT_EQ(source->isPlaying(), c.plays);
    }
}

TEST_F(CollisionSoundTest, ASecondKnockRestartsTheSound) {
    sound->OnCollisionEnter(Hit(2, other));
    // 0.2 s is well inside the 0.5 s clip, so the second impact arrives while the first knock is
    // still playing.
    world->Step(0.2f);
    sound->OnCollisionEnter(Hit(2, other));
    EXPECT_NEAR(source->time(), 0.0f, 0.005f);
}

TEST_F(CollisionSoundTest, WithoutASourceItStaysSilentAndSaysSo) {
    GameObject* bare = world->CreateGameObject("Bare");
    auto* lonely = bare->AddComponent<CollisionSound>();
    LogCapture log;
    // The capture must exist before this step, which is when the new component looks for its
    // source and reports that there is none.
    world->Step(0.01f);
    EXPECT_TRUE(log.Contains("CollisionSound on 'Bare': no audio source on the object; impacts stay silent."));
    lonely->OnCollisionEnter(Hit(3, other));  // nothing to play, nothing fails
}

TEST_F(CollisionSoundTest, AFallingCrateKnocksOnTheFloor) {
    other->AddComponent<BoxCollider>()->size = {10, 1, 10};
    crate->transform().SetPosition({0, 2, 0});
    crate->AddComponent<BoxCollider>();
    crate->AddComponent<Rigidbody>();
    // Looks after each step and stops at the first sound. Over the full 60 steps, 1.2 s, the
    // half-second knock could already have ended by the time of the check.
    for (int i = 0; i < 60 && !source->isPlaying(); ++i) world->Step(0.02f);
    EXPECT_TRUE(source->isPlaying());
}

}  // namespace
