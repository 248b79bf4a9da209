// One bullet of a gun: its spread, the ray from the camera, damage fall-off, the impulse, the marks, the
// passage through a penetrable object by its density, the delivery to what was struck, and the tracer.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "game/core/surface/ColliderExtension.h"
#include "support/WorldFixture.h"
#include "game/weapons/GunTestSupport.h"

namespace {

using namespace engine;
using guntest::BareRig;
using guntest::Delivery;
using guntest::TargetRecorder;
using Tarrow::Core::Surface::SurfaceIdentifier;
using Tarrow::Core::Weapons::GunData;

// The rig supplies a gun with its definition, a root and a recorder of decals. Tests place boxes
// in front of it, fire, and read the outcome from two places: the deliveries noted by a box's
// `TargetRecorder` and the marks noted by the decals. Boxes left standing would stop later shots,
// so tests that fire several times remove them in between.
class GunShotTest : public testing_support::WorldTest {
protected:
    // Built before the constructor's body runs, so the gun already exists when that first step is
    // taken.
    BareRig rig{world};
    GunShotTest() { Step(); }  // the gun's first frame: its sway pivot and its rounds
};

TEST_F(GunShotTest, SpreadStaysInsideTheSquareOfTheAccuracy) {
    rig.gun->m_Accuracy = 1.0f;
    // Full accuracy leaves no offset at all, so the direction is compared exactly and not within a
    // tolerance.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(rig.gun->GetBulletSpread(), Vector3(0, 0, 1));

    rig.data->m_MaximumSpread = 2.0f;
    rig.gun->m_Accuracy = 0.5f;  // offsets up to (1 - 0.5) × 2 / 10 = 0.1 per unit forward
    float widestX = 0, widestY = 0;
    for (int i = 0; i < 500; ++i) {
        const Vector3 d = rig.gun->GetBulletSpread();
        // The direction is not scaled to length 1: forward stays exactly 1 and the offsets are
        // sideways distance per unit of it. At an offset of 0.1, a shot lands up to 1 unit aside
        // at a distance of 10.
        EXPECT_EQ(d.z, 1.0f);
        EXPECT_LE(std::fabs(d.x), 0.1f + 1e-6f);
        EXPECT_LE(std::fabs(d.y), 0.1f + 1e-6f);
        widestX = std::max(widestX, std::fabs(d.x));
        widestY = std::max(widestY, std::fabs(d.y));
    }
    // If the offsets are drawn evenly, a tenth of them lie beyond 0.09 on each axis, so 500 draws
    // that all miss that band are practically impossible.
    EXPECT_GT(widestX, 0.09f);  // the square's corners are reached, not only its middle
    EXPECT_GT(widestY, 0.09f);
}

TEST_F(GunShotTest, DamageFallsOffWithDistanceOnTheDefaultCurve) {
    struct Case {
        const char* what;
        float distance;  // to the target's face; the range is 50
        GunData::DamageMode mode;
        float damage;
    };
    // The full draw is 20 and the range 50. A distance of 25 is half the range and keeps three
    // quarters, 15; 45 is nine tenths of it and keeps half, 10. The last row repeats 45 without
    // the fall-off to show that the mode makes the difference.
    const Case cases[] = {
        {"near: 20 % of the range deals the full draw", 10, GunData::DamageMode::DecreaseByDistance, 20},
        {"30 % of the range still deals the full draw", 15, GunData::DamageMode::DecreaseByDistance, 20},
        {"mid: half-way down the ease at 50 %", 25, GunData::DamageMode::DecreaseByDistance, 15},
        {"far: beyond 60 % deals half", 45, GunData::DamageMode::DecreaseByDistance, 10},
        {"constant damage does not fall off", 45, GunData::DamageMode::Constant, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.data->m_DamageMode = c.mode;
        TargetRecorder* target = nullptr;
        // The box is 1 deep and placed by its centre, so the extra 0.5 puts its near face exactly
        // at the distance of the row.
        GameObject* box = rig.Box("Target", {0, 1.5f, c.distance + 0.5f}, {4, 4, 1}, 1, false, &target);
        rig.ShootStraight();
        ASSERT_EQ(target->deliveries.size(), 1u);
        const Delivery& hit = target->deliveries[0];
        EXPECT_EQ(hit.kind, Delivery::Kill);
        EXPECT_NEAR(hit.damage, c.damage, 1e-3f);
        EXPECT_EQ(hit.hitPosition, Vector3(0, 1.5f, c.distance));
        // The shot starts at the camera, 1.5 up, but the target is told where the shooter's root
        // stands.
        EXPECT_EQ(hit.targetPosition, Vector3(0, 0, 0));  // the shooter's root
        EXPECT_FLOAT_EQ(hit.penetrationPower, rig.data->m_PenetrationPower);
        // Removed at once, not at the end of a frame. The box at 10 would otherwise take the shot
        // meant for the one at 15.
        Object::DestroyImmediate(box);
    }
}

TEST_F(GunShotTest, AStruckBodyIsPushedAlongTheShot) {
    rig.data->m_Force = 5;
    GameObject* box = rig.Box("Crate", {0, 1.5f, 6}, {1, 1, 1}, 1, false);
    auto* body = box->AddComponent<Rigidbody>();
    body->mass = 2;
    // Without gravity, the shot is the only thing that can move the crate.
    body->useGravity = false;
    Step();
    rig.ShootStraight();
    // The push shows in the velocity only after a step: 5 / 2 = 2.5 along the shot and nothing
    // sideways.
    Step();
    EXPECT_NEAR(body->velocity().z, 2.5f, 1e-3f);  // impulse 5 on a mass of 2
    EXPECT_NEAR(body->velocity().x, 0.0f, 1e-4f);
}

TEST_F(GunShotTest, ThinLightPlateLetsTheBulletThroughWithWhatIsLeft) {
    rig.data->m_PenetrationPower = 1;
    TargetRecorder* plateTarget = nullptr;
    TargetRecorder* behindTarget = nullptr;
    // Centred on 5.1 with a thickness of 0.2, the plate spans 5.0 to 5.2; the bullet enters at the
    // first and leaves at the second.
    GameObject* plate = rig.Box("Plate", {0, 1.5f, 5.1f}, {4, 4, 0.2f}, 2, true, &plateTarget);  // 0.2 thick
    GameObject* behind = rig.Box("Behind", {0, 1.5f, 8}, {4, 4, 1}, 1, false, &behindTarget);
    auto* plateSurface = plate->GetComponent<SurfaceIdentifier>();
    auto* behindSurface = behind->GetComponent<SurfaceIdentifier>();

    rig.ShootStraight();
    // The plate is struck once, directly.
    ASSERT_EQ(plateTarget->deliveries.size(), 1u);
    EXPECT_EQ(plateTarget->deliveries[0].kind, Delivery::Kill);
    EXPECT_FLOAT_EQ(plateTarget->deliveries[0].damage, 20);
    // Behind it: thickness 0.2 × density 2 = 0.4 of the power of 1 spent.
    ASSERT_EQ(behindTarget->deliveries.size(), 1u);
    const Delivery& through = behindTarget->deliveries[0];
    EXPECT_EQ(through.kind, Delivery::Projectile);
    EXPECT_NEAR(through.damage, 20 * 0.4f, 1e-4f);
    EXPECT_NEAR(through.penetrationPower, 0.6f, 1e-5f);
    // The object behind has its face at 7.5, yet the position it receives is the one where the
    // second stretch of the flight began.
    EXPECT_EQ(through.hitPosition, Vector3(0, 1.5f, 5.2f));  // where it left the plate
    // Entry and exit marks on the plate, one on the object behind.
    EXPECT_EQ(rig.decals->On(plateSurface), 2);
    EXPECT_EQ(rig.decals->On(behindSurface), 1);
}

// The same layout as the test before with only the density raised. A bullet that does not come out
// leaves no exit mark and delivers nothing to the object behind.
TEST_F(GunShotTest, DensePlateStopsTheBullet) {
    rig.data->m_PenetrationPower = 1;
    TargetRecorder* plateTarget = nullptr;
    TargetRecorder* behindTarget = nullptr;
    GameObject* plate = rig.Box("Plate", {0, 1.5f, 5.1f}, {4, 4, 0.2f}, 6, true, &plateTarget);  // 1.2 > 1
    GameObject* behind = rig.Box("Behind", {0, 1.5f, 8}, {4, 4, 1}, 1, false, &behindTarget);
    rig.ShootStraight();
    EXPECT_EQ(plateTarget->deliveries.size(), 1u);
    EXPECT_TRUE(behindTarget->deliveries.empty());
    EXPECT_EQ(rig.decals->On(plate->GetComponent<SurfaceIdentifier>()), 1);  // the entry only
    EXPECT_EQ(rig.decals->On(behind->GetComponent<SurfaceIdentifier>()), 0);
}

TEST_F(GunShotTest, PenetrationNeedsBothTheGunAndTheSurface) {
    struct Case {
        const char* what;
        bool gunPenetrates;
        bool surfacePenetrable;
    };
    const Case cases[] = {
        {"a gun that does not penetrate", false, true},
        {"a surface that does not let bullets through", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.data->m_PenetrateObjects = c.gunPenetrates;
        TargetRecorder* behindTarget = nullptr;
        // At density 0.5 the plate would cost only 0.2 × 0.5 = 0.1 of the power. What stops the
        // bullet must then be the missing permission and not the material.
        GameObject* plate = rig.Box("Plate", {0, 1.5f, 5.1f}, {4, 4, 0.2f}, 0.5f, c.surfacePenetrable);
        GameObject* behind = rig.Box("Behind", {0, 1.5f, 8}, {4, 4, 1}, 1, false, &behindTarget);
        rig.ShootStraight();
        EXPECT_TRUE(behindTarget->deliveries.empty());
        Object::DestroyImmediate(plate);
        Object::DestroyImmediate(behind);
    }
}

TEST_F(GunShotTest, NothingBehindAPenetratedPlateLeavesOnlyItsExitMark) {
    TargetRecorder* plateTarget = nullptr;
    GameObject* plate = rig.Box("Plate", {0, 1.5f, 5.1f}, {4, 4, 0.2f}, 2, true, &plateTarget);
    rig.ShootStraight();
    EXPECT_EQ(rig.decals->On(plate->GetComponent<SurfaceIdentifier>()), 2);
    ASSERT_EQ(rig.decals->marks.size(), 2u);
    // The marks are in the order they were made: entry first, then exit on the far face at 5.2.
    // The exit does not hurt the plate again, so it still has one delivery.
    EXPECT_EQ(rig.decals->marks[1].point, Vector3(0, 1.5f, 5.2f));
    EXPECT_EQ(plateTarget->deliveries.size(), 1u);
}

TEST_F(GunShotTest, DamageReachesEachStruckObjectOnceAndNeverTheShooter) {
    // Carrying both contracts, a directly struck object hears of it once, through the kill contract.
    TargetRecorder* target = nullptr;
    GameObject* box = rig.Box("Target", {0, 1.5f, 5}, {2, 2, 1}, 1, false, &target);
    // The target can hear of a hit in two ways, so both counts are checked: a direct hit must not
    // arrive a second time as a projectile.
    rig.ShootStraight();
    EXPECT_EQ(target->Count(Delivery::Kill), 1);
    EXPECT_EQ(target->Count(Delivery::Projectile), 0);
    Object::DestroyImmediate(box);

    // Without a surface: no mark and no penetration, but the damage still arrives.
    rig.decals->marks.clear();
    box = rig.Box("Bare", {0, 1.5f, 5}, {2, 2, 1}, 0, false, &target);
    rig.ShootStraight();
    EXPECT_TRUE(rig.decals->marks.empty());
    EXPECT_EQ(target->Count(Delivery::Kill), 1);
    Object::DestroyImmediate(box);

    // Part of the shooter's own body: marked, not hurt.
    box = rig.Box("Own Shield", {0, 1.5f, 3}, {2, 2, 0.5f}, 1, false, &target);
    // Being under the shooter's root is what makes the shield part of the shooter; in other
    // respects it is a target like the ones above.
    box->transform().SetParent(&rig.root->transform());
    rig.ShootStraight();
    // The marks were cleared before the bare box, and that one left none, so this single mark
    // belongs to the shield.
    EXPECT_EQ(rig.decals->marks.size(), 1u);
    EXPECT_TRUE(target->deliveries.empty());
}

TEST_F(GunShotTest, TracerLastsItsDurationOnAMissAndIsSkippedForACloseHit) {
    GameObject* tracer = Make("Tracer");
    tracer->AddComponent<Rigidbody>()->useGravity = false;
    // The template stays inactive, so `flying` counts only the tracers made from it and starts at
    // zero.
    tracer->SetActive(false);
    rig.gun->m_GunEffects.m_Tracer = true;
    rig.gun->m_GunEffects.m_TracerTemplate = tracer;
    rig.gun->m_GunEffects.m_TracerDuration = 0.5f;
    auto flying = [&] { return world.FindObjectsOfType<Rigidbody>(false).size(); };

    rig.ShootStraight();  // nothing within range
    ASSERT_EQ(flying(), 1u);
    EXPECT_NEAR(world.FindObjectsOfType<Rigidbody>(false)[0]->velocity().z, 450.0f, 1e-2f);
    // 20 frames of 0.02 s make 0.4 s, inside the duration of 0.5. Ten more make 0.6 s, and the
    // tracer must be gone.
    Frames(20, 0.02f);
    EXPECT_EQ(flying(), 1u);
    Frames(10, 0.02f);
    EXPECT_EQ(flying(), 0u);

    // The wall's face is 5 away, about 0.011 s at a speed of 450.
    rig.Box("Close Wall", {0, 1.5f, 5.5f}, {4, 4, 1}, 1, false);  // 5 / 450 s of travel: too short to show
    rig.ShootStraight();
    EXPECT_EQ(flying(), 0u);
}

TEST_F(GunShotTest, ShotgunRoundFiresItsPelletsEachWithItsOwnSpread) {
    // All three values are equal, so the accuracy heads for 0.5 whatever the player is doing, and
    // the spread is wide enough to separate the pellets.
    rig.data->m_BaseAccuracy = rig.data->m_HIPAccuracy = rig.data->m_AIMAccuracy = 0.5f;
    rig.data->m_BulletsPerShoot = 5;
    Step();  // accuracy settles at 0.5
    TargetRecorder* wall = nullptr;
    rig.Box("Wall", {0, 1.5f, 10.5f}, {10, 10, 1}, 1, false, &wall);
    rig.gun->FireMode = GunData::FireMode::ShotgunSingle;
    const int rounds = rig.gun->CurrentRounds;
    ASSERT_GT(rounds, 0);
    // Fired through the trigger and not with `ShootStraight`, so the cost in rounds and the spread
    // both take part: five pellets for one round.
    rig.gun->PullTheTrigger();
    EXPECT_EQ(rig.gun->CurrentRounds, rounds - 1);
    EXPECT_EQ(wall->Count(Delivery::Kill), 5);
    EXPECT_LE(rig.decals->marks.size(), 5u);
    for (std::size_t i = 1; i < wall->deliveries.size(); ++i)
        EXPECT_NE(wall->deliveries[i].hitPosition, wall->deliveries[0].hitPosition);
}

}  // namespace
