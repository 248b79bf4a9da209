// The guns' generated sounds: every sound field a gun template uses names a clip that loads, and a pistol fired
// in the test range sounds its own shot (through the pool as the template has it, on the gun's weapon emitter
// when not additive).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/AudioTestSupport.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/data/Data.h"
#include "game/weapons/HeldGun.h"
#include "game/core/managers/AudioManager.h"
#include "game/core/weapons/Gun.h"
#include "game/player/TestRangeFixture.h"
#include "game/core/SceneNames.h"

namespace {

using namespace engine;
using Tarrow::Core::Managers::AudioManager;
using Tarrow::Core::Weapons::Gun;
using Tarrow::Core::Weapons::GunAnimator;

using GunSoundsTest = testing_support::TestRangeTest;

// A failed ASSERT returns only from the function it stands in. Here that is this helper, so an
// unset clip is reported and the calling test goes on to the next field.
void ExpectClip(const Ref<AudioClip>& clip, const char* field) {
    SCOPED_TRACE(field);
    ASSERT_TRUE(clip) << field << " is unset";
    EXPECT_GT(clip->length(), 0.0f) << field;
}

// The stored templates are read directly and no copy is made, so nothing has to be entered or
// stepped for this test.
TEST_F(GunSoundsTest, EachGunTemplateSetsEverySoundItUses) {
    struct Case {
        const char* path;
        const char* shot;
        bool shells;  // loaded round by round
        bool switchesMode;
    };
    const Case cases[] = {
        {"templates/guns/AssaultRifle.json", "shot_rifle", false, true},
        {"templates/guns/Pistol.json", "shot_pistol", false, false},
        {"templates/guns/Shotgun.json", "shot_shotgun", true, false},
        {"templates/guns/SniperRifle.json", "shot_sniper", false, false},
        {"templates/guns/SubmachineGun.json", "shot_smg", false, true},
    };
    // Gathers one shot clip per gun, to be compared across guns once the loop is done.
    std::vector<const AudioClip*> shots;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        GameObject* stored = Assets::LoadTemplate(c.path);
        ASSERT_NE(stored, nullptr);
        const Gun* gun = stored->GetComponent<Gun>();
        ASSERT_NE(gun, nullptr);
        const GunAnimator& a = gun->m_GunAnimator;
        // Ties the table to the gun's own data: the flag that picks the reload sounds to check
        // below must agree with the reload mode in the definition.
        EXPECT_EQ(gun->ReloadType() == Tarrow::Core::Weapons::GunData::ReloadMode::BulletByBullet, c.shells);
        ASSERT_TRUE(a.m_AimAnimation && a.m_Draw && a.m_Hide && a.m_Fire && a.m_Reload && a.m_Melee);
        ExpectClip(a.m_AimInSound, "m_AimInSound");
        ExpectClip(a.m_AimOutSound, "m_AimOutSound");
        ExpectClip(a.m_DrawSound, "m_DrawSound");
        ExpectClip(a.m_HideSound, "m_HideSound");
        // The count is asserted before the first element is read, and it also pins the list to a
        // single shot.
        ASSERT_EQ(a.m_FireSoundList.size(), 1u);
        ExpectClip(a.m_FireSoundList[0], "m_FireSoundList");
        // The clip's name need only contain the expected text, so a path or an extension around it
        // does not matter.
        EXPECT_NE(a.m_FireSoundList[0]->name.find(c.shot), std::string::npos) << a.m_FireSoundList[0]->name;
        shots.push_back(a.m_FireSoundList[0].get());
        ExpectClip(a.m_OutOfAmmoSound, "m_OutOfAmmoSound");
        // The two ways of loading use different sounds: a start, inserts and a stop for single
        // rounds, or one sound for a whole magazine with another for an empty gun.
        if (c.shells) {
            ExpectClip(a.m_StartReloadSound, "m_StartReloadSound");
            ExpectClip(a.m_InsertInChamberSound, "m_InsertInChamberSound");
            ExpectClip(a.m_InsertSound, "m_InsertSound");
            ExpectClip(a.m_StopReloadSound, "m_StopReloadSound");
        } else {
            ExpectClip(a.m_ReloadSound, "m_ReloadSound");
            ExpectClip(a.m_ReloadEmptySound, "m_ReloadEmptySound");
        }
        ExpectClip(a.m_MeleeSound, "m_MeleeSound");
        ASSERT_EQ(a.m_HitSoundList.size(), 1u);
        ExpectClip(a.m_HitSoundList[0], "m_HitSoundList");
        EXPECT_EQ(a.m_SwitchMode, c.switchesMode);
        // The table fixes which guns switch mode. The interact and vault sounds below are required
        // only if the template turns those actions on.
        if (c.switchesMode) ExpectClip(a.m_SwitchModeSound, "m_SwitchModeSound");
        if (a.m_Interact) ExpectClip(a.m_InteractSound, "m_InteractSound");
        if (a.m_Vault) ExpectClip(a.m_VaultSound, "m_VaultSound");
    }
    // Starting j after i compares each pair once, ten comparisons for five guns. The pointers are
    // compared, so two templates that name the same loaded clip fail here.
    for (std::size_t i = 0; i < shots.size(); ++i)
        for (std::size_t j = i + 1; j < shots.size(); ++j) EXPECT_NE(shots[i], shots[j]) << "each gun its own shot";
}

TEST_F(GunSoundsTest, FiringAPistolPlaysItsShot) {
    AudioDevice& device = AudioDevice::Open(AudioOutput::Loopback);
    // The device can come back with another output than the one asked for, so the result is
    // checked and the test is skipped on machines that lack loopback.
    if (device.output() != AudioOutput::Loopback) GTEST_SKIP() << "no OpenAL loopback device";
    Enter();
    // A fatal failure inside Enter ends only Enter, so the test has to ask for it here before
    // using the scene.
    ASSERT_FALSE(HasFatalFailure());
    AudioManager* audio = AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    GameObject* camera = world.Find("Main Camera");
    ASSERT_NE(camera, nullptr);
    GameObject* stored = Assets::LoadTemplate("templates/guns/Pistol.json");
    ASSERT_NE(stored, nullptr);
    Gun* gun = testing_support::HoldGun(*stored, camera->transform(), player);
    GameObject* held = &gun->gameObject();
    Step(kFrame);
    gun->Select();
    // Drawing the gun takes time, so frames are run until it is active, for at most 3 seconds,
    // before the trigger is pulled.
    ASSERT_TRUE(Until([&] { return gun->m_GunActive; }, 3.0f));
    AudioClip* shot = gun->m_GunAnimator.m_FireSoundList[0].get();
    ASSERT_NE(shot, nullptr);

    // As the template has it: additive, a one-shot from the pool at the camera.
    gun->PullTheTrigger();
    bool pooled = false;
    // The pool can hold empty entries and sources busy with other clips, so a match needs a live
    // source that has this very clip and is playing it.
    for (const auto& source : audio->m_InstancedSources)
        if (source && source->clip.get() == shot && source->isPlaying()) pooled = true;
    EXPECT_TRUE(pooled) << "the pistol's shot plays";
    // The second shot has to wait until the gun has finished with the first.
    ASSERT_TRUE(Until([&] { return gun->Idle(); }, 3.0f));

    // Not additive: on the gun's own weapon emitter.
    gun->m_GunAnimator.m_AdditiveSound = false;
    gun->PullTheTrigger();
    // Looked up only after the second shot, so what it holds can be compared with the clip that
    // shot should have put there.
    auto* emitter = audio->GetSource(Tarrow::Core::Emitters::k_Weapon);
    ASSERT_NE(emitter, nullptr);
    ASSERT_TRUE(emitter->m_Source);
    EXPECT_EQ(emitter->m_Source->clip.get(), shot);
    EXPECT_TRUE(emitter->IsPlaying());
    // Comparing roots shows that the emitter belongs to the same object tree as the held gun,
    // whatever its depth in it.
    EXPECT_EQ(&emitter->m_Source->transform().root(), &held->transform().root()) << "the gun's emitter";
    gun->Deselect();
    // The gun is put away first and then destroyed at once, and neither pointer may be used after
    // this.
    Object::DestroyImmediate(held);
}

}  // namespace
