// The gun's look apart from its gun: sequential fire states sharing one counter, fire sounds that never
// repeat, clip lengths by name, an aim set-up that cannot show, the magazine cap, and the sway's pause.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "game/core/weapons/GunAnimator.h"
#include "game/core/weapons/GunEffects.h"
#include "game/core/weapons/WeaponSwing.h"
#include "game/weapons/GunTestSupport.h"
#include "support/WorldFixture.h"

namespace {

using namespace engine;
using guntest::RecordingAnimator;
using Tarrow::Core::Weapons::GunAnimator;
using Tarrow::Core::Weapons::GunEffects;
using Tarrow::Core::Weapons::WeaponSwing;

// Holds one animator wired to a model whose recorder keeps the names of the states played, so
// tests can read back what a shot asked for. The world comes from the base class and therefore
// exists before any member here is built.
class GunAnimatorTest : public testing_support::WorldTest {
protected:
    GameObject* model = Make("Model");
    // Must stay below model: members are initialised in the order they are declared, and this
    // initialiser already uses it.
    RecordingAnimator* recorder = model->AddComponent<RecordingAnimator>();
    GunAnimator animator;

    GunAnimatorTest() {
        animator.m_Animator = recorder;
        animator.m_Fire = true;
        animator.Init(&model->transform(), nullptr);
    }
};

TEST_F(GunAnimatorTest, SequentialFireStatesTakeTurnsAcrossHipAndAimedFire) {
    animator.m_FireAnimationList = {"A", "B"};
    animator.m_AimedFireAnimationList = {"C", "D"};
    animator.m_AimAnimation = true;
    animator.m_AimingPosition = {0, 0, 0.2f};
    // Three shots on a two-entry list show the wrap: counts 0, 1 and 2 give A, B and A again.
    for (int i = 0; i < 3; ++i) animator.Shot(false);
    EXPECT_EQ(recorder->states, (std::vector<std::string>{"A", "B", "A"}));
    // The pose is set by hand because these tests call the animator directly. The next shots draw
    // from the aimed list only if the animator agrees that it is aiming, hence the assertion that
    // follows.
    model->transform().SetLocalPosition({0, 0, 0.2f});  // the aim pose reached
    ASSERT_TRUE(animator.IsAiming());
    animator.Shot(false);
    animator.Shot(false);
    EXPECT_EQ(recorder->states.back(), "C");
    // Counts 3 and 4 fall on entries 1 and 0 of the aimed list, so D comes before C. A separate
    // counter for aimed fire would have started with C.
    EXPECT_EQ(recorder->states[3], "D");  // the counter went on from the hip list
    // The last round plays its own state only when asked to.
    animator.Shot(true);
    // Count 5 lands on entry 1 again, so the last round still takes its ordinary turn while the
    // override is off.
    EXPECT_EQ(recorder->states.back(), "D");
    animator.m_OverrideLastFire = true;
    animator.Shot(true);
    EXPECT_EQ(recorder->states.back(), "Last Fire");
}

TEST_F(GunAnimatorTest, FireSoundsNeverRepeatTheLastAndNeverStartWithTheFirst) {
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (int i = 0; i < 3; ++i) clips.push_back(std::make_shared<AudioClip>());
    // The sound list is filled from raw pointers, while the shared pointers in clips keep the
    // sounds alive for the whole test.
    for (const auto& clip : clips) animator.m_FireSoundList.emplace_back(clip.get());
    // The clip played goes to the front of the list.
    animator.Shot(false);
    // With the last clip kept at the front, a pick that passes over the front entry can neither
    // repeat a sound nor open with the first one.
    const AudioClip* previous = animator.m_FireSoundList[0].get();
    EXPECT_NE(previous, clips[0].get());
    // The choice may be random, so one shot proves little. If each of the three clips were equally
    // likely, fifty shots without a repeat would happen about twice in a billion runs.
    for (int i = 0; i < 50; ++i) {
        animator.Shot(false);
        EXPECT_NE(animator.m_FireSoundList[0].get(), previous);
        previous = animator.m_FireSoundList[0].get();
    }
}

TEST_F(GunAnimatorTest, LengthsComeFromClipsByNameAndSpeed) {
    recorder->clips = {{"Reload", 2.0f}, {"Melee", 0.6f}, {"Insert Reload", 0.5f}};
    animator.m_Reload = true;
    animator.m_ReloadSpeed = 2;
    animator.m_Melee = true;
    // A clip of 2 seconds at speed 2 lasts 1 second. The insert clip below keeps its full 0.5
    // seconds, so the reload speed does not shorten it.
    EXPECT_FLOAT_EQ(animator.ReloadAnimationLength(), 1.0f);
    EXPECT_FLOAT_EQ(animator.FullReloadAnimationLength(), 0.0f);  // no clip of that name
    EXPECT_FLOAT_EQ(animator.InsertAnimationLength(), 0.5f);
    EXPECT_FLOAT_EQ(animator.MeleeDelay(), 0.1f);
    animator.m_MeleeDelay = 1.0f;
    EXPECT_FLOAT_EQ(animator.MeleeDelay(), 0.6f);  // never past the strike's animation
    animator.m_Reload = false;
    EXPECT_FLOAT_EQ(animator.ReloadAnimationLength(), 0.0f);
    // An empty name must give zero by itself, so reloading is switched back on to rule out the
    // switch as the cause.
    animator.m_ReloadAnimation.clear();
    animator.m_Reload = true;
    EXPECT_FLOAT_EQ(animator.ReloadAnimationLength(), 0.0f);
}

TEST_F(GunAnimatorTest, AnAimSetUpLikeTheHipNeverReportsAiming) {
    animator.m_AimAnimation = true;
    animator.m_ZoomAnimation = true;
    // With no zoom and no aiming position of its own, the aimed look equals the hip look. Without
    // a special case the resting gun would count as having already reached its aim.
    animator.m_AimFOV = 75;  // the settings' own field of view
    EXPECT_FALSE(animator.IsAiming());
    animator.m_AimFOV = 50;
    model->transform().SetLocalPosition({0, 0, 0});
    EXPECT_TRUE(animator.IsAiming());  // the zoom alone makes it a real aim
}

TEST(GunEffectsTest, MagazinesBeyondTheCapReuseTheOldest) {
    World world;
    Physics::SetGravity({0, -9.81f, 0});
    GameObject* magazine = world.CreateGameObject("Magazine");
    magazine->AddComponent<Rigidbody>();
    magazine->AddComponent<BoxCollider>();
    magazine->SetActive(false);
    GameObject* origin = world.CreateGameObject("Drop");
    origin->transform().SetPosition({1, 2, 3});
    GunEffects effects;
    effects.m_MagazineDrop = true;
    effects.m_MagazineTemplate = magazine;
    effects.m_DropOrigin = &origin->transform();
    // Five drops fill the list to the default cap, each adding a new magazine.
    for (int i = 0; i < 5; ++i) effects.DropMagazine(nullptr);
    ASSERT_EQ(effects.m_MagazineList.size(), 5u);
    GameObject* first = effects.m_MagazineList[0].get();
    // No physics step has run, so this velocity was given by the drop itself and equals the
    // gravity vector set above.
    EXPECT_EQ(first->GetComponent<Rigidbody>()->velocity(), Vector3(0, -9.81f, 0));
    // Moved away first, so that finding it back at the drop point proves the sixth drop reused
    // this very object.
    first->transform().SetPosition({10, 0, 0});
    effects.DropMagazine(nullptr);  // the sixth
    EXPECT_EQ(effects.m_MagazineList.size(), 5u);
    EXPECT_EQ(first->transform().position(), Vector3(1, 2, 3));
    // The sixth drop took slot 0, which leaves slot 1 as the oldest and next in line.
    EXPECT_EQ(effects.m_LastMagazine, 1);

    // The copy keeps the template and drop origin, so only the cap of zero can be what stops the
    // drop.
    GunEffects none = effects;
    none.m_MagazineList.clear();
    none.m_MaxMagazinesTemplates = 0;  // keeps none, and does not fail
    none.DropMagazine(nullptr);
    EXPECT_TRUE(none.m_MagazineList.empty());
}

TEST(WeaponSwingTest, ThePauseHoldsTheSwayStill) {
    World world;
    GameObject* pivot = world.CreateGameObject("WeaponSwing");
    pivot->transform().SetLocalRotation(Quaternion::Euler(0, 20, 0));
    pivot->transform().SetLocalPosition({0.1f, 0, 0});
    WeaponSwing swing;
    swing.Init(&pivot->transform(), 1.0f);
    // Gives the clock a real frame, so that the later unpaused call has time to move the pivot.
    world.Step(0.02f);
    Time::SetTimeScale(0);
    swing.Swing(&pivot->transform(), nullptr);
    // Exact equality is meant: with time stopped, even a tiny drift toward rest would be wrong.
    EXPECT_EQ(pivot->transform().localPosition(), Vector3(0.1f, 0, 0));
    Time::SetTimeScale(1);
    swing.Swing(&pivot->transform(), nullptr);  // switched off: back toward rest
    EXPECT_LT(pivot->transform().localPosition().x, 0.1f);
    EXPECT_LT(Quaternion::Angle(pivot->transform().localRotation(), Quaternion::identity()), 20.0f);
}

}  // namespace
