#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Core.h"
#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/data/Data.h"
#include "game/core/items/Adrenaline.h"
#include "game/core/player/HealthController.h"
#include "support/WorldFixture.h"

namespace {

using namespace engine;
using Tarrow::Core::Items::Adrenaline;

// A health controller that records the heals it is asked for.
class RecordingHealth : public Tarrow::Core::Player::HealthController {
public:
    struct Injection {
        float healthAmount;
        bool bonus;
        float bonusDuration;
        double at;
    };
    std::vector<Injection> injections;
    void Heal(float healthAmount, bool bonus, float bonusDuration) override {
        injections.push_back({healthAmount, bonus, bonusDuration, Time::time()});
    }
};

class AdrenalineTest : public testing_support::WorldTest {
protected:
    static constexpr float kFrame = 1.0f / 100.0f;
    RecordingHealth* health = Make("Player")->AddComponent<RecordingHealth>();
    Adrenaline* syringe = MakeSyringe();
    Adrenaline* MakeSyringe() {
        Adrenaline* item = Make("Syringe")->AddComponent<Adrenaline>();
        item->m_HealthController = health;
        return item;
    }
};

// An injection heals 100 with a 10 s stamina bonus, 1.3 s after the start, one syringe fewer.
TEST_F(AdrenalineTest, HealsByItsAmountWithTheBonusAfterTheDelay) {
    const double usedAt = Time::time();
    syringe->Use();
    Frames(129, kFrame);
    EXPECT_TRUE(health->injections.empty());
    Frames(3, kFrame);
    ASSERT_EQ(health->injections.size(), 1u);
    const RecordingHealth::Injection& shot = health->injections[0];
    EXPECT_FLOAT_EQ(shot.healthAmount, 100.0f);
    EXPECT_TRUE(shot.bonus);
    EXPECT_FLOAT_EQ(shot.bonusDuration, 10.0f);
    EXPECT_NEAR(shot.at - usedAt, 1.3, 1.5 * kFrame);
    EXPECT_EQ(syringe->Amount(), 2);
}

// A bonus duration of 0 heals without a stamina bonus.
TEST_F(AdrenalineTest, NoBonusDurationHealsWithoutBonus) {
    syringe->m_StaminaBonusDuration = 0;
    syringe->m_HealAmount = 40;
    syringe->Use();
    Frames(140, kFrame);
    ASSERT_EQ(health->injections.size(), 1u);
    EXPECT_FLOAT_EQ(health->injections[0].healthAmount, 40.0f);
    EXPECT_FALSE(health->injections[0].bonus);
}

// Three syringes, three injections; the fourth use is refused, until a refill.
TEST_F(AdrenalineTest, RefusesWhenNoneIsLeftUntilRefilled) {
    for (int i = 0; i < 4; ++i) {
        syringe->Use();
        Frames(140, kFrame);
    }
    EXPECT_EQ(health->injections.size(), 3u);
    EXPECT_EQ(syringe->Amount(), 0);
    EXPECT_TRUE(syringe->CanRefill());
    syringe->Refill();
    EXPECT_EQ(syringe->Amount(), 3);
    EXPECT_FALSE(syringe->CanRefill());
    syringe->Use();
    Frames(140, kFrame);
    EXPECT_EQ(health->injections.size(), 4u);
}

// Infinite syringes read 99 and never run out.
TEST_F(AdrenalineTest, InfiniteShotsReadNinetyNineAndNeverDecrease) {
    syringe->m_InfiniteShots = true;
    syringe->m_Amount = 0;
    syringe->Use();
    Frames(140, kFrame);
    EXPECT_EQ(health->injections.size(), 1u);
    EXPECT_EQ(syringe->Amount(), Adrenaline::k_InfiniteAmount);
    EXPECT_EQ(syringe->m_Amount, 0);
}

// Puts an object away in its frame step once the time comes, ahead of the frame's routines (as the weapon
// manager may when its wait ends in the same frame as the item's).
class Hider : public Behaviour {
public:
    Ref<GameObject> target;
    double at = 0;
    void Update() override {
        if (target && Time::time() + 1e-6 >= at) target->SetActive(false);
    }
};

// Put away at the very moment the injection falls due, it still takes effect; put away before, it does not.
TEST_F(AdrenalineTest, HiddenAsTheInjectionFallsDueStillHeals) {
    syringe->m_DelayToInject = 0.5f;
    auto* hider = Make("Weapon Manager")->AddComponent<Hider>();
    hider->target = &syringe->gameObject();

    hider->at = Time::time() + 0.25;
    syringe->Use();
    Frames(50, kFrame);
    EXPECT_TRUE(health->injections.empty());  // halfway: lost with the routine

    syringe->gameObject().SetActive(true);
    hider->at = Time::time() + 0.5;
    syringe->Use();
    Frames(60, kFrame);
    EXPECT_FALSE(syringe->gameObject().activeSelf());
    EXPECT_EQ(health->injections.size(), 1u);
}

// Without a health controller the injection heals nobody and says so.
TEST_F(AdrenalineTest, WithoutAHealthControllerTheInjectionSaysSo) {
    LogCapture log;
    syringe->m_HealthController = nullptr;
    syringe->Use();
    Frames(140, kFrame);
    EXPECT_TRUE(log.Contains("m_HealthController was not assigned"));
    EXPECT_TRUE(health->injections.empty());
}

// On the generated syringe model the injection plays, and the weapon manager waits the longer of its clip
// and the delay.
TEST_F(AdrenalineTest, TheInjectionPlaysOnTheModel) {
    GameObject* stored = Assets::LoadTemplate("models/Adrenaline.glb");
    ASSERT_NE(stored, nullptr);
    GameObject* model = Object::Instantiate(*stored);
    model->SetActive(true);
    auto* animator = model->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    float inject = 0;
    for (AnimationClip* clip : animator->animationClips())
        if (clip->name == "Inject") inject = clip->length;
    ASSERT_GT(inject, 0.0f);
    syringe->m_Animator = animator;
    EXPECT_NEAR(syringe->ShotLength(), std::max(inject, 1.3f), 1e-5f);
    Step(kFrame);
    syringe->Use();
    Frames(20, kFrame);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Inject"));
    Frames(120, kFrame);
    EXPECT_EQ(health->injections.size(), 1u);
}

// Without an animation controller the injection takes no time of the weapon manager's.
TEST_F(AdrenalineTest, WithoutAControllerTheShotTakesNoTime) { EXPECT_EQ(syringe->ShotLength(), 0.0f); }

}  // namespace
