// The training target: every kind of damage tips its plate back ("TargetHit"), reached through the contract
// the caller looks up on the struck object, and the plate swings upright again; it never counts as alive, and
// without an animator it takes its hits quietly. Built from the shipped template, as the Armory places it.
#include <gtest/gtest.h>

#include <functional>

#include "engine/anim/Animator.h"
#include "engine/core/Core.h"
#include "engine/data/Data.h"
#include "game/core/weapons/Explosion.h"
#include "game/interfaces/Interfaces.h"
#include "game/weaponskit/DummyTarget.h"
#include "game/weapons/GunTestSupport.h"
#include "physics/PhysicsFixture.h"
#include "support/RenderTestSupport.h"

namespace {

using namespace engine;
using namespace Tarrow::Interfaces;
using Tarrow::WeaponsKit::DummyTarget;

constexpr float kFrame = 1.0f / 60.0f;

// The target's model is playing (or blending into) the state.
bool Playing(const DummyTarget& target, const char* state) {
    Animator* animator = target.m_Animator.get();
    if (!animator) return false;
    return animator->IsInTransition(0) ? animator->GetNextAnimatorStateInfo(0).IsName(state)
                                       : animator->GetCurrentAnimatorStateInfo(0).IsName(state);
}

// What a caller does: looks the contract up on the struck object and calls it when it is there.
template <class Contract, class Call>
void Through(GameObject& struck, Call call) {
    if (Contract* found = struck.GetComponent<Contract>()) call(*found);
    else ADD_FAILURE() << "the target does not carry the contract";
}

DummyTarget* PlaceTarget(Vector3 at) {
    GameObject* stored = Assets::LoadTemplate("templates/TrainingTarget.json");
    if (!stored) return nullptr;
    return Object::Instantiate(*stored, at, Quaternion::identity())->GetComponent<DummyTarget>();
}

class DummyTargetTest : public physics_test::PhysicsTest {};

TEST_F(DummyTargetTest, EveryKindOfDamageTipsThePlate) {
    struct Case {
        const char* caller;
        std::function<void(GameObject&)> strike;
    };
    const Vector3 from{0, 1.6f, -5}, at{0, 1.5f, 0};
    const Case cases[] = {
        {"a gun's direct shot",
         [&](GameObject& o) { Through<IKillable>(o, [&](IKillable& c) { c.Kill(30, from, at, 1.5f); }); }},
        {"a bullet through cover", [&](GameObject& o) {
             Through<IProjectileDamageable>(o, [&](IProjectileDamageable& c) {
                 c.ProjectileDamage(12, from, at, 0.5f);
             });
         }},
        {"a melee strike", [&](GameObject& o) {
             Through<IProjectileDamageable>(o, [&](IProjectileDamageable& c) {
                 c.ProjectileDamage(50, from, at, 0);
             });
         }},
        {"a blast", [&](GameObject& o) {
             Through<IExplosionDamageable>(o, [&](IExplosionDamageable& c) { c.ExplosionDamage(80, from, at); });
         }},
        {"a burning area",
         [&](GameObject& o) { Through<IDamageable>(o, [&](IDamageable& c) { c.Damage(25, from, at); }); }},
        {"quiet damage", [&](GameObject& o) { Through<IDamageable>(o, [&](IDamageable& c) { c.Damage(5); }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller);
        DummyTarget* target = PlaceTarget({0, 0, 0});
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->m_Animator) << "the model's animator";
        Step(kFrame);
        EXPECT_TRUE(Playing(*target, "Idle"));
        c.strike(target->gameObject());
        Step(kFrame);
        EXPECT_TRUE(Playing(*target, DummyTarget::k_HitState));
        EXPECT_FALSE(target->GetComponent<IDamageable>()->IsAlive()) << "a burning area lets go of it";
        Frames(80, kFrame);  // the swing (0.9 s) and the blend back
        EXPECT_TRUE(Playing(*target, "Idle")) << "upright again";
        Object::Destroy(&target->gameObject());
    }
}

// The real callers find it by its collider: a gun's bullet, and a grenade's blast within its radius.
TEST_F(DummyTargetTest, AShotAndABlastFindItThroughItsCollider) {
    guntest::BareRig shooter{world};  // at the origin, looking along +z from eye height
    DummyTarget* ahead = PlaceTarget({0, 0, 8});
    DummyTarget* aside = PlaceTarget({6, 0, 8});
    DummyTarget* far = PlaceTarget({0, 0, 40});
    for (DummyTarget* target : {ahead, aside, far}) ASSERT_NE(target, nullptr);
    Step(kFrame);
    shooter.ShootStraight();
    Step(kFrame);
    EXPECT_TRUE(Playing(*ahead, DummyTarget::k_HitState)) << "shot head-on";
    EXPECT_TRUE(Playing(*aside, "Idle"));
    Tarrow::Core::Weapons::Explosion::CalculateExplosionDamage(10, 35, 120, {5, 0.5f, 6}, false);
    Step(kFrame);
    EXPECT_TRUE(Playing(*aside, DummyTarget::k_HitState)) << "in the blast";
    EXPECT_TRUE(Playing(*far, "Idle")) << "beyond the radius";
}

TEST_F(DummyTargetTest, WithoutAnAnimatorItTakesHitsQuietly) {
    GameObject* bare = Make("Bare Target");
    auto* target = bare->AddComponent<DummyTarget>();
    GameObject* unset = Make("Target Without Controller");
    unset->AddComponent<Animator>();
    auto* withoutController = unset->AddComponent<DummyTarget>();
    Step(kFrame);
    LogCapture log;
    for (DummyTarget* each : {target, withoutController}) {
        each->Kill(30, {}, {}, 1);
        each->ExplosionDamage(80, {}, {});
        each->Damage(5);
    }
    Step(kFrame);
    EXPECT_EQ(log.Count("", LogLevel::Warning) + log.Count("", LogLevel::Error), 0);
}

// Drawn from the front: at the height of its tip the plate shows less of its face, and upright again all of it.
class DummyTargetRendering : public testing_support::RenderTest {
protected:
    // Pixels of the plate (lit steel and its red centre) against the black background.
    static int PlatePixels(const FrameImage& image) {
        int lit = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const Color c = testing_support::PixelAt(image, x, y);
                lit += c.r + c.g + c.b > 0.15f ? 1 : 0;
            }
        return lit;
    }
};

TEST_F(DummyTargetRendering, ThePlateTipsBackAndSwingsUpright) {
    DummyTarget* target = PlaceTarget({0, 0, 0});
    ASSERT_NE(target, nullptr);
    // Close in on the plate (its centre 1.5 above the ground), from the shooter's side.
    MakeCamera({0, 1.5f, -0.9f});
    MakeLight(LightType::Directional, {0, 3, -3}, {30, 0, 0});
    Step(kFrame);
    const int upright = PlatePixels(Draw());
    ASSERT_GT(upright, 600) << "the plate fills much of the picture: " << upright;
    target->ProjectileDamage(30, {0, 1.6f, -5}, {0, 1.5f, 0}, 1);
    Frames(6, kFrame);  // the tip's height, 0.1 s in
    const int tipped = PlatePixels(Draw());
    EXPECT_LT(tipped, upright * 0.85f) << "tipped back: " << upright << " pixels became " << tipped;
    Frames(80, kFrame);
    EXPECT_NEAR(PlatePixels(Draw()), upright, upright * 0.03f) << "upright again; tipped it showed " << tipped;
}

}  // namespace
