#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "game/core/weapons/Explosion.h"
#include "game/interfaces/Interfaces.h"
#include "engine/audio/Audio.h"
#include "engine/scene/Scene.h"
#include "game/core/managers/AudioEmitter.h"
#include "game/core/managers/AudioManager.h"
#include "game/core/player/DamageHandler.h"
#include "game/core/player/HealthController.h"
#include "game/player/TestRangeFixture.h"
#include "physics/PhysicsFixture.h"

namespace {

using namespace engine;
using Tarrow::Core::Weapons::Explosion;

// Records what a blast did to its object.
class BlastReceiver : public Behaviour, public Tarrow::Interfaces::IExplosionDamageable,
                      public Tarrow::Interfaces::IStunnable {
public:
    std::vector<float> deafness;
    std::vector<float> damage;
    Vector3 centre;
    Vector3 hitPosition;
    void DeafnessEffect(float intensity) override { deafness.push_back(intensity); }
    void ExplosionDamage(float amount, Vector3 targetPosition, Vector3 hit) override {
        damage.push_back(amount);
        centre = targetPosition;
        hitPosition = hit;
    }
};

class ExplosionTest : public physics_test::PhysicsTest {
protected:
    static constexpr float kRadius = 10;
    static constexpr float kForce = 35;
    static constexpr float kDamage = 120;

    BlastReceiver* Target(const std::string& name, Vector3 position) {
        return Box(name, position)->AddComponent<BlastReceiver>();
    }
    void Blast(Vector3 centre = {}, bool ignoreCover = false) {
        Explosion::CalculateExplosionDamage(kRadius, kForce, kDamage, centre, ignoreCover);
    }
};

// Full at the centre, half at half the radius, nothing past it.
TEST_F(ExplosionTest, DeafnessAndDamageFallOffLinearlyToTheRadius) {
    struct Case {
        const char* name;
        Vector3 position;
        bool reached;
        float intensity;
    };
    const Case cases[] = {
        {"centre", {0, 0, 0}, true, 1.0f},
        {"half radius", {0, 0, 5}, true, 0.5f},
        {"three quarters", {-7.5f, 0, 0}, true, 0.25f},
        {"beyond", {0, 0, 12}, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlastReceiver* target = Target(c.name, c.position + Vector3{0, 0, 40});
        Blast({0, 0, 40});
        if (!c.reached) {
            EXPECT_TRUE(target->deafness.empty());
            EXPECT_TRUE(target->damage.empty());
        } else {
            ASSERT_EQ(target->deafness.size(), 1u);
            EXPECT_NEAR(target->deafness[0], c.intensity, 1e-4f);
            ASSERT_EQ(target->damage.size(), 1u);
            EXPECT_NEAR(target->damage[0], c.intensity * kDamage, 1e-2f);
            EXPECT_EQ(target->centre, (Vector3{0, 0, 40}));
        }
        Object::DestroyImmediate(&target->gameObject());
    }
}

// The point reported struck lies on the target's near face, seen from the centre.
TEST_F(ExplosionTest, ReportsThePointWhereTheSightLineStruck) {
    BlastReceiver* target = Target("Target", {4, 0, 0});
    Blast();
    ASSERT_EQ(target->damage.size(), 1u);
    EXPECT_NEAR(target->hitPosition.x, 3.5f, 1e-3f);
}

// A wall between the blast and the target: deafened, but neither hurt nor pushed.
TEST_F(ExplosionTest, AWallShieldsDamageAndPushButNotDeafness) {
    GameObject* wall = Box("Wall", {0, 0, 3}, {6, 6, 0.5f});
    wall->isStatic = true;
    BlastReceiver* target = Target("Behind", {0, 0, 5});
    Rigidbody* body = Body(&target->gameObject());
    body->useGravity = false;
    BlastReceiver* open = Target("In the open", {0, 0, -5});
    Step(0.02f);

    Blast();
    ASSERT_EQ(target->deafness.size(), 1u);
    EXPECT_NEAR(target->deafness[0], 0.5f, 1e-4f);
    EXPECT_TRUE(target->damage.empty());
    EXPECT_EQ(body->velocity(), Vector3::zero());
    ASSERT_EQ(open->damage.size(), 1u);  // the wall shields one side only
    EXPECT_NEAR(open->damage[0], 60.0f, 1e-2f);

    // Cover ignored, the wall stands for nothing.
    Blast({}, true);
    ASSERT_EQ(target->damage.size(), 1u);
    EXPECT_NEAR(target->damage[0], 60.0f, 1e-2f);
}

// Bodies fly away from the centre with impulse intensity × force; kinematic bodies and the player stay.
TEST_F(ExplosionTest, BodiesArePushedAwayButNotThePlayerNorKinematicOnes) {
    Rigidbody* crate = Body(Box("Crate", {2.5f, 0, 0}), 2.0f);
    Rigidbody* kinematic = Body(Box("Kinematic", {0, 0, 2.5f}));
    kinematic->isKinematic = true;
    GameObject* player = Box("Player", {-5, 0, 0});
    player->SetTag("Player");
    Rigidbody* playerBody = Body(player);
    auto* playerReceiver = player->AddComponent<BlastReceiver>();
    for (Rigidbody* b : {crate, kinematic, playerBody}) b->useGravity = false;
    Step(0.02f);

    Blast();
    // 0.75 × 35 / mass 2 along +x.
    EXPECT_NEAR(crate->velocity().x, 0.75f * kForce / 2.0f, 1e-3f);
    EXPECT_NEAR(crate->velocity().y, 0.0f, 1e-4f);
    EXPECT_EQ(kinematic->velocity(), Vector3::zero());
    EXPECT_EQ(playerBody->velocity(), Vector3::zero());
    ASSERT_EQ(playerReceiver->damage.size(), 1u);  // his own grenade still hurts and deafens him
    EXPECT_NEAR(playerReceiver->damage[0], 60.0f, 1e-2f);
    EXPECT_EQ(playerReceiver->deafness.size(), 1u);

    Frames(10);
    EXPECT_GT(crate->transform().position().x, 2.5f);
}

// Static scenery inside the radius is left alone, deafness included.
TEST_F(ExplosionTest, StaticObjectsAreIgnored) {
    BlastReceiver* target = Target("Static", {0, 0, 2});
    target->gameObject().isStatic = true;
    Blast();
    EXPECT_TRUE(target->deafness.empty());
    EXPECT_TRUE(target->damage.empty());
}

// A collider reaching into the sphere from an object whose position lies outside: nothing of the blast is left
// for it. It is neither deafened, nor hurt (a body part is not healed above full, and says nothing), nor pulled
// toward the centre.
TEST_F(ExplosionTest, AColliderReachingInFromOutsideIsLeftAlone) {
    GameObject* big = Box("Big", {11, 0, 0}, {4, 1, 1});
    auto* receiver = big->AddComponent<BlastReceiver>();
    Rigidbody* body = Body(big);
    body->useGravity = false;

    GameObject* managers = Make("Managers");
    managers->AddComponent<Tarrow::Core::Managers::AudioManager>();
    GameObject* player = Make("Player");
    player->transform().SetPosition({0, 0, -11});
    auto* health = player->AddComponent<Tarrow::Core::Player::HealthController>();
    GameObject* legs = Box("Legs", {0, 0, -11}, {1, 1, 4});
    legs->transform().SetParent(&player->transform());
    auto* part = legs->AddComponent<Tarrow::Core::Player::DamageHandler>();
    health->RegisterBodyPart(part);
    SoundData silence;
    silence.samples.assign(4410, 0.0f);
    auto ouch = std::make_shared<AudioClip>("ouch", silence);
    world.AddAsset(ouch);
    health->m_DamageSounds.emplace_back(ouch.get());
    int damageEvents = 0;
    health->DamageEvent.Subscribe([&](Vector3) { ++damageEvents; });
    Step(0.02f);

    Blast();
    EXPECT_TRUE(receiver->deafness.empty());
    EXPECT_TRUE(receiver->damage.empty());
    EXPECT_EQ(body->velocity(), Vector3::zero());
    EXPECT_FLOAT_EQ(part->CurrentVitality(), part->m_Vitality);
    EXPECT_EQ(damageEvents, 0);
    ASSERT_NE(health->m_PlayerHealthSource, nullptr);
    EXPECT_FALSE(health->m_PlayerHealthSource->IsPlaying()) << "no pain sound";
}

// Only the first 128 colliders reported by the overlap are affected.
TEST_F(ExplosionTest, AtMostTheFirst128CollidersAreAffected) {
    std::vector<BlastReceiver*> targets;
    for (int i = 0; i < 140; ++i)
        targets.push_back(Target("T" + std::to_string(i), {static_cast<float>(i % 14) - 7.0f, 4.0f,
                                                          static_cast<float>(i / 14) - 5.0f}));
    Step(0.02f);
    Blast();
    int deafened = 0;
    for (BlastReceiver* t : targets) deafened += !t->deafness.empty();
    EXPECT_EQ(deafened, Explosion::k_MaxColliders);
}

// In the test range's blast yard, a grenade among the crates scatters them, and someone crouching behind the
// wall is deafened but unhurt.
TEST_F(ExplosionTest, TheTestRangeWallShieldsTheSpotBehindItFromBlastsAmongTheCrates) {
    auto& scenes = world.GetSubsystem<SceneManager>();
    ASSERT_TRUE(scenes.Load("TestRange"));
    scenes.FinishPendingLoad();
    GameObject* spot = world.Find("Spot Blast Wall");
    ASSERT_NE(spot, nullptr);
    BlastReceiver* hiding = Target("Hiding", spot->transform().position() + Vector3{0, 0.1f, 0});
    std::vector<Rigidbody*> crates;
    for (int i = 1; i <= 5; ++i) {
        GameObject* crate = world.Find("Crate " + std::to_string(i));
        ASSERT_NE(crate, nullptr);
        crates.push_back(crate->GetComponent<Rigidbody>());
        ASSERT_NE(crates.back(), nullptr);
    }
    Frames(60);  // the crates settle
    std::vector<Vector3> before;
    for (Rigidbody* crate : crates) before.push_back(crate->transform().position());

    const Vector3 centre{-20, 0.3f, -10.5f};
    Explosion::CalculateExplosionDamage(15, 35, 120, centre, false);
    Frames(30);
    ASSERT_EQ(hiding->deafness.size(), 1u);
    EXPECT_GT(hiding->deafness[0], 0.7f);
    EXPECT_TRUE(hiding->damage.empty());
    for (size_t i = 0; i < crates.size(); ++i) {
        SCOPED_TRACE(crates[i]->gameObject().name);
        const Vector3 moved = crates[i]->transform().position() - before[i];
        Vector3 away = before[i] - centre;
        away.y = 0;
        EXPECT_GT(Vector3::Dot(moved, away.normalized()), 0.05f);  // pushed away from the blast
    }
}

}  // namespace

namespace {

using PlayerBlastTest = testing_support::TestRangeTest;

// The player crouching behind the blast yard's wall is deafened by a grenade among the crates but not hurt;
// the same blast on his side of the wall hurts him through his capsule, without throwing him.
TEST_F(PlayerBlastTest, TheWallShieldsThePlayersBodyButNotHisEars) {
    Enter("Spot Blast Wall");
    ASSERT_FALSE(HasFatalFailure());
    auto* health = player->GetComponent<Tarrow::Core::Player::HealthController>();
    ASSERT_NE(health, nullptr);
    int deafened = 0;
    health->ExplosionEvent.Subscribe([&] { ++deafened; });
    const float before = health->HealthPercent();

    Explosion::CalculateExplosionDamage(15, 35, 120, {-20, 0.3f, -10.5f}, false);
    Seconds(0.5f);
    EXPECT_GT(deafened, 0);
    EXPECT_FLOAT_EQ(health->HealthPercent(), before);

    const Vector3 velocity = body->velocity();
    Explosion::CalculateExplosionDamage(15, 35, 120, Position() + Vector3{2, -0.6f, 0}, false);
    EXPECT_EQ(body->velocity(), velocity);  // hurt, but not thrown
    Seconds(0.5f);
    EXPECT_LT(health->HealthPercent(), before);
}


// A blast below the player's feet reaches every body part, each by its own distance: each is hurt, but he is
// deafened once, for as long as the strongest part calls for, and the shake and the damage report come once.
TEST_F(PlayerBlastTest, OneBlastDeafensThePlayerOnceForItsStrongestPart) {
    Enter();
    ASSERT_FALSE(HasFatalFailure());
    auto* health = player->GetComponent<Tarrow::Core::Player::HealthController>();
    ASSERT_NE(health, nullptr);
    auto* audio = world.FindObjectOfType<Tarrow::Core::Managers::AudioManager>();
    ASSERT_NE(audio, nullptr);
    AudioMixerGroup* sfx = audio->SFxMixer();
    ASSERT_NE(sfx, nullptr);
    int shakes = 0, damageReports = 0;
    health->ExplosionEvent.Subscribe([&] { ++shakes; });
    health->DamageEvent.Subscribe([&](Vector3) { ++damageReports; });

    constexpr float kRadius = 3;
    const Vector3 centre = Position() + Vector3{0, -0.85f, 0} + player->transform().forward() * 0.5f;
    float strongest = 0, weakestDeafening = 1;
    std::vector<float> before;
    for (const auto& part : health->m_BodyParts) {
        const float intensity = (kRadius - Vector3::Distance(part->transform().position(), centre)) / kRadius;
        strongest = std::max(strongest, intensity);
        if (intensity > 0.5f) weakestDeafening = std::min(weakestDeafening, intensity);
        before.push_back(part->CurrentVitality());
    }
    ASSERT_GT(strongest - weakestDeafening, 0.15f) << "the parts' deafness would differ by half a second";

    Explosion::CalculateExplosionDamage(kRadius, 35, 10, centre, false);
    EXPECT_EQ(shakes, 1);
    EXPECT_EQ(damageReports, 1);
    int hurt = 0;
    for (size_t i = 0; i < before.size(); ++i) hurt += health->m_BodyParts[i]->CurrentVitality() < before[i];
    EXPECT_GE(hurt, 4) << "every part in sight takes its share";

    const float deafFor = health->m_DeafnessDuration.x + (health->m_DeafnessDuration.y - health->m_DeafnessDuration.x) * strongest;
    Seconds(deafFor - 0.15f);
    EXPECT_FLOAT_EQ(sfx->effective().volume, 0.35f) << "still deaf by the strongest part";
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(sfx->effective().volume, 1.0f);

    // The next blast deafens and shakes again.
    Explosion::CalculateExplosionDamage(kRadius, 35, 10, centre, false);
    EXPECT_EQ(shakes, 2);
    EXPECT_EQ(damageReports, 2);
}

}  // namespace
