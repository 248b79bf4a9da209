#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/core/Core.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/data/Data.h"
#include "game/core/weapons/Arms.h"
#include "game/interfaces/Interfaces.h"
#include "game/player/TestRangeFixture.h"

namespace {

using namespace engine;
using Tarrow::Core::Weapons::Arms;

// Records the punches it takes.
class PunchBag : public Behaviour, public Tarrow::Interfaces::IProjectileDamageable {
public:
    struct Punch {
        float damage;
        Vector3 targetPosition;
        Vector3 hitPosition;
        float penetrationPower;
        double at;
    };
    std::vector<Punch> punches;
    void ProjectileDamage(float damage, Vector3 targetPosition, Vector3 hitPosition, float penetrationPower) override {
        punches.push_back({damage, targetPosition, hitPosition, penetrationPower, Time::time()});
    }
};

// Takes only gun hits, as an enemy hit zone does.
class HitZone : public Behaviour, public Tarrow::Interfaces::IKillable {
public:
    int kills = 0;
    void Kill(float, Vector3, Vector3, float) override { ++kills; }
};

class ArmsTest : public testing_support::TestRangeTest {
protected:
    Arms* arms = nullptr;
    Transform* camera = nullptr;
    Rigidbody* bagBody = nullptr;

    // A copy of the generated arms model under the arms, active; null when the model does not load.
    GameObject* PutOnTheModel() {
        GameObject* stored = Assets::LoadTemplate("models/Arms.glb");
        if (!stored) return nullptr;
        GameObject* model = Object::Instantiate(*stored);
        model->SetActive(true);
        model->transform().SetParent(&arms->transform(), false);
        return model;
    }

    // The generated model under the arms, playing their animations; null when the model does not load.
    Tarrow::Core::Weapons::ArmsAnimator* AnimateOnTheModel() {
        GameObject* model = PutOnTheModel();
        if (!model) return nullptr;
        arms->m_ArmsAnimator.m_Animator = model->GetComponent<Animator>();
        return &arms->m_ArmsAnimator;
    }

    // The player on open ground with his arms drawn and a hanging bag a unit in front of his eyes.
    template <class Bag>
    Bag* EnterWithBag() {
        Enter("Spot Open Ground");
        if (HasFatalFailure()) return nullptr;
        camera = &world.Find("Main Camera")->transform();
        GameObject* object = Make("Arms");
        object->SetActive(false);
        object->transform().SetParent(camera, false);
        arms = object->AddComponent<Arms>();
        arms->m_CameraTransformReference = camera;
        arms->m_FPController = player;
        object->SetActive(true);
        Step(kFrame);
        arms->Select();
        Step(kFrame);

        GameObject* bag = Make("Bag");
        bag->transform().SetPosition(camera->position() + camera->forward() * 1.0f);
        bag->AddComponent<BoxCollider>()->size = {0.4f, 0.4f, 0.4f};
        bagBody = bag->AddComponent<Rigidbody>();
        bagBody->mass = 2;
        bagBody->useGravity = false;
        return bag->AddComponent<Bag>();
    }
};

// A press punches once, 0.1 s later, for 15 to 30; holding does not repeat, and the next punch waits 0.35 s.
TEST_F(ArmsTest, APunchLandsATenthOfASecondAfterThePressAtMostOncePerAttackRate) {
    PunchBag* bag = EnterWithBag<PunchBag>();
    ASSERT_NE(bag, nullptr);
    EXPECT_TRUE(arms->ArmsActive());
    EXPECT_TRUE(arms->CanSwitch());

    Hold("mouse 0");
    ASSERT_TRUE(Until([&] { return arms->MeleeAttacking(); }, 0.5f));
    const double pressedAt = Time::time();
    EXPECT_FALSE(arms->CanSwitch());
    ASSERT_TRUE(Until([&] { return !bag->punches.empty(); }, 0.5f));
    const auto& punch = bag->punches[0];
    EXPECT_NEAR(punch.at - pressedAt, Arms::k_StrikeDelay, 1.5 * kFrame);
    EXPECT_GE(punch.damage, 15.0f);
    EXPECT_LE(punch.damage, 30.0f);
    EXPECT_EQ(punch.penetrationPower, 0.0f);
    EXPECT_NEAR(Vector3::Distance(punch.targetPosition, Position()), 0.0f, 0.05f);  // from the player's root
    // Pushed along the look by the punch's force: 20 / mass 2.
    EXPECT_NEAR(Vector3::Dot(bagBody->velocity(), camera->forward()), 10.0f, 0.5f);

    Seconds(1.0f);  // still held
    EXPECT_EQ(bag->punches.size(), 1u);
    Release("mouse 0");
    Step(kFrame);
    EXPECT_TRUE(arms->Idle());

    // A second press at once is refused until 0.35 s after the first.
    bagBody->transform().SetPosition(camera->position() + camera->forward() * 1.0f);
    bagBody->SetVelocity(Vector3::zero());
    Tap("mouse 1");
    ASSERT_TRUE(Until([&] { return arms->MeleeAttacking(); }, 0.2f));
    const double secondAt = Time::time();
    Seconds(0.2f);
    Tap("mouse 0");
    Seconds(0.1f);
    EXPECT_TRUE(arms->MeleeAttacking());
    ASSERT_TRUE(Until([&] { return !arms->MeleeAttacking(); }, 0.2f));
    EXPECT_NEAR(Time::time() - secondAt, 0.35, 1.5 * kFrame);
    Seconds(0.5f);
    EXPECT_EQ(bag->punches.size(), 2u);  // the right punch only; the early left press was refused
}

// A hit zone takes no punch damage, but its body is still pushed.
TEST_F(ArmsTest, AHitZoneIsPushedButNotHurt) {
    HitZone* zone = EnterWithBag<HitZone>();
    ASSERT_NE(zone, nullptr);
    std::optional<Vector3> landed;
    arms->PunchHitEvent.Subscribe([&](Vector3 point, GameObject*) { landed = point; });
    Tap("mouse 0");
    Seconds(0.3f);
    EXPECT_EQ(zone->kills, 0);
    ASSERT_TRUE(landed.has_value());
    EXPECT_GT(Vector3::Dot(bagBody->velocity(), camera->forward()), 5.0f);
}

// A landed punch plays one of the hit sounds where it struck, positional, at the hit volume.
TEST_F(ArmsTest, ALandedPunchSoundsWhereItStruck) {
    PunchBag* bag = EnterWithBag<PunchBag>();
    ASSERT_NE(bag, nullptr);
    auto* hitClip = Assets::Load<AudioClip>("audio/punch_hit_1.wav");
    ASSERT_NE(hitClip, nullptr);
    arms->m_ArmsAnimator.m_HitSoundList = {hitClip};
    Tap("mouse 0");
    ASSERT_TRUE(Until([&] { return !bag->punches.empty(); }, 0.5f));
    AudioSource* played = nullptr;
    for (AudioSource* source : world.FindObjectsOfType<AudioSource>(true))
        if (source->clip.get() == hitClip) played = source;
    ASSERT_NE(played, nullptr);
    EXPECT_LT(Vector3::Distance(played->transform().position(), bag->punches[0].hitPosition), 1e-3f);
    EXPECT_EQ(played->spatialBlend, 1.0f);
    EXPECT_EQ(played->minDistance, 3.0f);
    EXPECT_EQ(played->maxDistance, 10.0f);
    EXPECT_NEAR(played->volume, 0.3f, 1e-4f);
}

// On the generated arms model: fire and aim pressed together throw the left punch only, and its swing sound
// plays on the player's body; the next left punch alternates through the list.
TEST_F(ArmsTest, FireAndAimTogetherThrowTheLeftPunchOnTheModel) {
    PunchBag* bag = EnterWithBag<PunchBag>();
    ASSERT_NE(bag, nullptr);
    GameObject* model = PutOnTheModel();
    ASSERT_NE(model, nullptr);
    auto* animator = model->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    auto& look = arms->m_ArmsAnimator;
    look.m_Animator = animator;
    look.m_Attack = true;
    look.m_LeftAttackAnimationList = {"Left Punch"};
    look.m_RightAttackAnimationList = {"Right Punch"};
    auto* swing = Assets::Load<AudioClip>("audio/punch_swing_1.wav");
    ASSERT_NE(swing, nullptr);
    look.m_AttackSoundList = {swing};

    Hold("mouse 0");
    Hold("mouse 1");
    ASSERT_TRUE(Until([&] { return arms->MeleeAttacking(); }, 0.5f));
    Step(kFrame);
    const bool left = animator->IsInTransition(0) ? animator->GetNextAnimatorStateInfo(0).IsName("Left Punch")
                                                  : animator->GetCurrentAnimatorStateInfo(0).IsName("Left Punch");
    EXPECT_TRUE(left);
    Seconds(0.5f);
    EXPECT_EQ(bag->punches.size(), 1u);
    bool swingPlayed = false;
    for (AudioSource* source : world.FindObjectsOfType<AudioSource>(true))
        swingPlayed |= source->clip.get() == swing && source->gameObject().name == "[AudioEmitter] CharacterBody";
    EXPECT_TRUE(swingPlayed);
}

// Arms without their draw, hide, swing or hit sounds move silently and report nothing missing: the sounds are
// optional, as for a gun.
TEST_F(ArmsTest, UnassignedSoundsAreSilence) {
    PunchBag* bag = EnterWithBag<PunchBag>();
    ASSERT_NE(bag, nullptr);
    auto* look = AnimateOnTheModel();
    ASSERT_NE(look, nullptr);
    look->m_Draw = look->m_Hide = look->m_Attack = true;
    look->m_LeftAttackAnimationList = {"Left Punch"};
    LogCapture log;
    arms->Select();
    Seconds(0.5f);
    Tap("mouse 0");
    Seconds(0.5f);
    arms->Deselect();
    Step(kFrame);
    EXPECT_EQ(bag->punches.size(), 1u);
    EXPECT_EQ(log.Count("AudioManager: AudioClip '' was not found.", LogLevel::Error), 0);
}

// Put away without a hide sound, the arms still hush the body: a swing still sounding stops.
TEST_F(ArmsTest, PutAwayWithoutAHideSoundTheSwingStops) {
    PunchBag* bag = EnterWithBag<PunchBag>();
    ASSERT_NE(bag, nullptr);
    auto* look = AnimateOnTheModel();
    ASSERT_NE(look, nullptr);
    look->m_Hide = look->m_Attack = true;
    look->m_LeftAttackAnimationList = {"Left Punch"};
    SoundData longSwing;
    longSwing.samples.assign(44100 * 2, 0.0f);
    auto swing = std::make_shared<AudioClip>("long swing", longSwing);
    world.AddAsset(swing);
    look->m_AttackSoundList = {swing.get()};
    AudioSource* body = nullptr;
    for (AudioSource* source : world.FindObjectsOfType<AudioSource>(true))
        if (source->gameObject().name == "[AudioEmitter] CharacterBody") body = source;
    ASSERT_NE(body, nullptr);

    Tap("mouse 0");
    ASSERT_TRUE(Until([&] { return body->isPlaying(); }, 0.5f));
    EXPECT_EQ(body->clip.get(), swing.get());
    arms->Deselect();
    EXPECT_FALSE(body->isPlaying());
}

// The arms hang from the first pivot named "WeaponSwing" beside them, however many there are.
TEST_F(ArmsTest, TheArmsHangFromTheFirstSwayPivotOfThatName) {
    Enter("Spot Open Ground");
    ASSERT_FALSE(HasFatalFailure());
    Transform* eye = &world.Find("Main Camera")->transform();
    GameObject* holder = Make("Holder");
    holder->transform().SetParent(eye, false);
    std::vector<GameObject*> pivots;
    for (int i = 0; i < 2; ++i) {
        pivots.push_back(Make("WeaponSwing"));
        pivots.back()->transform().SetParent(&holder->transform(), false);
    }
    GameObject* object = Make("Arms");
    object->SetActive(false);
    object->transform().SetParent(&holder->transform(), false);
    arms = object->AddComponent<Arms>();
    arms->m_CameraTransformReference = eye;
    arms->m_FPController = player;
    object->SetActive(true);
    Step(kFrame);
    EXPECT_EQ(object->transform().parent(), &pivots[0]->transform());
    EXPECT_TRUE(pivots[1]->transform().children().empty());
}

// Out of reach nothing is struck.
TEST_F(ArmsTest, NothingBeyondTheReachIsStruck) {
    PunchBag* bag = EnterWithBag<PunchBag>();
    ASSERT_NE(bag, nullptr);
    bagBody->transform().SetPosition(camera->position() + camera->forward() * 2.0f);
    Tap("mouse 0");
    Seconds(0.3f);
    EXPECT_TRUE(bag->punches.empty());
    EXPECT_EQ(bagBody->velocity(), Vector3::zero());
}

// Running, the player can neither punch nor switch away from his arms.
TEST_F(ArmsTest, RunningPreventsPunchingAndSwitching) {
    PunchBag* bag = EnterWithBag<PunchBag>();
    ASSERT_NE(bag, nullptr);
    Hold("w");
    Hold("left shift");
    ASSERT_TRUE(Until([&] { return player->State() == Tarrow::Core::Player::MotionState::Running; }, 2.0f));
    EXPECT_FALSE(arms->CanSwitch());
    EXPECT_FALSE(arms->CanUseItems());
    EXPECT_TRUE(arms->CanVault());
    Tap("mouse 0");
    Seconds(0.2f);
    EXPECT_FALSE(arms->MeleeAttacking());
}

// Put away, the arms stop punching and no longer let the player vault with them.
TEST_F(ArmsTest, DeselectedArmsDoNotPunch) {
    PunchBag* bag = EnterWithBag<PunchBag>();
    ASSERT_NE(bag, nullptr);
    arms->Deselect();
    Tap("mouse 0");
    Seconds(0.3f);
    EXPECT_TRUE(bag->punches.empty());
    EXPECT_FALSE(player->ReadyToVault());
    EXPECT_FALSE(arms->CanSwitch());
}

// Arms without their camera or controller say which is missing.
TEST_F(ArmsTest, AMissingReferenceIsNamed) {
    struct Case {
        bool camera, controller;
        const char* message;
    };
    for (const Case& c : {Case{false, true, "Camera Transform Reference was not assigned"},
                          Case{true, false, "FPController was not assigned"}}) {
        SCOPED_TRACE(c.message);
        LogCapture log;
        GameObject* object = Make("Arms");
        object->SetActive(false);
        auto* broken = object->AddComponent<Arms>();
        if (c.camera) broken->m_CameraTransformReference = &object->transform();
        if (c.controller) broken->m_FPController = player;
        bool reported = false;
        try {
            object->SetActive(true);
        } catch (const std::exception& e) {
            reported = std::string(e.what()) == c.message;
        }
        Step(kFrame);
        EXPECT_TRUE(reported || log.Contains(c.message));
        EXPECT_FALSE(broken->enabled());  // no steps, no input
    }
}

}  // namespace
