#include <gtest/gtest.h>

#include <optional>

#include "engine/core/Core.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/data/Data.h"
#include "engine/particles/Particles.h"
#include "game/core/items/Grenade.h"
#include "game/core/items/_grenade.h"
#include "game/core/items/_grenadeMottle.h"
#include "game/interfaces/Interfaces.h"
#include "game/pooling/PoolManager.h"
#include "game/weapons/WeaponManagerFixture.h"
#include "physics/PhysicsFixture.h"

namespace {

using namespace engine;
using Tarrow::Core::Items::_grenade;
using Tarrow::Core::Items::Grenade;

// Remembers when it was first hurt by a blast, and by how much.
class BlastClock : public Behaviour, public Tarrow::Interfaces::IExplosionDamageable {
public:
    std::optional<double> hurtAt;
    float damage = 0;
    int blasts = 0;
    void ExplosionDamage(float amount, Vector3, Vector3) override {
        if (!hurtAt) hurtAt = Time::time();
        damage = amount;
        ++blasts;
    }
};

class GrenadeTest : public physics_test::PhysicsTest {
protected:
    static constexpr float kFrame = 1.0f / 100.0f;

    GameObject* hand = nullptr;
    Grenade* grenade = nullptr;
    GameObject* thrownTemplate = nullptr;
    GameObject* effectTemplate = nullptr;

    void SetUp() override {
        Make("Pools")->AddComponent<PoolManager>();
        // The explosion effect: its blast half a second after it is placed.
        effectTemplate = Make("Explosion Effect");
        effectTemplate->SetActive(false);
        auto* blast = effectTemplate->AddComponent<_grenade>();
        blast->m_TimeToExplode = 0.5f;
        blast->m_ExplosionRadius = 10;
        // The thrown grenade: a small ball lit by its first impact, a second's fuse.
        thrownTemplate = Make("Thrown Grenade");
        thrownTemplate->SetActive(false);
        thrownTemplate->AddComponent<SphereCollider>()->radius = 0.05f;
        thrownTemplate->AddComponent<Rigidbody>()->mass = 0.4f;
        auto* fuse = thrownTemplate->AddComponent<_grenadeMottle>();
        fuse->m_TimeToExplode = 1.0f;
        fuse->m_ExplosionParticle = effectTemplate;

        Box("Ground", {0, -0.5f, 0}, {60, 1, 60})->isStatic = true;
        hand = Make("Hand");
        hand->transform().SetPosition({0, 1.5f, 0});
        grenade = hand->AddComponent<Grenade>();
        grenade->m_Grenade = thrownTemplate;
        grenade->m_ThrowTransformReference = &hand->transform();
    }

    // Steps until `done` or `seconds` have passed; false if it never came.
    template <class Predicate>
    bool StepUntil(Predicate done, float seconds) {
        for (float t = 0; t < seconds; t += kFrame) {
            if (done()) return true;
            Step(kFrame);
        }
        return done();
    }
};

// The grenade leaves the hand after the release delay, along the hand's forward axis at the throw force.
TEST_F(GrenadeTest, ReleasedAfterTheDelayAlongTheThrowDirection) {
    hand->transform().SetRotation(Quaternion::Euler(0, 90, 0));  // facing +x
    const double usedAt = Time::time();
    grenade->Use();
    ASSERT_TRUE(StepUntil([&] { return grenade->LastThrown() != nullptr; }, 1.0f));
    EXPECT_NEAR(Time::time() - usedAt, 0.14, 1.5 * kFrame);  // the first frame at or past it
    auto* body = grenade->LastThrown()->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(body->velocity().x, 20.0f, 0.5f);
    EXPECT_NEAR(body->velocity().z, 0.0f, 1e-3f);
    EXPECT_EQ(grenade->Amount(), 2);
    EXPECT_TRUE(grenade->CanRefill());
    grenade->Refill();
    EXPECT_EQ(grenade->Amount(), 3);
    EXPECT_FALSE(grenade->CanRefill());
}

// Infinite grenades read 99 and never run out.
TEST_F(GrenadeTest, InfiniteGrenadesReadNinetyNineAndNeverDecrease) {
    grenade->m_InfiniteGrenades = true;
    for (int i = 0; i < 2; ++i) {
        grenade->Use();
        Frames(30, kFrame);
    }
    EXPECT_EQ(grenade->Amount(), Grenade::k_InfiniteAmount);
    EXPECT_EQ(grenade->m_Amount, 3);
}

// With none left the grenade is not thrown.
TEST_F(GrenadeTest, RefusesWhenNoneIsLeft) {
    grenade->m_Amount = 0;
    grenade->Use();
    Frames(50, kFrame);
    EXPECT_EQ(grenade->LastThrown(), nullptr);
    EXPECT_EQ(grenade->Amount(), 0);
}

// The state the animator is in or heading to.
bool PlayingOrEntering(Animator& animator, const std::string& state) {
    return animator.IsInTransition(0) ? animator.GetNextAnimatorStateInfo(0).IsName(state)
                                      : animator.GetCurrentAnimatorStateInfo(0).IsName(state);
}

// On the generated grenade model: the pin is pulled for the pull clip's length, then the throw plays and the
// grenade leaves the hand the release delay into it; the weapon manager waits the pull plus the longer of the
// throw clip and the delay.
TEST_F(GrenadeTest, PullAndThrowFollowTheModelsClips) {
    GameObject* stored = Assets::LoadTemplate("models/Grenade.glb");
    ASSERT_NE(stored, nullptr);
    GameObject* model = Object::Instantiate(*stored);
    model->SetActive(true);
    model->transform().SetParent(&hand->transform(), false);
    auto* animator = model->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    float pull = 0, thrown = 0;
    for (AnimationClip* clip : animator->animationClips()) {
        if (clip->name == "Pull") pull = clip->length;
        if (clip->name == "Throw") thrown = clip->length;
    }
    ASSERT_GT(pull, 0.0f);
    ASSERT_GT(thrown, 0.0f);
    grenade->m_Animator = animator;
    grenade->m_PullAnimation = "Pull";
    grenade->m_ThrowAnimation = "Throw";
    EXPECT_NEAR(grenade->PullAndThrowLength(), pull + std::max(thrown, 0.14f), 1e-5f);

    Step(kFrame);
    const double usedAt = Time::time();
    grenade->Use();
    Step(kFrame);
    EXPECT_TRUE(PlayingOrEntering(*animator, "Pull"));
    ASSERT_TRUE(StepUntil([&] { return PlayingOrEntering(*animator, "Throw"); }, 2.0f));
    EXPECT_NEAR(Time::time() - usedAt, pull, 1.5 * kFrame);
    EXPECT_EQ(grenade->LastThrown(), nullptr);
    ASSERT_TRUE(StepUntil([&] { return grenade->LastThrown() != nullptr; }, 1.0f));
    EXPECT_NEAR(Time::time() - usedAt, pull + 0.14, 2.5 * kFrame);
}

// Without an animation controller the item takes no time of its own: the weapon manager waits nothing.
TEST_F(GrenadeTest, WithoutAControllerThePullAndThrowTakeNoTime) {
    grenade->m_PullAnimation = "Pull";
    grenade->m_ThrowAnimation = "Throw";
    EXPECT_EQ(grenade->PullAndThrowLength(), 0.0f);
}

// Thrown forward, it bounces on the ground; a second after the first impact the effect is placed where the
// grenade lies, and half a second later the blast hurts a target beside it, once.
TEST_F(GrenadeTest, FuseFromTheFirstImpactThenTheEffectsOwnDelay) {
    hand->transform().SetRotation(Quaternion::Euler(30, 0, 0));  // thrown down and forward, toward +z
    auto* target = Box("Target", {0, 0.5f, 6})->AddComponent<BlastClock>();
    physics_test::ContactLog* groundLog = GameObject::Find("Ground")->AddComponent<physics_test::ContactLog>();
    grenade->m_ThrowForce = 8;
    grenade->Use();
    ASSERT_TRUE(StepUntil([&] { return grenade->LastThrown() != nullptr; }, 1.0f));
    Ref<GameObject> thrown = grenade->LastThrown();

    ASSERT_TRUE(StepUntil([&] { return groundLog->Count("CollisionEnter:" + thrown->name) > 0; }, 2.0f));
    const double impactAt = Time::time();
    ASSERT_TRUE(StepUntil([&] { return !thrown; }, 2.0f));
    EXPECT_NEAR(Time::time() - impactAt, 1.0, 2 * kFrame + 1e-4);

    ASSERT_TRUE(StepUntil([&] { return target->hurtAt.has_value(); }, 2.0f));
    EXPECT_NEAR(*target->hurtAt - impactAt, 1.5, 3 * kFrame + 1e-4);
    EXPECT_GT(target->damage, 0.0f);
    EXPECT_LT(target->damage, 120.0f);
    Frames(200, kFrame);
    EXPECT_EQ(target->blasts, 1);
    // The placed effect has put itself away for the pool's next use.
    auto& copies = PoolManager::instance()->poolDictionary.at(effectTemplate->GetInstanceID());
    for (auto& copy : copies) EXPECT_FALSE(copy.sceneObject->activeSelf());
}

// A pooled effect placed again before its blast went off blasts once, where it was placed last.
TEST_F(GrenadeTest, AnEffectPlacedAgainBeforeItsBlastBlastsOnce) {
    auto* pools = PoolManager::instance();
    pools->CreatePool(effectTemplate, 1);
    auto* near = Box("Near", {20, 0.5f, 0})->AddComponent<BlastClock>();
    auto* far = Box("Far", {-20, 0.5f, 0})->AddComponent<BlastClock>();
    pools->ReuseObject(effectTemplate, {-20, 0.5f, 2}, Quaternion::identity());
    Frames(20, kFrame);
    pools->ReuseObject(effectTemplate, {20, 0.5f, 2}, Quaternion::identity());
    Frames(100, kFrame);
    EXPECT_EQ(near->blasts, 1);
    EXPECT_EQ(far->blasts, 0);
}

// The shipped grenade: thrown, it bounces, and two seconds after its first impact it bursts into fire and smoke
// with the blast's sound where it lies, hurting a target nearby.
TEST_F(GrenadeTest, TheShippedGrenadeExplodesWithFireSmokeAndSound) {
    GameObject* shipped = Assets::LoadTemplate("templates/ThrownGrenade");
    ASSERT_NE(shipped, nullptr);
    auto* fuse = shipped->GetComponent<_grenadeMottle>();
    ASSERT_NE(fuse, nullptr);
    ASSERT_TRUE(fuse->m_ExplosionParticle);
    GameObject* shippedEffect = fuse->m_ExplosionParticle.get();
    auto* target = Box("Target", {0, 0.5f, 5})->AddComponent<BlastClock>();
    hand->transform().SetRotation(Quaternion::Euler(20, 0, 0));
    grenade->m_Grenade = shipped;
    grenade->m_ThrowForce = 6;
    grenade->Use();
    ASSERT_TRUE(StepUntil([&] { return PoolManager::instance()->poolDictionary.contains(shippedEffect->GetInstanceID()); },
                          5.0f));
    GameObject* effect = PoolManager::instance()->poolDictionary.at(shippedEffect->GetInstanceID()).back().sceneObject.get();
    Frames(2, kFrame);
    EXPECT_TRUE(target->hurtAt.has_value());
    EXPECT_GT(target->damage, 0.0f);
    EXPECT_NEAR(effect->transform().position().y, 0.06f, 0.1f);  // on the ground where the grenade came to lie
    auto* sound = effect->GetComponent<AudioSource>();
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->clip);
    Frames(10, kFrame);
    int burning = 0;
    for (auto* system : effect->GetComponentsInChildren<ParticleSystem>(true)) burning += system->particleCount() > 0;
    EXPECT_EQ(burning, 2);
    Frames(500, kFrame);
    EXPECT_FALSE(effect->activeSelf());  // put away once the smoke has cleared
    EXPECT_EQ(target->blasts, 1);
}

}  // namespace

namespace {

using engine::GameObject;
using engine::KeyCode;
using Tarrow::Core::Items::Grenade;

// The real grenade on the generated model, driven by the real weapon manager: the grenade leaves the hand before
// the manager hides the model, whatever the frame rate and whether or not the throw has a clip of its own.
class ManagedGrenade : public testing_support::WeaponManagerTest {
public:
    void TestBody() override {}
    using WeaponManagerTest::Step;

    Grenade* grenade = nullptr;

    void Arm(const std::string& throwAnimation) {
        Slots({MakeGun("Pistol")});
        GameObject* thrown = Make("Thrown Grenade");
        thrown->SetActive(false);
        thrown->AddComponent<engine::SphereCollider>()->radius = 0.05f;
        thrown->AddComponent<engine::Rigidbody>()->useGravity = false;

        GameObject* item = Make("Frag Grenade");
        item->transform().SetParent(&cameraObject->transform(), false);
        GameObject* stored = engine::Assets::LoadTemplate("models/Grenade.glb");
        ASSERT_NE(stored, nullptr);
        GameObject* model = engine::Object::Instantiate(*stored);
        model->transform().SetParent(&item->transform(), false);
        grenade = item->AddComponent<Grenade>();
        grenade->m_Grenade = thrown;
        grenade->m_ThrowTransformReference = &item->transform();
        grenade->m_Animator = model->GetComponent<engine::Animator>();
        ASSERT_TRUE(grenade->m_Animator);
        grenade->m_PullAnimation = "Pull";
        grenade->m_ThrowAnimation = throwAnimation;
        manager->m_FragGrenade = grenade;
    }
};

TEST(ManagedGrenadeTest, ReleasedBeforeTheManagerHidesItAtEveryFrameRate) {
    // No throw clip, a throw clip the model lacks, and the model's own.
    for (const char* throwAnimation : {"", "No Such Clip", "Throw"}) {
        for (float framesPerSecond : {30.0f, 45.0f, 60.0f, 77.0f, 144.0f, 240.0f}) {
            SCOPED_TRACE(std::string("throw \"") + throwAnimation + "\" at " + std::to_string(framesPerSecond) +
                         " fps");
            const float frame = 1.0f / framesPerSecond;
            ManagedGrenade rig;
            rig.Arm(throwAnimation);
            ASSERT_FALSE(::testing::Test::HasFatalFailure());
            rig.Step(frame);
            rig.keys->Tap(KeyCode::G);
            rig.Step(frame);
            ASSERT_TRUE(rig.manager->m_ItemCoolDown) << "the throw began";
            for (float t = 0; t < 5 && rig.manager->m_ItemCoolDown; t += frame) rig.Step(frame);
            EXPECT_FALSE(rig.manager->m_ItemCoolDown);
            EXPECT_FALSE(rig.grenade->gameObject().activeSelf()) << "the model is put away";
            EXPECT_NE(rig.grenade->LastThrown(), nullptr) << "the grenade was thrown";
            EXPECT_EQ(rig.grenade->Amount(), 2);
        }
    }
}

}  // namespace
