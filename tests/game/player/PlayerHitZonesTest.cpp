// Shots and blasts in the test range reach the player's body parts, not his movement capsule: a bullet hurts
// the part it strikes and no other, a bullet through the capsule's rim beside the parts hurts nothing, and a
// blast reaches the parts in the open but not behind the blast yard's wall.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/Core.h"
#include "engine/data/Data.h"
#include "engine/physics/Physics.h"
#include "game/core/player/DamageHandler.h"
#include "game/core/player/FirstPersonCharacterController.h"
#include "game/core/player/HealthController.h"
#include "game/core/weapons/Explosion.h"
#include "game/core/weapons/Gun.h"
#include "game/core/weapons/GunData.h"
#include "game/player/TestRangeFixture.h"

namespace {

using engine::Vector3;
using Tarrow::Core::Player::DamageHandler;
using Tarrow::Core::Player::HealthController;
using Tarrow::Core::Weapons::Explosion;
using Tarrow::Core::Weapons::Gun;
using Tarrow::Core::Weapons::GunData;

class PlayerHitZonesTest : public testing_support::TestRangeTest {
protected:
    HealthController* health = nullptr;
    engine::GameObject* shooter = nullptr;
    engine::Transform* eye = nullptr;
    Gun* pistol = nullptr;

    void EnterOpenGround() {
        Enter("Spot Open Ground");
        if (HasFatalFailure()) return;
        health = player->GetComponent<HealthController>();
        ASSERT_NE(health, nullptr);
    }

    // Someone else with one of the range's guns, five units in front of the player and facing him.
    void ArmShooter(const std::string& gunFile = "data/guns/pistol.json") {
        GunData* data = engine::Assets::Load<GunData>(gunFile);
        ASSERT_NE(data, nullptr) << gunFile;
        if (shooter) engine::Object::DestroyImmediate(shooter);
        shooter = world.CreateGameObject("Shooter");
        shooter->SetActive(false);
        shooter->transform().SetPosition(Position() + player->transform().forward() * 5.0f);
        auto* controller = shooter->AddComponent<Tarrow::Core::Player::FirstPersonCharacterController>();
        controller->SetEnabled(false);  // there for the gun's reference only
        engine::GameObject* eyeObject = world.CreateGameObject("Shooter Eye");
        eye = &eyeObject->transform();
        eye->SetParent(&shooter->transform(), false);
        engine::GameObject* gunObject = world.CreateGameObject("Shooter Pistol");
        gunObject->transform().SetParent(eye, false);
        pistol = gunObject->AddComponent<Gun>();
        pistol->m_GunData = data;
        pistol->m_CameraTransformReference = eye;
        pistol->m_FPController = controller;
        shooter->SetActive(true);
        Step(kFrame);
    }

    // One straight bullet at the point `offset` from the player's centre (in his own axes).
    void ShootAt(Vector3 offset) {
        const engine::Transform& body = player->transform();
        const Vector3 target = body.TransformPoint(offset);
        eye->SetPosition(shooter->transform().position() + (target - Position()));
        eye->SetRotation(engine::Quaternion::LookRotation(target - eye->position()));
        pistol->m_NextShootDirection = Vector3::forward();
        pistol->Shot();
    }

    std::map<std::string, float> Vitalities() const {
        std::map<std::string, float> parts;
        for (const auto& part : health->m_BodyParts)
            if (part) parts[part->gameObject().name] = part->CurrentVitality();
        return parts;
    }
};

TEST_F(PlayerHitZonesTest, ABulletHurtsThePartItStrikesAndNoOther) {
    EnterOpenGround();
    if (HasFatalFailure()) return;
    ArmShooter();
    if (HasFatalFailure()) return;

    struct Case {
        const char* part;
        Vector3 aim;  // from the player's centre, in his own axes
    };
    const Case cases[] = {{"Head", {0, 0.68f, 0}}, {"Chest", {0, 0.32f, 0}}, {"Legs", {0, -0.48f, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        const std::map<std::string, float> before = Vitalities();
        ASSERT_EQ(before.count(c.part), 1u);
        ShootAt(c.aim);
        const std::map<std::string, float> after = Vitalities();
        for (const auto& [name, vitality] : after) {
            SCOPED_TRACE(name);
            if (name == c.part) {
                // The pistol's draw at five units, at full strength.
                EXPECT_GE(before.at(name) - vitality, 18.0f - 1e-3f);
                EXPECT_LE(before.at(name) - vitality, 26.0f + 1e-3f);
            } else {
                EXPECT_EQ(vitality, before.at(name));
            }
        }
        Seconds(0.1f);
    }
    Seconds(0.2f);
    EXPECT_LT(health->HealthPercent(), 1.0f);
}

// Every gun's data lets its bullets through the capsule to the parts.
TEST_F(PlayerHitZonesTest, EveryGunOfTheRangeStrikesTheChestThroughTheCapsule) {
    EnterOpenGround();
    if (HasFatalFailure()) return;
    for (const char* gunFile : {"data/guns/pistol.json", "data/guns/submachine_gun.json",
                                "data/guns/assault_rifle.json", "data/guns/shotgun.json",
                                "data/guns/sniper_rifle.json"}) {
        SCOPED_TRACE(gunFile);
        ArmShooter(gunFile);
        if (HasFatalFailure()) return;
        const std::map<std::string, float> before = Vitalities();
        ShootAt({0, 0.32f, 0});
        const std::map<std::string, float> after = Vitalities();
        for (const auto& [name, vitality] : after) {
            SCOPED_TRACE(name);
            if (name == "Chest") EXPECT_LT(vitality, before.at(name));
            else EXPECT_EQ(vitality, before.at(name));
        }
        // Whole again before the health controller's next frame, so the next gun finds the player alive.
        for (const auto& part : health->m_BodyParts) part->SetCurrentVitality(part->Vitality());
    }
}

// The capsule (radius 0.4) reaches past the legs (half width 0.2): a bullet through that rim passes the player.
TEST_F(PlayerHitZonesTest, TheMovementCapsuleTakesNoBullet) {
    EnterOpenGround();
    if (HasFatalFailure()) return;
    ArmShooter();
    if (HasFatalFailure()) return;
    const Vector3 rim{0.3f, -0.48f, 0};

    engine::RaycastHit hit;
    const Vector3 target = player->transform().TransformPoint(rim);
    const Vector3 from = shooter->transform().position() + (target - Position());
    const bool struck = engine::Physics::Raycast(from, target - from, hit, 60.0f,
                                                 pistol->m_GunData->AffectedLayers(),
                                                 engine::QueryTriggerInteraction::Collide);
    EXPECT_TRUE(!struck || &hit.collider->transform().root() != &player->transform())
        << "struck " << hit.collider->gameObject().name;

    const std::map<std::string, float> before = Vitalities();
    ShootAt(rim);
    EXPECT_EQ(Vitalities(), before);
}

// A blast sees the parts, not the capsule they lie in; the blast yard's wall still shields them all.
TEST_F(PlayerHitZonesTest, ABlastReachesThePartsInTheOpenButNotBehindTheWall) {
    struct Case {
        const char* spot;
        bool besideHim;  // the blast on his side, two units away; otherwise among the crates beyond the wall
        bool hurt;
    };
    const Case cases[] = {{"Spot Open Ground", true, true}, {"Spot Blast Wall", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spot);
        Enter(c.spot);
        if (HasFatalFailure()) return;
        health = player->GetComponent<HealthController>();
        ASSERT_NE(health, nullptr);
        const Vector3 centre = c.besideHim ? Position() + Vector3{2, -0.6f, 0} : Vector3{-20, 0.3f, -10.5f};

        auto* capsule = player->GetComponent<engine::CapsuleCollider>();
        ASSERT_NE(capsule, nullptr);
        // A sight line never ends on the capsule: aimed at it, it meets a part inside or the wall.
        engine::RaycastHit sight;
        Explosion::TargetInSight(centre, capsule, false, sight);
        EXPECT_NE(sight.collider.get(), capsule);
        for (const auto& part : health->m_BodyParts) {
            SCOPED_TRACE(part->gameObject().name);
            auto* collider = part->GetComponent<engine::Collider>();
            ASSERT_NE(collider, nullptr);
            ASSERT_EQ(Explosion::TargetInSight(centre, collider, false, sight), c.hurt);
            if (c.hurt) {
                // The sight line ends on one of his body parts, not on the capsule around them.
                ASSERT_NE(sight.collider.get(), nullptr);
                EXPECT_NE(sight.collider->GetComponent<DamageHandler>(), nullptr)
                    << "struck " << sight.collider->gameObject().name;
            }
        }

        const std::map<std::string, float> before = Vitalities();
        Explosion::CalculateExplosionDamage(15, 35, 20, centre, false);
        for (const auto& [name, vitality] : Vitalities()) {
            SCOPED_TRACE(name);
            if (c.hurt) EXPECT_LT(vitality, before.at(name));
            else EXPECT_EQ(vitality, before.at(name));
        }
        Seconds(0.2f);
    }
}

}  // namespace
