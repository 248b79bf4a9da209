// The combat contracts are found by component lookup on the struck object, whatever component implements
// them; an object without one is simply not affected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "game/interfaces/Interfaces.h"
#include "support/WorldFixture.h"

namespace {

using engine::Vector3;
using namespace Tarrow::Interfaces;

// A training target: damaged in every way but never killed outright.
class Target : public engine::Behaviour, public IDamageable, public IProjectileDamageable, public IExplosionDamageable {
public:
    // Records which method was called and in what order, which also tells the two Damage overloads
    // apart.
    std::vector<std::string> calls;
    float health = 100;
    bool IsAlive() const override { return health > 0; }
    void Damage(float damage) override { Hurt("Damage", damage); }
    void Damage(float damage, Vector3, Vector3) override { Hurt("Damage at", damage); }
    void ProjectileDamage(float damage, Vector3, Vector3, float) override { Hurt("ProjectileDamage", damage); }
    void ExplosionDamage(float damage, Vector3, Vector3) override { Hurt("ExplosionDamage", damage); }

private:
    // All four ways of being hurt end here. Health is not clamped, so it can go below 0; IsAlive
    // is already false at exactly 0.
    void Hurt(const char* how, float damage) {
        calls.push_back(how);
        health -= damage;
    }
};

// An enemy hit zone: only a direct gun hit reaches it.
class HitZone : public engine::Behaviour, public IKillable {
public:
    // Damage adds up over several hits, while power keeps only the last hit's value.
    float received = 0, power = 0;
    void Kill(float damage, Vector3, Vector3, float penetrationPower) override {
        received += damage;
        power = penetrationPower;
    }
};

// A body part that a blast can also deafen.
class BodyPart : public engine::Behaviour, public IStunnable, public IExplosionDamageable {
public:
    // Deafness is overwritten by each effect, damage accumulates.
    float deafness = 0, damage = 0;
    void DeafnessEffect(float intensity) override { deafness = intensity; }
    void ExplosionDamage(float amount, Vector3, Vector3) override { damage += amount; }
};

// One object behind two contracts: drawing it through IEquipable changes what IWeapon answers,
// because both use the drawn flag. The other answers are fixed.
class Pistol : public engine::Behaviour, public IEquipable, public IWeapon {
public:
    bool drawn = false;
    void Select() override { drawn = true; }
    void Deselect() override { drawn = false; }
    int Identifier() const override { return 7; }
    // The contract's method is const but hands out a modifiable object, hence the cast; the
    // pistols in these tests are not const themselves.
    engine::GameObject* Viewmodel() const override { return &const_cast<Pistol*>(this)->gameObject(); }
    bool CanSwitch() const override { return true; }
    bool CanUseItems() const override { return !drawn; }
    bool CanVault() const override { return true; }
    float HideAnimationLength() const override { return 0.3f; }
    float InteractAnimationLength() const override { return 0.5f; }
    float InteractDelay() const override { return 0.1f; }
    void Interact() override {}
};

class ContractsTest : public testing_support::WorldTest {};

TEST_F(ContractsTest, ALookupByContractFindsTheComponentThatImplementsIt) {
    engine::GameObject* dummy = Make("Dummy");
    dummy->AddComponent<engine::Behaviour>();  // something else first: the lookup passes over it
    auto* target = dummy->AddComponent<Target>();
    // The found pointer is compared as the contract type, so the target is converted to that base
    // first. With several bases the raw addresses may differ although the object is the same.
    EXPECT_EQ(dummy->GetComponent<IDamageable>(), target);
    EXPECT_EQ(dummy->GetComponent<IProjectileDamageable>(), target);
    EXPECT_EQ(dummy->GetComponent<IExplosionDamageable>(), target);
    EXPECT_EQ(dummy->GetComponent<IKillable>(), nullptr);
    EXPECT_EQ(dummy->GetComponent<IStunnable>(), nullptr);

    // The caller uses whatever it finds, one contract at a time.
    dummy->GetComponent<IProjectileDamageable>()->ProjectileDamage(30, {}, {}, 0);
    // Three arguments select the overload with a point and direction, which is logged as "Damage
    // at".
    dummy->GetComponent<IDamageable>()->Damage(20, {}, {});
    EXPECT_EQ(target->calls, (std::vector<std::string>{"ProjectileDamage", "Damage at"}));
    EXPECT_TRUE(dummy->GetComponent<IDamageable>()->IsAlive());
    // 100 - 30 - 20 leaves 50, so this hit brings health to exactly 0 and the target no longer
    // counts as alive.
    dummy->GetComponent<IDamageable>()->Damage(50);
    EXPECT_FALSE(target->IsAlive());
}

TEST_F(ContractsTest, AnEnemyZoneTakesOnlyKillsAndAPlainColliderNothing) {
    engine::GameObject* enemy = Make("Enemy");
    engine::GameObject* head = Make("Head");
    // The zone sits on the child alone, so the lookups below can tell the head, its child and the
    // root apart.
    head->transform().SetParent(&enemy->transform());
    auto* zone = head->AddComponent<HitZone>();
    // A melee strike looks for projectile damage and finds none: nothing happens.
    EXPECT_EQ(head->GetComponent<IProjectileDamageable>(), nullptr);
    IKillable* killable = head->GetComponent<IKillable>();
    // Stops the test here if the lookup failed, since the next line calls through the pointer.
    ASSERT_EQ(killable, zone);
    killable->Kill(40, {}, {}, 1.5f);
    EXPECT_EQ(zone->received, 40);
    EXPECT_EQ(zone->power, 1.5f);
    // From a child collider the zone is found up the hierarchy; the bare root has none of its own.
    engine::GameObject* jaw = Make("Jaw");
    jaw->transform().SetParent(&head->transform());
    // The jaw has no zone of its own, so the search climbs to its parent, the head.
    EXPECT_EQ(jaw->GetComponentInParent<IKillable>(), zone);
    EXPECT_EQ(enemy->GetComponent<IKillable>(), nullptr);
    // The same zone is reached from above, through the root's children.
    EXPECT_EQ(enemy->GetComponentInChildren<IKillable>(), zone);
    engine::GameObject* wall = Make("Wall");
    // The three results have different pointer types; the casts give them one type, so a single
    // list can hold them.
    for (auto* found : {static_cast<void*>(wall->GetComponent<IDamageable>()),
                        static_cast<void*>(wall->GetComponent<IKillable>()),
                        static_cast<void*>(wall->GetComponent<IStunnable>())})
        EXPECT_EQ(found, nullptr);
}

TEST_F(ContractsTest, AnExplosionFindsEveryBodyPartByContract) {
    std::vector<BodyPart*> parts;
    for (const char* name : {"Head", "Chest", "Legs"}) parts.push_back(Make(name)->AddComponent<BodyPart>());
    // The target can be hurt by a blast but not deafened, so it must appear in one search and not
    // in the other.
    Make("Target")->AddComponent<Target>();
    const std::vector<IStunnable*> stunnable = world.FindObjectsOfType<IStunnable>();
    ASSERT_EQ(stunnable.size(), 3u);
    for (IStunnable* s : stunnable) s->DeafnessEffect(0.5f);
    // The three body parts plus the target make four.
    EXPECT_EQ(world.FindObjectsOfType<IExplosionDamageable>().size(), 4u);
    // The effect was applied through the contract pointers and is checked on the components, which
    // shows that each part was reached.
    for (BodyPart* part : parts) EXPECT_EQ(part->deafness, 0.5f);
    // No hit zone was made in this world, so the search over all objects comes back empty.
    EXPECT_EQ(world.FindObjectOfType<IKillable>(), nullptr);
}

TEST_F(ContractsTest, AWeaponIsDrawnAndQueriedThroughItsContracts) {
    engine::GameObject* object = Make("Pistol");
    auto* pistol = object->AddComponent<Pistol>();
    IEquipable* equipable = object->GetComponent<IEquipable>();
    IWeapon* weapon = object->GetComponent<IWeapon>();
    // These checks must hold before the test goes on, because both pointers are used below.
    ASSERT_EQ(equipable, pistol);
    ASSERT_EQ(weapon, pistol);
    EXPECT_TRUE(weapon->CanUseItems());
    equipable->Select();
    // Selected through one contract, observed through the other: items are usable until the pistol
    // is drawn.
    EXPECT_FALSE(weapon->CanUseItems());
    EXPECT_EQ(weapon->Identifier(), 7);
    EXPECT_EQ(weapon->Viewmodel(), object);
    // The pistol implements neither this contract nor the two below, so each lookup gives null.
    EXPECT_EQ(object->GetComponent<IWeaponComponent>(), nullptr);
    EXPECT_EQ(object->GetComponent<IUsable>(), nullptr);
    EXPECT_EQ(object->GetComponent<IActionable>(), nullptr);
}

}  // namespace
