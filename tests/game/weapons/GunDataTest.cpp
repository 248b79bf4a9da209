// Gun definitions: defaults, the values derived from them, the editor's limits enforced on files, the
// identity of a gun type, and the five shipped guns.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "data/DataTestTypes.h"
#include "data/TempDir.h"
#include "engine/core/Core.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Data.h"
#include "engine/scene/Scene.h"
#include "game/core/weapons/GunData.h"
#include "support/RefusedLoad.h"
#include "support/RunTarrow.h"

namespace {

using engine::Assets;
using Tarrow::Core::Weapons::GunData;
using FireMode = GunData::FireMode;
using ReloadMode = GunData::ReloadMode;
using DamageMode = GunData::DamageMode;

// Holds a gun type as a pickup does, to see that copies name the same type.
class HeldGun : public engine::Behaviour {
public:
    // The identity test needs a copied component to hold the same record here, which is why the
    // field is listed in the reflection below.
    engine::Ref<GunData> m_GunData;
    // An unset reference gives a null pointer, for which IdentifierOf answers -1, so an empty
    // pickup can be asked for its ID too.
    int ID() const { return GunData::IdentifierOf(m_GunData.get()); }
};

}  // namespace

// The unnamed namespace is closed before this line and reopened after it, so the macro expands at
// global scope.
TARROW_REFLECT(HeldGun, engine::Behaviour, [](auto& c) { TARROW_FIELD(m_GunData); });

namespace {

class GunDataTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so every test starts with its own world and no
    // objects left over from another.
    engine::World world;
};

// The limit tests further down spoil one field of a default record and expect that field to be
// blamed. They therefore depend on the defaults themselves having no fault, which is checked here.
TEST_F(GunDataTest, AFreshRecordHasTheEditorsDefaults) {
    GunData gun;
    EXPECT_EQ(gun.GunName(), "Gun");
    EXPECT_EQ(gun.DroppableTemplate(), nullptr);
    EXPECT_EQ(gun.PrimaryFireMode(), FireMode::FullAuto);
    EXPECT_EQ(gun.SecondaryFireMode(), FireMode::None);
    EXPECT_EQ(gun.DamageType(), DamageMode::Constant);
    EXPECT_EQ(gun.ReloadType(), ReloadMode::Magazines);
    EXPECT_EQ(gun.AffectedLayers().value, 1);
    // The vector is a range and not a direction: x is the least damage of a hit and y the
    // greatest.
    EXPECT_EQ(gun.m_Damage, engine::Vector2(15, 30));
    EXPECT_EQ(gun.RoundsPerMagazine(), 30);
    EXPECT_EQ(gun.BulletsPerShoot(), 5);
    EXPECT_EQ(gun.BulletsPerBurst(), 3);
    // gtest evaluates the streamed text only when the check fails, so the fault is dereferenced
    // only when there is one.
    EXPECT_FALSE(gun.FindRangeFault()) << gun.FindRangeFault()->m_Message;
    // Hip fire below the base accuracy is what the editor gives; the gun clamps it up to the base.
    EXPECT_LT(gun.HIPAccuracy(), gun.BaseAccuracy());
}

TEST_F(GunDataTest, TheDefaultFalloffKeepsFullDamageToTwoFifthsAndHalfBeyondThreeFifths) {
    GunData gun;
    gun.m_DamageMode = DamageMode::DecreaseByDistance;
    // The distances fit a default range of 50: 20 is two fifths of it and 30 is three fifths. At
    // 25, halfway between those keys, the factor is halfway between 1 and 0.5. 80 lies past the
    // end of the range and must keep the final 0.5, not fall further.
    const std::pair<float, float> cases[] = {{0, 1},    {10, 1},   {20, 1},   {25, 0.75f},
                                             {30, 0.5f}, {40, 0.5f}, {50, 0.5f}, {80, 0.5f}};
    for (auto [distance, factor] : cases) EXPECT_NEAR(gun.DamageFactorAt(distance), factor, 1e-4f) << distance;
    // Between the keys it eases: no step and no overshoot.
    float previous = 1.0f;
    // A step of 0.5 is exact in a float, so the loop lands on both keys, 20 and 30, and on 19
    // points between them.
    for (float d = 20; d <= 30; d += 0.5f) {
        const float factor = gun.DamageFactorAt(d);
        // Each sample is held against the one before it, which makes the loop a test that the
        // factor never rises. The tiny margin only allows for rounding.
        EXPECT_LE(factor, previous + 1e-6f) << d;
        EXPECT_GE(factor, 0.5f - 1e-6f) << d;
        previous = factor;
    }
    // 45 is deep in the reduced part of the curve, where the factor would be 0.5, so getting 1
    // shows that the constant mode ignores distance.
    gun.m_DamageMode = DamageMode::Constant;
    EXPECT_EQ(gun.DamageFactorAt(45), 1.0f);
    gun.m_DamageMode = DamageMode::DecreaseByDistance;
    // A distance cannot be expressed as a share of a zero range, so this case needs an answer of
    // its own: the factor from the end of the curve, 0.5.
    gun.m_Range = 0;
    EXPECT_NEAR(gun.DamageFactorAt(1), 0.5f, 1e-5f) << "a gun without range counts every hit as at its end";
}

TEST_F(GunDataTest, RatesOfFireAreSecondsBetweenShots) {
    GunData gun;
    // The field holds rounds per minute and the getter returns 60 divided by it: 600 gives 0.1
    // seconds. The field is an int, so the 45 case also catches an integer division, which would
    // give 1 instead of about 1.33.
    const std::pair<int, float> primary[] = {{600, 0.1f}, {1, 60.0f}, {1500, 0.04f}, {45, 60.0f / 45}};
    for (auto [rate, interval] : primary) {
        gun.m_PrimaryRateOfFire = rate;
        EXPECT_FLOAT_EQ(gun.PrimaryRateOfFire(), interval) << rate;
    }
    // Unlike the primary rate this field is a float, so a fractional rate such as 900.5 must reach
    // the division without being cut to 900.
    const std::pair<float, float> secondary[] = {{600, 0.1f}, {1, 60.0f}, {900.5f, 60.0f / 900.5f}};
    for (auto [rate, interval] : secondary) {
        gun.m_SecondaryRateOfFire = rate;
        EXPECT_FLOAT_EQ(gun.SecondaryRateOfFire(), interval) << rate;
    }
}

TEST_F(GunDataTest, DamageIsDrawnAfreshWithinItsRange) {
    GunData gun;
    // The fixed seed makes the 2000 draws the same on each run, so the checks on how near they
    // come to the ends cannot pass one time and fail the next.
    engine::Random::InitState(3);
    // Both start far outside the possible damage on the wrong side, so the first draw replaces
    // them both.
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < 2000; ++i) {
        const float damage = gun.Damage();
        ASSERT_GE(damage, 15.0f);
        ASSERT_LE(damage, 30.0f);
        low = std::min(low, damage);
        high = std::max(high, damage);
    }
    // Staying inside the range is not enough, since a constant 20 would do that. The draws must
    // also come within 0.5 of each end, which shows that the whole range is used.
    EXPECT_LT(low, 15.5f);
    EXPECT_GT(high, 29.5f);
    // With equal ends there is nothing to draw between, and the result must be exactly 42 with no
    // rounding error.
    gun.m_Damage = {42, 42};
    for (int i = 0; i < 20; ++i) EXPECT_EQ(gun.Damage(), 42.0f);
}

TEST_F(GunDataTest, CapacityCountsTheChamberAndTheReserveCountsRounds) {
    struct Case {
        int rounds;
        bool chamber;
        int initial, max;
        int capacity, initialReserve, maxReserve;
    };
    // Capacity is the magazine plus one round if there is a chamber, and both reserves are a
    // number of magazines times that capacity. The first row gives 30 + 1 = 31, then 3 * 31 = 93
    // and 6 * 31 = 186. The last row shows that a gun with only a chamber still holds one round
    // while its reserves stay at 0.
    const Case cases[] = {
        {30, true, 3, 6, 31, 93, 186},
        {30, false, 3, 6, 30, 90, 180},
        {7, false, 4, 8, 7, 28, 56},
        {0, true, 0, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        GunData gun;
        gun.m_RoundsPerMagazine = c.rounds;
        gun.m_HasChamber = c.chamber;
        gun.m_InitialMagazines = c.initial;
        gun.m_MaxMagazines = c.max;
        EXPECT_EQ(gun.Capacity(), c.capacity) << c.rounds << (c.chamber ? " + chamber" : "");
        EXPECT_EQ(gun.InitialReserve(), c.initialReserve);
        EXPECT_EQ(gun.MaxReserve(), c.maxReserve);
    }
    GunData gun;
    gun.m_Size = 1.2f;
    EXPECT_FLOAT_EQ(gun.MeleeReach(0.4f), 1.0f);
}

TEST_F(GunDataTest, ValuesOutsideTheEditorsLimitsAreFoundByField) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* field;
        // A plain function pointer is enough because the lambdas in the table capture nothing. The
        // value is a float for all fields, and the lambdas for integer fields cast it. NaN is
        // therefore paired with float fields only, as converting it to an int is undefined.
        void (*spoil)(GunData&, float);
        float value;
    };
    // Most rows step just past one limit. The NaN rows matter because every ordered comparison
    // with NaN is false, so a check written as "below the minimum or above the maximum" would let
    // it through. The row with 31 is within the limits for x itself but above the default y of 30,
    // so it tests the order of the pair.
    const Case cases[] = {
        {"m_Weight", [](GunData& g, float v) { g.m_Weight = v; }, -1},
        {"m_Size", [](GunData& g, float v) { g.m_Size = v; }, 0},
        {"m_MeleeDamage", [](GunData& g, float v) { g.m_MeleeDamage = v; }, -5},
        {"m_MeleeForce", [](GunData& g, float v) { g.m_MeleeForce = v; }, nan},
        {"m_PrimaryRateOfFire", [](GunData& g, float v) { g.m_PrimaryRateOfFire = static_cast<int>(v); }, 0},
        {"m_PrimaryRateOfFire", [](GunData& g, float v) { g.m_PrimaryRateOfFire = static_cast<int>(v); }, 1501},
        {"m_SecondaryRateOfFire", [](GunData& g, float v) { g.m_SecondaryRateOfFire = v; }, 0.5f},
        {"m_SecondaryRateOfFire", [](GunData& g, float v) { g.m_SecondaryRateOfFire = v; }, nan},
        {"m_Force", [](GunData& g, float v) { g.m_Force = v; }, -1},
        {"m_Range", [](GunData& g, float v) { g.m_Range = v; }, -0.1f},
        {"m_BulletsPerShoot", [](GunData& g, float v) { g.m_BulletsPerShoot = static_cast<int>(v); }, 0},
        {"m_BulletsPerBurst", [](GunData& g, float v) { g.m_BulletsPerBurst = static_cast<int>(v); }, 0},
        {"m_Damage", [](GunData& g, float v) { g.m_Damage.x = v; }, -1},
        {"m_Damage", [](GunData& g, float v) { g.m_Damage.y = v; }, 401},
        {"m_Damage", [](GunData& g, float v) { g.m_Damage.x = v; }, 31},  // above the maximum
        {"m_PenetrationPower", [](GunData& g, float v) { g.m_PenetrationPower = v; }, 11},
        {"m_RoundsPerMagazine", [](GunData& g, float v) { g.m_RoundsPerMagazine = static_cast<int>(v); }, -1},
        {"m_InitialMagazines", [](GunData& g, float v) { g.m_InitialMagazines = static_cast<int>(v); }, -1},
        {"m_MaxMagazines", [](GunData& g, float v) { g.m_MaxMagazines = static_cast<int>(v); }, -1},
        {"m_MaximumSpread", [](GunData& g, float v) { g.m_MaximumSpread = v; }, 0},
        {"m_BaseAccuracy", [](GunData& g, float v) { g.m_BaseAccuracy = v; }, 0},
        {"m_HIPAccuracy", [](GunData& g, float v) { g.m_HIPAccuracy = v; }, 1.1f},
        {"m_AIMAccuracy", [](GunData& g, float v) { g.m_AIMAccuracy = v; }, nan},
        {"m_DecreaseRateByWalking", [](GunData& g, float v) { g.m_DecreaseRateByWalking = v; }, 3.5f},
        {"m_DecreaseRateByShooting", [](GunData& g, float v) { g.m_DecreaseRateByShooting = v; }, -0.1f},
    };
    for (const Case& c : cases) {
        // A new record for each case leaves the spoiled field as the only possible fault, so an
        // earlier case cannot be the one reported.
        GunData gun;
        c.spoil(gun, c.value);
        const auto fault = gun.FindRangeFault();
        ASSERT_TRUE(fault) << c.field << " = " << c.value;
        EXPECT_EQ(fault->m_Field, c.field);
        EXPECT_NE(fault->m_Message.find(c.field), std::string::npos) << fault->m_Message;
    }
    // The limits themselves are allowed.
    GunData edge;
    edge.m_PrimaryRateOfFire = 1500;
    edge.m_SecondaryRateOfFire = 1;
    edge.m_Damage = {0, 400};
    edge.m_PenetrationPower = 10;
    edge.m_BaseAccuracy = 0.01f;
    edge.m_AIMAccuracy = 1;
    edge.m_DecreaseRateByShooting = 3;
    edge.m_Size = 0.001f;
    // One record carries all the edge values at once, so a single limit that wrongly excludes its
    // own end value makes this fail.
    EXPECT_FALSE(edge.FindRangeFault());
}

TEST_F(GunDataTest, AGunFileOutsideTheLimitsIsRefusedWithTheFileAndField) {
    tarrow_test::TempDir dir;
    // Declared after the directory, so it is destroyed first, while the directory object it was
    // given a path from still exists.
    tarrow_test::AssetFolder assets{dir / "assets"};
    // Each pair is the one field written to the file and the text expected in the log. The first
    // three parse but break a limit, so the whole reason is compared. The last names no known fire
    // mode, and there only the field's path is required.
    const std::pair<const char*, const char*> cases[] = {
        {R"("m_PrimaryRateOfFire": 0)", "/fields/m_PrimaryRateOfFire: m_PrimaryRateOfFire is 0; it must be between 1 and 1500"},
        {R"("m_AIMAccuracy": 1.5)", "/fields/m_AIMAccuracy: m_AIMAccuracy is 1.5; it must be between 0.01 and 1"},
        {R"("m_Damage": [30, 20])", "/fields/m_Damage: m_Damage's minimum 30 is above its maximum 20"},
        {R"("m_PrimaryFireMode": "Auto")", "/fields/m_PrimaryFireMode"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& [field, reason] = cases[i];
        SCOPED_TRACE(field);
        // Each case has its own file name, broken_0 to broken_3, so finding the path in the log
        // ties the message to this case's file.
        const std::string path = "data/guns/broken_" + std::to_string(i) + ".json";
        const std::string all = testing_support::LogOfRefusedLoad<GunData>(
            assets, path, std::string(R"({"type": "GunData", "fields": {)") + field + "}}");
        EXPECT_NE(all.find(path), std::string::npos) << all;
        EXPECT_NE(all.find(reason), std::string::npos) << all;
    }
    // A refused load must not leave a half-filled record behind, where a search by type would find
    // it.
    EXPECT_TRUE(world.FindObjectsOfTypeAll<GunData>().empty());
}

TEST_F(GunDataTest, AGunTypesIdentityIsItsRecordsAndCopiesKeepIt) {
    EXPECT_EQ(GunData::IdentifierOf(nullptr), -1);
    GunData* pistol = Assets::Load<GunData>("data/guns/pistol");
    GunData* rifle = Assets::Load<GunData>("data/guns/assault_rifle.json");
    ASSERT_TRUE(pistol && rifle);
    // Pointers are compared here: with or without the extension, the path must lead to the same
    // object, or one gun type would have two identities.
    EXPECT_EQ(Assets::Load<GunData>("data/guns/pistol.json"), pistol) << "one record however it is named";
    EXPECT_EQ(GunData::IdentifierOf(pistol), pistol->GetInstanceID());
    EXPECT_NE(GunData::IdentifierOf(pistol), GunData::IdentifierOf(rifle));

    // Two pickups of the same record, the second a copy of the first: the same gun type.
    engine::GameObject* first = world.CreateGameObject("Pistol Pickup");
    auto* held = first->AddComponent<HeldGun>();
    held->m_GunData = pistol;
    engine::GameObject* copy = engine::Object::Instantiate(*first);
    auto* copied = copy->GetComponent<HeldGun>();
    // Without this the two ID checks that follow would prove nothing, as they would hold for a
    // component compared with itself.
    ASSERT_NE(copied, held);
    EXPECT_EQ(copied->ID(), held->ID());
    EXPECT_EQ(copied->ID(), pistol->GetInstanceID());
    auto* other = world.CreateGameObject("Rifle Pickup")->AddComponent<HeldGun>();
    other->m_GunData = rifle;
    EXPECT_NE(other->ID(), held->ID());
    EXPECT_EQ(world.CreateGameObject("Empty Pickup")->AddComponent<HeldGun>()->ID(), -1);
}

// ---- The shipped guns ----------------------------------------------------------------------------------------

struct Shipped {
    // The file name without folder or extension, which the test appends to data/guns/.
    const char* file;
    const char* name;
    FireMode primary, secondary;
    ReloadMode reload;
};
const Shipped kShipped[] = {
    {"pistol", "Pistol", FireMode::Single, FireMode::None, ReloadMode::Magazines},
    {"assault_rifle", "Assault Rifle", FireMode::FullAuto, FireMode::Burst, ReloadMode::Magazines},
    {"shotgun", "Shotgun", FireMode::ShotgunSingle, FireMode::None, ReloadMode::BulletByBullet},
    {"submachine_gun", "Submachine Gun", FireMode::FullAuto, FireMode::Single, ReloadMode::Magazines},
    {"sniper_rifle", "Sniper Rifle", FireMode::Single, FireMode::None, ReloadMode::Magazines},
};

TEST_F(GunDataTest, TheShippedGunsLoadWithinTheLimitsAndAsDescribed) {
    for (const Shipped& s : kShipped) {
        SCOPED_TRACE(s.file);
        engine::LogCapture log;
        GunData* gun = Assets::Load<GunData>(std::string("data/guns/") + s.file);
        ASSERT_TRUE(gun);
        EXPECT_EQ(log.Count("", engine::LogLevel::Warning), 0);
        EXPECT_FALSE(gun->FindRangeFault());
        EXPECT_EQ(gun->GunName(), s.name);
        EXPECT_EQ(gun->PrimaryFireMode(), s.primary);
        EXPECT_EQ(gun->SecondaryFireMode(), s.secondary);
        EXPECT_EQ(gun->ReloadType(), s.reload);
        EXPECT_EQ(gun->DamageType(), DamageMode::DecreaseByDistance);
        // Accuracy rises from moving to hip fire to aiming, and damage falls off with distance, never up.
        EXPECT_LE(gun->BaseAccuracy(), gun->HIPAccuracy());
        EXPECT_LT(gun->HIPAccuracy(), gun->AIMAccuracy());
        EXPECT_LE(gun->InitialMagazines(), gun->MaxMagazines());
        EXPECT_GT(gun->RoundsPerMagazine(), 0);
        float previous = 1.0f;
        for (float share = 0; share <= 1.0f; share += 0.05f) {
            // Distance is taken as a share of the gun's own range, so short and long guns are
            // sampled at the same places on their falloff.
            const float factor = gun->DamageFactorAt(share * gun->Range());
            EXPECT_LE(factor, previous + 1e-5f) << share;
            EXPECT_GT(factor, 0.0f);
            previous = factor;
        }
        EXPECT_FLOAT_EQ(gun->DamageFactorAt(0), 1.0f);
    }
}

TEST_F(GunDataTest, TheShippedGunsAreConsistentWithEachOther) {
    auto gun = [](const char* file) { return Assets::Load<GunData>(std::string("data/guns/") + file); };
    GunData *pistol = gun("pistol"), *rifle = gun("assault_rifle"), *shotgun = gun("shotgun"),
            *smg = gun("submachine_gun"), *sniper = gun("sniper_rifle");
    ASSERT_TRUE(pistol && rifle && shotgun && smg && sniper);
    // The submachine gun fires fastest, the bolt-action rifle slowest, about a round a second or less.
    EXPECT_LT(smg->PrimaryRateOfFire(), rifle->PrimaryRateOfFire());
    // The getters return seconds between shots, so greater means slower throughout this test. More
    // than 1 second is fewer than 60 rounds a minute.
    EXPECT_GT(sniper->PrimaryRateOfFire(), 1.0f);
    EXPECT_GT(shotgun->PrimaryRateOfFire(), pistol->PrimaryRateOfFire());
    // Burst fires faster than the rifle's full-auto and a few rounds per pull.
    EXPECT_LT(rifle->SecondaryRateOfFire(), rifle->PrimaryRateOfFire());
    EXPECT_GE(rifle->BulletsPerBurst(), 2);
    // The sniper rifle hits hardest, reaches farthest, pierces most and, aimed still, spreads not at all.
    for (GunData* other : {pistol, rifle, shotgun, smg}) {
        // The sniper's weakest hit is held against the other gun's strongest, so the two damage
        // ranges may not even touch.
        EXPECT_GT(sniper->m_Damage.x, other->m_Damage.y) << other->GunName();
        EXPECT_GT(sniper->Range(), other->Range()) << other->GunName();
        EXPECT_GT(sniper->PenetrationPower(), other->PenetrationPower()) << other->GunName();
        EXPECT_GT(sniper->Weight(), other->Weight()) << other->GunName();
        // The pistol is itself in the list, and the small margin lets it pass against its own
        // weight. For the others this says that none is lighter than the pistol.
        EXPECT_GT(other->Weight(), pistol->Weight() - 1e-6f);
    }
    EXPECT_FLOAT_EQ(sniper->AIMAccuracy(), 1.0f);
    // The shotgun's pellets together outdo any single bullet but the sniper's up close, and fall off fastest.
    EXPECT_GT(shotgun->BulletsPerShoot(), 1);
    // This takes the lowest damage for every pellet against the rifle's highest for one bullet, so
    // it holds for any pair of draws, provided that all pellets hit.
    EXPECT_GT(shotgun->m_Damage.x * shotgun->BulletsPerShoot(), rifle->m_Damage.y);
    EXPECT_LT(shotgun->Range(), pistol->Range());
    EXPECT_GT(shotgun->MaximumSpread(), rifle->MaximumSpread());
    EXPECT_LT(shotgun->DamageFactorAt(20), rifle->DamageFactorAt(20));
    // The assault rifle outdamages the submachine gun per round, which outdamages nothing at range.
    EXPECT_GT(rifle->m_Damage.x, smg->m_Damage.x);
    EXPECT_GT(rifle->Range(), smg->Range());
}

// ---- Validation ------------------------------------------------------------------------------------------------

std::string RunValidate(int& status) {
    testing_support::CommandOutcome outcome = testing_support::RunTarrow({"--validate"});
    status = outcome.status;
    return outcome.output;
}

TEST_F(GunDataTest, TheShippedAssetsValidate) {
    engine::DataErrors warnings;
    // The assets are checked twice, here inside the test process and then by running the program.
    // Warnings are collected apart from errors and do not fail the test.
    const engine::DataErrors errors = engine::SceneManager::ValidateBuild(&warnings);
    // ADD_FAILURE does not stop the test, so every error is listed in one run.
    for (const auto& error : errors) ADD_FAILURE() << error.ToString();
    int status = -1;
    const std::string output = RunValidate(status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("0 errors"), std::string::npos) << output;
}

TEST_F(GunDataTest, ValidationFindsABrokenGunFile) {
    tarrow_test::TempDir dir;
    tarrow_test::AssetFolder assets{dir / "assets"};
    // The build list and its scene are there to be valid, which leaves the gun file as the only
    // source of errors and makes the count of exactly one meaningful.
    assets.Write("build.json", R"({"scenes": ["Start"]})");
    assets.Write("scenes/Start.json", R"({"objects": [{"name": "Camera"}]})");
    assets.Write("data/guns/rifle.json", R"({"type": "GunData", "fields": {"m_BaseAccuracy": 2}})");
    const engine::DataErrors errors = engine::SceneManager::ValidateBuild();
    // This has to stop the test when it fails, because the next lines read the first element.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].file, "data/guns/rifle.json");
    EXPECT_NE(errors[0].ToString().find("m_BaseAccuracy is 2; it must be between 0.01 and 1"), std::string::npos)
        << errors[0].ToString();
}

}  // namespace
