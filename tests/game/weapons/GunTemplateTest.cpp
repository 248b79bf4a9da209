// The five gun templates: each names its definition and its own muzzle, shell and drop points, and, placed
// under the player's camera in the test range, draws, fires a round with its flash and shell, and drops its
// magazine on a reload (the shotgun, loaded round by round, drops none).
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Core.h"
#include "engine/data/Data.h"
#include "engine/particles/Particles.h"
#include "game/weapons/HeldGun.h"
#include "game/player/TestRangeFixture.h"
#include "game/core/weapons/Arms.h"
#include "game/core/weapons/Gun.h"
#include "game/core/weapons/GunLoadout.h"
#include "game/core/weapons/WeaponManager.h"

namespace {

using namespace engine;
using Tarrow::Core::Weapons::Gun;
using Tarrow::Core::Weapons::GunData;

using GunTemplateTest = testing_support::TestRangeTest;

TEST_F(GunTemplateTest, EachGunIsReadyInThePlayersHands) {
    struct Case {
        const char* path;
        const char* gunName;
        bool dropsMagazines;
    };
    const Case cases[] = {
        {"templates/guns/AssaultRifle.json", "Assault Rifle", true},
        {"templates/guns/Pistol.json", "Pistol", true},
        {"templates/guns/Shotgun.json", "Shotgun", false},
        {"templates/guns/SniperRifle.json", "Sniper Rifle", true},
        {"templates/guns/SubmachineGun.json", "Submachine Gun", true},
    };
    Enter();
    ASSERT_FALSE(HasFatalFailure());
    GameObject* camera = world.Find("Main Camera");
    ASSERT_NE(camera, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        GameObject* stored = Assets::LoadTemplate(c.path);
        ASSERT_NE(stored, nullptr);
        const Gun* stock = stored->GetComponent<Gun>();
        ASSERT_NE(stock, nullptr);
        ASSERT_NE(stock->m_GunData.get(), nullptr);
        EXPECT_EQ(stock->m_GunData->GunName(), c.gunName);
        EXPECT_FALSE(stored->activeSelf());
        ASSERT_TRUE(stock->m_GunEffects.m_MuzzleParticle);
        ASSERT_TRUE(stock->m_GunEffects.m_ShellParticle);
        ASSERT_TRUE(stock->m_GunEffects.m_DropOrigin);
        EXPECT_TRUE(stock->m_GunEffects.m_TracerTemplate);
        EXPECT_TRUE(stock->m_GunEffects.m_MagazineTemplate);

        Gun* gun = testing_support::HoldGun(*stored, camera->transform(), player);
        GameObject* held = &gun->gameObject();
        Step(kFrame);
        gun->Select();
        auto* model = dynamic_cast<Animator*>(gun->m_GunAnimator.m_Animator.get());
        ASSERT_NE(model, nullptr);
        Step(kFrame);
        EXPECT_TRUE(model->GetCurrentAnimatorStateInfo(0).IsName("Draw"));
        ASSERT_TRUE(Until([&] { return gun->m_GunActive; }, 3.0f));
        EXPECT_EQ(gun->CurrentRounds, gun->m_GunData->Capacity());
        EXPECT_GT(gun->m_GunAnimator.DrawAnimationLength(), 0.0f);  // the model's own clip
        Seconds(0.5f);
        EXPECT_EQ(held->transform().localPosition(), stored->transform().localPosition());  // at its hip pose
        // The effects leave from the model's own points.
        EXPECT_EQ(gun->m_GunEffects.m_MuzzleParticle->transform().parent()->gameObject().name, "Muzzle");
        EXPECT_EQ(gun->m_GunEffects.m_ShellParticle->transform().parent()->gameObject().name, "ShellEjection");
        EXPECT_EQ(gun->m_GunEffects.m_DropOrigin->parent()->gameObject().name, "MagazineDrop");
        // The copy's own muzzle and shell points, not the stored template's.
        EXPECT_EQ(&gun->m_GunEffects.m_MuzzleParticle->transform().root(), &held->transform().root());

        gun->PullTheTrigger();
        EXPECT_TRUE(model->GetNextAnimatorStateInfo(0).IsName("Fire"));
        EXPECT_TRUE(gun->m_GunEffects.m_MuzzleParticle->isPlaying());
        EXPECT_TRUE(gun->m_GunEffects.m_ShellParticle->isPlaying());
        ASSERT_TRUE(Until([&] { return gun->Idle(); }, 3.0f));
        gun->Reload();
        EXPECT_TRUE(gun->Reloading());
        // Each reload lasts as long as its clips.
        ASSERT_TRUE(Until([&] { return !gun->Reloading() && gun->CurrentRounds == gun->m_GunData->Capacity(); }, 20.0f));
        Seconds(0.5f);
        EXPECT_EQ(gun->m_GunEffects.m_MagazineList.size(), c.dropsMagazines ? 1u : 0u);
        EXPECT_EQ(gun->CurrentRounds, gun->m_GunData->Capacity());
        gun->Deselect();
        Object::DestroyImmediate(held);
    }
}

TEST_F(GunTemplateTest, TheRangeLoadoutPutsTheChosenGunInThePlayersHands) {
    Load();
    ASSERT_FALSE(HasFatalFailure());
    GameObject* loadoutObject = world.Find("Range Loadout");
    ASSERT_NE(loadoutObject, nullptr);
    auto* loadout = loadoutObject->GetComponent<Tarrow::Core::Weapons::GunLoadout>();
    ASSERT_NE(loadout, nullptr);
    EXPECT_FALSE(loadout->m_GunTemplate);  // unarmed unless the scene chooses
    loadout->m_GunTemplate = Assets::LoadTemplate("templates/guns/Pistol.json");
    Settle();
    Gun* gun = loadout->HeldGun();
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->GunName(), "Pistol");
    EXPECT_EQ(gun->m_FPController.get(), player);
    ASSERT_TRUE(Until([&] { return gun->m_GunActive; }, 3.0f));
    EXPECT_EQ(gun->transform().parent()->gameObject().name, "WeaponSwing");
    EXPECT_EQ(gun->transform().parent()->parent(), player->m_MainCamera.get());
    Tap("mouse 0");
    Seconds(0.1f);
    EXPECT_EQ(gun->CurrentRounds, gun->m_GunData->Capacity() - 1);
}

// The range's loadout decides what the player holds: the weapon manager's bare arms are put away, so that
// they neither punch along with a test's weapon nor pull the field of view back while a gun zooms.
TEST_F(GunTemplateTest, TheRangeLoadoutPutsTheBareArmsAway) {
    Enter();
    ASSERT_FALSE(HasFatalFailure());
    auto* manager = world.Find("Player")->GetComponent<Tarrow::Core::Weapons::WeaponManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->m_DefaultWeapon);
    EXPECT_EQ(manager->CurrentWeapon(), nullptr);
    std::vector<Tarrow::Core::Weapons::Arms*> arms;
    for (auto* found : world.FindObjectsOfType<Tarrow::Core::Weapons::Arms>(true))
        if (&found->transform().root() == &player->transform()) arms.push_back(found);
    ASSERT_EQ(arms.size(), 1u) << "the player template carries the arms";
    EXPECT_FALSE(arms[0]->gameObject().activeSelf());
    auto* lens = world.Find("Main Camera")->GetComponent<Camera>();
    lens->fieldOfView = 40;
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(lens->fieldOfView, 40.0f) << "nobody pulls the view back";
}

}  // namespace
