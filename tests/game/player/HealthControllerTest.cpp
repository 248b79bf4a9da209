// The player's health: body parts taking damage by each route, bleeding, regenerating and healing over time,
// falls reaching the legs and the whole body, death by a vital part, by the sum or by a "Crawl" contact, the
// blood overlay following lost health, and the limp and trembling reaching the character controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "game/core/managers/AudioManager.h"
#include "game/core/managers/GameplayManager.h"
#include "game/core/player/DamageHandler.h"
#include "game/core/player/HealthController.h"
#include "game/player/PlayerHealth.h"
#include "game/player/TestRangeFixture.h"
#include "game/core/player/CameraAnimator.h"
#include "game/postprocessing/BloodSplashEffect.h"
#include "game/postprocessing/LensDistortionEffect.h"
#include "support/WorldFixture.h"

namespace {

using engine::Time;
using engine::Vector3;
using Tarrow::Core::Managers::AudioManager;
using Tarrow::Core::Managers::GameplayManager;
using Tarrow::Core::Player::BodyPart;
using Tarrow::Core::Player::DamageHandler;
using Tarrow::Core::Player::HealthController;
using Tarrow::Core::Player::TraumaType;
using Tarrow::PostProcessing::BloodSplashEffect;

constexpr float kFrame = 0.02f;  // one physics step per frame

// A player made of a root with the health controller and body parts under it, without a character controller.
class PlayerBody : public testing_support::WorldTest {
protected:
    // Members are built in declaration order, and these lines depend on it: the audio manager is
    // added to the object that carries the gameplay manager, and the health controller to the root
    // made just before it. Moving one above what it uses would read an uninitialised pointer.
    GameplayManager* manager = Make("Managers")->AddComponent<GameplayManager>();
    AudioManager* audio = manager->gameObject().AddComponent<AudioManager>();
    engine::GameObject* root = Make("Player");
    HealthController* health = root->AddComponent<HealthController>();
    // The subscriptions in the constructor raise these counters, so a test can tell how often the
    // controller raised an event as well as whether it did. Tests with several cases set them back
    // to zero themselves.
    int damageEvents = 0, hitEvents = 0, explosionEvents = 0;
    Vector3 lastDamageFrom;

    PlayerBody() {
        // A fixed seed makes the random choices repeatable, so the test that counts how many
        // blasts cause bleeding gets the same count on each run.
        engine::Random::InitState(1234);
        health->DamageEvent.Subscribe([this](Vector3 from) {
            ++damageEvents;
            lastDamageFrom = from;
        });
        health->HitEvent.Subscribe([this] { ++hitEvents; });
        health->ExplosionEvent.Subscribe([this] { ++explosionEvents; });
    }
    // Adds a body part under the player. The optional function runs before the part is registered
    // and before the first Step, so a changed m_Vitality is already in place when the controller
    // adds up its total. Tests call Step once after adding their parts and before they read
    // totals.
    DamageHandler* AddPart(const std::string& name, BodyPart part, const std::function<void(DamageHandler&)>& set = {}) {
        engine::GameObject* object = Make(name);
        object->transform().SetParent(&root->transform());
        auto* handler = object->AddComponent<DamageHandler>();
        handler->m_BodyPart = part;
        if (set) set(*handler);
        health->RegisterBodyPart(handler);
        return handler;
    }
    void Seconds(float seconds) {
        // Stopping half a frame early absorbs the rounding that builds up in t. For 0.1 s the
        // limit is 0.09, so t runs through 0, 0.02, 0.04, 0.06 and 0.08: five steps. Compared with
        // 0.1 itself, a sum that landed just below it would add a sixth, which matters to tests
        // that look closely around a delay.
        for (float t = 0; t < seconds - kFrame * 0.5f; t += kFrame) Step(kFrame);
    }
    std::shared_ptr<engine::AudioClip> Clip(const std::string& name, float seconds = 1.0f) {
        engine::SoundData sound;
        // The samples are silence, 44100 for each second asked for. Tests tell clips apart by
        // pointer or name, so only the length matters.
        sound.samples.assign(static_cast<size_t>(44100 * seconds), 0.0f);
        auto clip = std::make_shared<engine::AudioClip>(name, sound);
        world.AddAsset(clip);
        return clip;
    }
    std::string HealthClip() const {
        // Each link is checked before it is followed, because the source, its inner source or the
        // clip may not be there yet when a test asks.
        const auto* source = health->m_PlayerHealthSource;
        return source && source->m_Source && source->m_Source->clip ? source->m_Source->clip->name : "";
    }
};

// ---- Damage by route ---------------------------------------------------------------------------------------

TEST_F(PlayerBody, EachDamageRouteHurtsThePartAndRaisesItsEvents) {
    // One row of the table: how to hurt the part, by how much, and what must be left and raised.
    // The function takes the part as an argument so that every row can work on the same chest.
    struct Case {
        const char* route;
        std::function<void(DamageHandler&, float)> hurt;
        float damage;
        float vitalityLeft;
        int damageEvents, hitEvents;
    };
    // The two points differ so that the test can tell which of them the damage event carries: it
    // must be the origin, not the place that was hit.
    const Vector3 from{3, 1, 2}, at{0, 1, 0};
    // The zero rows mark where the routes differ. A burning area or a blast without damage raises
    // nothing, while a bullet without damage still raises one hit event, because its hit response
    // does not depend on the damage. The last row shows the floor: 250 taken from 100 leaves 0,
    // not -150.
    const Case cases[] = {
        {"quiet damage", [](DamageHandler& p, float d) { p.Damage(d); }, 30, 70, 0, 0},
        {"quiet zero", [](DamageHandler& p, float d) { p.Damage(d); }, 0, 100, 0, 0},
        {"burning area", [&](DamageHandler& p, float d) { p.Damage(d, from, at); }, 30, 70, 1, 1},
        {"burning area, zero", [&](DamageHandler& p, float d) { p.Damage(d, from, at); }, 0, 100, 0, 0},
        // A bullet: the damage response and the hit response each kick the view.
        {"bullet", [&](DamageHandler& p, float d) { p.ProjectileDamage(d, from, at, 1); }, 30, 70, 1, 2},
        {"bullet, zero", [&](DamageHandler& p, float d) { p.ProjectileDamage(d, from, at, 1); }, 0, 100, 0, 1},
        {"blast", [&](DamageHandler& p, float d) { p.ExplosionDamage(d, from, at); }, 30, 70, 1, 0},
        {"blast, zero", [&](DamageHandler& p, float d) { p.ExplosionDamage(d, from, at); }, 0, 100, 0, 0},
        {"more than is left", [](DamageHandler& p, float d) { p.Damage(d); }, 250, 0, 0, 0},
    };
    DamageHandler* chest = AddPart("Chest", BodyPart::Chest);
    AddPart("Head", BodyPart::Head);
    Step(kFrame);
    for (const Case& c : cases) {
        // Vitality and counters start afresh for each row. No Step runs inside the loop, so the
        // events have to come during the call itself, and a part brought to zero is not yet judged
        // as a death.
        chest->SetCurrentVitality(100);
        damageEvents = hitEvents = 0;
        // Without this reset, the origin left by an earlier row would satisfy the check even if
        // the current route passed none.
        lastDamageFrom = Vector3::zero();
        c.hurt(*chest, c.damage);
        EXPECT_FLOAT_EQ(chest->CurrentVitality(), c.vitalityLeft) << c.route;
        EXPECT_EQ(damageEvents, c.damageEvents) << c.route;
        EXPECT_EQ(hitEvents, c.hitEvents) << c.route;
        if (c.damageEvents > 0) {
            EXPECT_EQ(lastDamageFrom, from) << c.route << ": the event says where it came from";
        }
        EXPECT_EQ(chest->IsAlive(), c.vitalityLeft > 0) << c.route;
    }
}

TEST_F(PlayerBody, TheHealthIsTheSumOfTheParts) {
    AddPart("Head", BodyPart::Head, [](DamageHandler& p) { p.m_Vitality = 50; });
    DamageHandler* chest = AddPart("Chest", BodyPart::Chest);
    Step(kFrame);
    EXPECT_FLOAT_EQ(health->m_TotalVitality, 150);
    EXPECT_FLOAT_EQ(health->HealthPercent(), 1);
    // The head brings 50 and the chest its default 100, so the total is 150. Taking 60 leaves 90,
    // which is 0.6 of the whole. The Step after the damage lets the controller add the parts up
    // again before its sum is read.
    chest->Damage(60);
    Step(kFrame);
    EXPECT_FLOAT_EQ(health->m_CurrentVitality, 90);
    EXPECT_FLOAT_EQ(health->HealthPercent(), 90.0f / 150.0f);
    EXPECT_TRUE(health->IsAlive());
}

TEST_F(PlayerBody, AMissingBodyPartIsReportedAndTheOthersCount) {
    AddPart("Head", BodyPart::Head, [](DamageHandler& p) { p.m_Vitality = 50; });
    DamageHandler* gone = AddPart("Arm", BodyPart::Arm);
    // The part goes after it was registered but before the first Step, so the controller meets an
    // entry that no longer leads anywhere. The head is entry 0 and the arm entry 1, which is the
    // number the warning must give.
    engine::Object::DestroyImmediate(gone);
    engine::LogCapture log;
    Step(kFrame);
    EXPECT_EQ(log.Count("body part 1 of m_BodyParts is missing", engine::LogLevel::Warning), 1);
    EXPECT_FLOAT_EQ(health->m_TotalVitality, 50);
    // A second Step shows that the missing entry does not drag the health down later either: 50 of
    // 50 is still the whole.
    Step(kFrame);
    EXPECT_FLOAT_EQ(health->HealthPercent(), 1);
}

TEST_F(PlayerBody, WithoutBodyPartsThePlayerIsWholeAndAlive) {
    Step(kFrame);
    EXPECT_TRUE(health->IsAlive());
    // With no parts both sums are zero, and a plain division would give 0/0. The controller
    // answers 1 instead, and an empty sum must not be taken for a death.
    EXPECT_FLOAT_EQ(health->HealthPercent(), 1);
    health->FallDamage(100);
    Step(kFrame);
    EXPECT_FALSE(manager->IsDead());
}

// ---- Death -------------------------------------------------------------------------------------------------

TEST_F(PlayerBody, DeathComesFromAVitalPartOrTheWholeBody) {
    struct Case {
        const char* what;
        bool headVital, legsVital;
        float headDamage, legsDamage;
        bool dies;
    };
    // The head holds 50 and the legs 100. Spending the vital head kills although the legs are
    // whole, while spending the legs that are not vital does not. With nothing vital, only a sum
    // of zero kills. In the last row one point is left in each part, which is enough to live.
    const Case cases[] = {
        {"a vital part spent", true, false, 50, 0, true},
        {"a part that is not vital spent", true, false, 0, 100, false},
        {"every part spent, none vital", false, false, 50, 100, true},
        {"hurt but not spent", true, true, 49, 99, false},
    };
    for (const Case& c : cases) {
        // Each case gets a world of its own, because a death marks the manager, hides the player
        // and shows the corpse, and that would carry over into the next case.
        engine::World caseWorld;
        auto* gameplay = caseWorld.CreateGameObject("Managers")->AddComponent<GameplayManager>();
        engine::GameObject* player = caseWorld.CreateGameObject("Player");
        auto* controller = player->AddComponent<HealthController>();
        engine::GameObject* corpse = caseWorld.CreateGameObject("Dead Player");
        // The dead character starts hidden, so finding it active afterwards can only come from the
        // death.
        corpse->SetActive(false);
        controller->m_DeadCharacter = corpse;
        auto part = [&](const char* name, BodyPart which, bool vital, float vitality) {
            engine::GameObject* object = caseWorld.CreateGameObject(name);
            object->transform().SetParent(&player->transform());
            auto* handler = object->AddComponent<DamageHandler>();
            handler->m_BodyPart = which;
            handler->m_Vital = vital;
            handler->m_Vitality = vitality;
            controller->RegisterBodyPart(handler);
            return handler;
        };
        DamageHandler* head = part("Head", BodyPart::Head, c.headVital, 50);
        DamageHandler* legs = part("Legs", BodyPart::Leg, c.legsVital, 100);
        caseWorld.Step(kFrame);
        head->Damage(c.headDamage);
        legs->Damage(c.legsDamage);
        // Damage only lowers the parts. The controller finds the death in the following Step, so
        // the checks have to wait for it.
        caseWorld.Step(kFrame);
        EXPECT_EQ(gameplay->IsDead(), c.dies) << c.what;
        EXPECT_EQ(player->activeSelf(), !c.dies) << c.what << ": the player vanishes";
        EXPECT_EQ(corpse->activeSelf(), c.dies) << c.what << ": the dead character shows";
    }
}

TEST_F(PlayerBody, WithoutADeadCharacterDeathOnlyMarksThePlayerDead) {
    DamageHandler* head = AddPart("Head", BodyPart::Head);
    Step(kFrame);
    // The head is the only part, so spending its 100 points also empties the whole sum. The death
    // therefore does not hang on whether the part counts as vital.
    head->Damage(100);
    Step(kFrame);
    EXPECT_TRUE(manager->IsDead());
    EXPECT_TRUE(root->activeSelf());
    health->Die();
    EXPECT_FALSE(root->activeSelf()) << "dying directly still takes the player away";
}

// However the player dies, whatever waits for the death (the death screen) hears of it.
TEST_F(PlayerBody, EveryWayOfDyingMarksThePlayerDead) {
    struct Case {
        const char* what;
        bool deadCharacter;
        // The function receives both the controller and the trigger volume, so that contact and
        // direct death fit one table. The rows that call Die ignore the collider.
        std::function<void(HealthController&, engine::Collider&)> kill;
    };
    const Case cases[] = {
        {"touching something tagged Crawl", true, [](HealthController& h, engine::Collider& c) { h.OnTriggerEnter(c); }},
        {"touching it without a dead character", false,
         [](HealthController& h, engine::Collider& c) { h.OnTriggerEnter(c); }},
        {"dying directly", true, [](HealthController& h, engine::Collider&) { h.Die(); }},
        {"dying directly without a dead character", false, [](HealthController& h, engine::Collider&) { h.Die(); }},
    };
    engine::Tags::Define("Crawl");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::World caseWorld;
        auto* gameplay = caseWorld.CreateGameObject("Managers")->AddComponent<GameplayManager>();
        engine::GameObject* player = caseWorld.CreateGameObject("Player");
        auto* controller = player->AddComponent<HealthController>();
        engine::GameObject* part = caseWorld.CreateGameObject("Chest");
        part->transform().SetParent(&player->transform());
        controller->RegisterBodyPart(part->AddComponent<DamageHandler>());
        engine::GameObject* corpse = caseWorld.CreateGameObject("Dead Player");
        corpse->SetActive(false);
        if (c.deadCharacter) controller->m_DeadCharacter = corpse;
        engine::GameObject* crawler = caseWorld.CreateGameObject("Crawler");
        crawler->SetTag("Crawl");
        auto* volume = crawler->AddComponent<engine::BoxCollider>();
        volume->isTrigger = true;
        caseWorld.Step(kFrame);
        // A player already dead at this point would make the checks after the kill pass without
        // proving anything.
        ASSERT_FALSE(gameplay->IsDead());

        // The contact is made by calling OnTriggerEnter directly, so no volumes need to overlap.
        // No Step follows: these ways of dying take effect within the call, unlike a death by
        // damage, which is found in the next Step.
        c.kill(*controller, *volume);
        EXPECT_TRUE(gameplay->IsDead());
        EXPECT_FALSE(player->activeSelf());
        EXPECT_EQ(corpse->activeSelf(), c.deadCharacter);
    }
}

// ---- Bleeding, regeneration, healing over time -------------------------------------------------------------

TEST_F(PlayerBody, AQualifyingBlastBleedsHalfTheTimeAndBleedingDrainsHalfAPointASecond) {
    DamageHandler* body = AddPart("Body", BodyPart::FullBody);
    Step(kFrame);
    int bled = 0;
    for (int i = 0; i < 400; ++i) {
        // Bleeding is cleared and vitality restored before every blast, so the 400 tries are
        // independent of each other. The damage of 40 is above the bleed threshold of 35, and at
        // even odds about 200 should bleed; the bounds allow 40 either way.
        body->SetBleeding(false);
        body->SetCurrentVitality(100);
        body->ExplosionDamage(40, {}, {});
        bled += body->Bleeding();
    }
    EXPECT_GT(bled, 160);
    EXPECT_LT(bled, 240);
    for (int i = 0; i < 100; ++i) {
        body->SetBleeding(false);
        body->ExplosionDamage(34, {}, {});  // below the bleed threshold of 35
        ASSERT_FALSE(body->Bleeding());
    }
    EXPECT_FALSE(body->Injured()) << "injury is off by default";

    body->SetBleeding(true);
    // The loop above left the part spent: the last blast of 40 left 60, the first blasts of 34
    // took it to 26 and then to 0. No Step has run since, so no death was noticed, and the
    // vitality must be put back before time passes. From 60, ten seconds at half a point each
    // leave 55.
    body->SetCurrentVitality(60);
    Seconds(10);
    EXPECT_NEAR(body->CurrentVitality(), 55, 0.02f);
    EXPECT_NEAR(health->m_CurrentVitality, 55, 0.03f);
    EXPECT_FALSE(body->Injured());
}

TEST_F(PlayerBody, BleedingSpreadsFromOnePartToTheWholeBody) {
    // The order of registration matters here. The controller goes through its list once a Step:
    // the legs come after the bleeding head and catch it in the same pass, while the arm has
    // already been passed and has to wait for the next one.
    DamageHandler* arm = AddPart("Arm", BodyPart::Arm);
    DamageHandler* head = AddPart("Head", BodyPart::Head);
    DamageHandler* legs = AddPart("Legs", BodyPart::Leg, [](DamageHandler& p) { p.m_BleedRate = 0; });
    Step(kFrame);
    head->SetBleeding(true);
    Step(kFrame);
    EXPECT_TRUE(health->Bleeding());
    EXPECT_TRUE(legs->Bleeding());
    Step(kFrame);
    EXPECT_TRUE(arm->Bleeding()) << "a part before the first bleeding one in the list bleeds a frame later";
    Seconds(4);
    EXPECT_LT(arm->CurrentVitality(), 100);
    EXPECT_FLOAT_EQ(legs->CurrentVitality(), 100) << "a part without a bleed rate loses nothing";
}

TEST_F(PlayerBody, ARegeneratingPartRecoversFromFiveSecondsAfterTheLastDamageAndNeverBleedsNorBreaks) {
    DamageHandler* body = AddPart("Body", BodyPart::FullBody, [](DamageHandler& p) {
        p.m_AllowRegeneration = true;
        p.m_AllowInjury = true;
    });
    Step(kFrame);
    // Only the first of the fifty blasts takes anything, 100 - 60 = 40. The other forty-nine carry
    // zero and must leave vitality, bleeding and injury as they are.
    for (int i = 0; i < 50; ++i) body->ExplosionDamage(i == 0 ? 60 : 0, {}, {});
    EXPECT_FLOAT_EQ(body->CurrentVitality(), 40);
    EXPECT_FALSE(body->Bleeding());
    EXPECT_FALSE(body->Injured()) << "40 is below the damage threshold, but it regenerates";
    Seconds(4.9f);
    EXPECT_FLOAT_EQ(body->CurrentVitality(), 40) << "nothing before the delay";
    // Together with the 4.9 s before, this completes the five-second delay and adds two seconds of
    // recovery. At 7.5 points a second that is 15, so 55 is expected, with one and a half steps of
    // recovery as tolerance.
    Seconds(0.1f + 2.0f);
    EXPECT_NEAR(body->CurrentVitality(), 40 + 7.5f * 2, 7.5f * kFrame * 1.5f);
    body->Damage(10);  // restarts the delay
    const float after = body->CurrentVitality();
    Seconds(4.9f);
    EXPECT_FLOAT_EQ(body->CurrentVitality(), after);
    // About 9.9 of these ten seconds lie beyond the renewed delay, enough for some 74 points. The
    // part lacks only about 55, so it would pass 100 if recovery did not stop there.
    Seconds(10);
    EXPECT_FLOAT_EQ(body->CurrentVitality(), 100) << "up to its full vitality, no further";
}

TEST_F(PlayerBody, AHealSharesItsAmountAndEasesInOverTwoSecondsUnlessDamageStopsIt) {
    DamageHandler* chest = AddPart("Chest", BodyPart::Chest);
    DamageHandler* legs = AddPart("Legs", BodyPart::Leg);
    Step(kFrame);
    chest->Damage(50);
    legs->Damage(50);
    // The 60 points are split evenly over the two parts, 30 each, so both should go from 50 to 80.
    // The checks after 0.1, 1.9 and 2.2 s look at the start of the easing, just before its end and
    // after it.
    health->Heal(60, false, 0);
    Seconds(0.1f);
    EXPECT_GT(chest->CurrentVitality(), 50.5f);
    EXPECT_LT(chest->CurrentVitality(), 60) << "eased in, not at once";
    Seconds(1.8f);
    EXPECT_TRUE(chest->m_Healing) << "still healing at 1.9 s";
    Seconds(0.3f);
    EXPECT_NEAR(chest->CurrentVitality(), 80, 0.01f);
    EXPECT_NEAR(legs->CurrentVitality(), 80, 0.01f);
    EXPECT_FALSE(chest->m_Healing);

    // Again 30 for each part. The legs stand at 80 and would reach 110, so they also show that a
    // heal stops at full vitality, while the chest is hit half a second in.
    health->Heal(60, false, 0);
    Seconds(0.5f);
    chest->Damage(1);
    const float stopped = chest->CurrentVitality();
    Seconds(2);
    EXPECT_FLOAT_EQ(chest->CurrentVitality(), stopped) << "damage stops the heal";
    EXPECT_NEAR(legs->CurrentVitality(), 100, 0.01f) << "the other part's heal goes on, up to full";
    health->Heal(0, true, 5);
    EXPECT_FALSE(chest->m_Healing) << "nothing to heal";
}

TEST_F(PlayerBody, OnlyABonusHealStopsBleeding) {
    DamageHandler* chest = AddPart("Chest", BodyPart::Chest);
    Step(kFrame);
    chest->SetBleeding(true);
    // This Step passes the bleeding on from the part to the body. The plain heal below clears the
    // part alone, and the body then sets it bleeding again one Step later; a bonus heal ends it in
    // both places.
    Step(kFrame);
    health->Heal(10, false, 0);
    EXPECT_FALSE(chest->Bleeding());
    Step(kFrame);
    EXPECT_TRUE(chest->Bleeding()) << "the body still bleeds, so the part bleeds again";
    health->Heal(10, true, 3);
    Step(kFrame);
    EXPECT_FALSE(health->Bleeding());
    EXPECT_FALSE(chest->Bleeding());
}

// ---- Falls -------------------------------------------------------------------------------------------------

TEST_F(PlayerBody, AFallReachesTheLegsAndTheWholeBodyAndBreaksThem) {
    struct Case {
        const char* what;
        BodyPart part;
        bool injurable, regenerates;
        float damage;
        float vitalityLeft;
        bool limps;
    };
    // The whole body and the legs break by different rules. The whole body limps when a single
    // fall takes more than 0.7 of its vitality, even if injury is not allowed, and legs when they
    // are left at or below their threshold: 50 left breaks, 60 does not. Regeneration rules out
    // the limp in both, but a whole body still loses vitality while regenerating legs lose none.
    const Case cases[] = {
        {"whole body, 80 > 0.7 x 100", BodyPart::FullBody, false, false, 80, 20, true},
        {"whole body, 70 is not above", BodyPart::FullBody, false, false, 70, 30, false},
        {"whole body regenerating", BodyPart::FullBody, false, true, 80, 20, false},
        {"legs hurt to their threshold", BodyPart::Leg, true, false, 50, 50, true},
        {"legs hurt above their threshold", BodyPart::Leg, true, false, 40, 60, false},
        {"legs that cannot be injured", BodyPart::Leg, false, false, 80, 20, false},
        {"regenerating legs are left alone", BodyPart::Leg, true, true, 80, 100, false},
        {"the head is not hurt by falls", BodyPart::Head, true, false, 80, 100, false},
        {"a harmless landing", BodyPart::FullBody, false, false, 0, 100, false},
    };
    // The clip is made once, outside the loop, so it outlives every case's world that refers to it
    // by plain pointer.
    const auto crack = Clip("legs crack");
    for (const Case& c : cases) {
        engine::World caseWorld;
        auto* sounds = caseWorld.CreateGameObject("Audio")->AddComponent<AudioManager>();
        auto* controller = caseWorld.CreateGameObject("Player")->AddComponent<HealthController>();
        controller->m_BreakLegsSound = crack.get();
        auto* part = caseWorld.CreateGameObject("Part")->AddComponent<DamageHandler>();
        part->m_BodyPart = c.part;
        part->m_AllowInjury = c.injurable;
        part->m_AllowRegeneration = c.regenerates;
        part->m_BleedChance = 100;  // a broken part always bleeds
        controller->RegisterBodyPart(part);
        caseWorld.Step(kFrame);
        // The checks follow without a Step, so the fall has to work within the call, and a
        // bleeding part has not yet lost anything more than the fall took.
        controller->FallDamage(c.damage);
        EXPECT_FLOAT_EQ(part->CurrentVitality(), c.vitalityLeft) << c.what;
        EXPECT_EQ(controller->Limping(), c.limps) << c.what;
        EXPECT_EQ(part->Bleeding(), c.limps && c.damage >= part->m_BleedThreshold) << c.what;
        bool cracked = false;
        // Each case has its own audio manager, so a crack found here belongs to this landing.
        // Entries without a source are skipped.
        for (const auto& source : sounds->m_InstancedSources)
            cracked = cracked || (source && source->clip.get() == crack.get());
        EXPECT_EQ(cracked, c.limps) << c.what << ": the legs crack where the player is";
    }
}

TEST_F(PlayerBody, EveryLandingOnBrokenLegsCracksThemAgain) {
    DamageHandler* legs = AddPart("Legs", BodyPart::Leg, [](DamageHandler& p) { p.m_AllowInjury = true; });
    const auto crack = Clip("legs crack");
    health->m_BreakLegsSound = crack.get();
    Step(kFrame);
    // Taking 60 leaves 40, below the threshold of 50, so the legs are broken before the landing. A
    // fall of zero would make no sound on whole legs; here it must crack because they are broken
    // already.
    legs->Damage(60);
    health->FallDamage(0);
    ASSERT_FALSE(audio->m_InstancedSources.empty());
    EXPECT_EQ(audio->m_InstancedSources[0]->clip.get(), crack.get());
    EXPECT_TRUE(health->Limping());
    EXPECT_FLOAT_EQ(legs->CurrentVitality(), 40) << "a harmless landing does no damage";
}

// ---- Blasts, pain sounds and the blood overlay -------------------------------------------------------------

TEST_F(PlayerBody, OnlyABlastAboveHalfIntensityDeafensForTwoToFiveSeconds) {
    DamageHandler* body = AddPart("Body", BodyPart::FullBody);
    const auto ringing = Clip("ringing", 6);
    health->m_ExplosionNoise = ringing.get();
    Step(kFrame);
    // Exactly half is still too weak, since the intensity has to be above it. The pending
    // SetNormalSnapshot call serves as the sign of deafness: a strong blast schedules it, and it
    // is gone once hearing is back.
    body->DeafnessEffect(0.5f);
    EXPECT_EQ(explosionEvents, 0);
    EXPECT_FALSE(health->IsInvoking("SetNormalSnapshot"));
    body->DeafnessEffect(1.0f);
    EXPECT_EQ(explosionEvents, 1) << "the camera's shake";
    EXPECT_EQ(HealthClip(), "ringing");
    EXPECT_TRUE(health->IsInvoking("SetNormalSnapshot"));
    Seconds(4.9f);
    EXPECT_TRUE(health->IsInvoking("SetNormalSnapshot")) << "deaf for 5 s at the strongest";
    Seconds(0.2f);
    EXPECT_FALSE(health->IsInvoking("SetNormalSnapshot"));
}

TEST_F(PlayerBody, PainSoundsNeverRepeatTheOneJustPlayed) {
    // The large vitality keeps the bullet at the end from coming anywhere near killing the player.
    DamageHandler* chest = AddPart("Chest", BodyPart::Chest, [](DamageHandler& p) { p.m_Vitality = 1e6f; });
    std::vector<std::shared_ptr<engine::AudioClip>> clips{Clip("ow 1", 0.01f), Clip("ow 2", 0.01f), Clip("ow 3", 0.01f)};
    for (const auto& clip : clips) health->m_HitSounds.emplace_back(clip.get());
    health->m_DamageSounds.emplace_back(clips[0].get());
    Step(kFrame);
    std::string previous;
    std::set<std::string> heard;
    for (int i = 0; i < 30; ++i) {
        health->m_PlayerHealthSource->Stop();
        health->HitDamageResponse();
        const std::string now = HealthClip();
        EXPECT_NE(now, previous);
        heard.insert(now);
        previous = now;
    }
    // Two sounds taking turns would also never repeat, so the count makes sure that all three get
    // played.
    EXPECT_EQ(heard.size(), 3u);
    health->m_PlayerHealthSource->Stop();
    // The list of damage sounds holds only "ow 1", so finding another clip on the source shows
    // that the hit sound has replaced it.
    chest->ProjectileDamage(10, {}, {}, 0);
    EXPECT_NE(HealthClip(), "ow 1") << "a bullet's hit sound comes after, and over, the damage sound";
}

TEST_F(PlayerBody, TheBloodAmountFollowsTheHealthLost) {
    auto* blood = Make("Camera")->AddComponent<BloodSplashEffect>();
    // The effect has to sit under the player before the first Step, by the end of which the
    // controller must have found it.
    blood->transform().SetParent(&root->transform());
    DamageHandler* chest = AddPart("Chest", BodyPart::Chest, [](DamageHandler& p) { p.m_Vital = false; });
    DamageHandler* legs = AddPart("Legs", BodyPart::Leg, [](DamageHandler& p) { p.m_Vital = false; });
    struct Case {
        float chestDamage, legsDamage, amount;
    };
    // The amount is the lost share of both parts together: 50 of 200 gives 0.25. The parts are not
    // vital, so a spent chest does not end the test. The last row empties the sum, but without a
    // dead character the player stays active and the overlay still reaches 1.
    const Case cases[] = {{0, 0, 0}, {50, 0, 0.25f}, {50, 50, 0.5f}, {100, 50, 0.75f}, {100, 100, 1}};
    Step(kFrame);
    ASSERT_EQ(health->m_BloodSplashEffect.get(), blood);
    for (const Case& c : cases) {
        chest->SetCurrentVitality(100 - c.chestDamage);
        legs->SetCurrentVitality(100 - c.legsDamage);
        Step(kFrame);
        EXPECT_FLOAT_EQ(blood->BloodAmount(), c.amount) << c.chestDamage << " + " << c.legsDamage << " lost";
    }
}

// ---- On the test range: the controller, a real fall and "Crawl" --------------------------------------------

class RangeHealth : public testing_support::TestRangeTest {
protected:
    HealthController* health = nullptr;
    BloodSplashEffect* blood = nullptr;
    void EnterWithHealth(const std::string& spot = "") {
        Enter(spot);
        // A failed assertion inside Enter only leaves Enter. Without this check the lines below
        // would go on with a player that may not be there.
        ASSERT_FALSE(HasFatalFailure());
        health = player->GetComponent<HealthController>();
        ASSERT_NE(health, nullptr);
        blood = world.Find("Player/Camera Holder/Gyro Yaw/Gyro Pitch/Main Camera")->GetComponent<BloodSplashEffect>();
        ASSERT_NE(blood, nullptr);
        ASSERT_EQ(health->m_BloodSplashEffect.get(), blood);
    }
    DamageHandler* Part(BodyPart part) { return testing_support::FindBodyPart(player->gameObject(), part); }
};

TEST_F(RangeHealth, TheShippedPlayerHasItsBodyPartsSoundsAndScreenEffects) {
    EnterWithHealth();
    // Five entries here, and five different kinds looked up below, taken together mean one part of
    // each kind.
    ASSERT_EQ(health->m_BodyParts.size(), 5u);
    for (BodyPart part : {BodyPart::Head, BodyPart::Chest, BodyPart::Stomach, BodyPart::Arm, BodyPart::Leg}) {
        DamageHandler* handler = Part(part);
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(handler->m_HealthController.get(), health) << "initialised by the health controller";
        ASSERT_NE(handler->GetComponent<engine::Collider>(), nullptr);
        EXPECT_TRUE(handler->GetComponent<engine::Collider>()->isTrigger) << "hit volumes do not push the body";
    }
    EXPECT_TRUE(Part(BodyPart::Head)->Vital());
    EXPECT_FALSE(Part(BodyPart::Leg)->Vital());
    EXPECT_EQ(Part(BodyPart::Leg)->TraumaType(), TraumaType::Limp);
    EXPECT_EQ(Part(BodyPart::Arm)->TraumaType(), TraumaType::Tremor);
    EXPECT_FLOAT_EQ(health->m_CurrentVitality, health->m_TotalVitality);
    for (auto* clip : {health->m_HealSound.get(), health->m_CoughSound.get(), health->m_BreakLegsSound.get(),
                       health->m_ExplosionNoise.get()}) {
        ASSERT_NE(clip, nullptr);
        EXPECT_GT(clip->length(), 0.05f) << clip->name;
    }
    EXPECT_EQ(health->m_HitSounds.size(), 3u);
    EXPECT_FALSE(health->m_DamageSounds.empty());
    auto* animator = world.Find("Player/Camera Holder")->GetComponent<Tarrow::Core::Player::CameraAnimator>();
    ASSERT_NE(animator->m_HoldBreath.get(), nullptr);
    EXPECT_NEAR(animator->m_HoldBreath->length(), 4.0f, 0.3f) << "the longest the breath can be held";
    EXPECT_FALSE(blood->m_BloodTexture.empty());
    EXPECT_NE(blood->gameObject().GetComponent<Tarrow::PostProcessing::LensDistortionEffect>(), nullptr);
}

TEST_F(RangeHealth, InjuriesReachTheControllerAsLimpAndTrembling) {
    EnterWithHealth();
    EXPECT_FALSE(player->LowerBodyDamaged());
    EXPECT_FALSE(player->TremorTrauma());
    DamageHandler* legs = Part(BodyPart::Leg);
    ASSERT_NE(legs, nullptr);
    // The damage is worked out from the current values, so the legs end exactly on their threshold
    // whatever the range's player is set up with. Landing on it already counts as injured.
    legs->ProjectileDamage(legs->CurrentVitality() - legs->m_DamageThreshold, {}, {}, 0);
    EXPECT_TRUE(legs->Injured()) << "down to the threshold";
    Step(kFrame);
    EXPECT_TRUE(player->LowerBodyDamaged());
    EXPECT_FLOAT_EQ(player->WalkingForce(), player->m_WalkingForce * 0.7f);
    Hold("w");
    Hold("left shift");
    Seconds(1);
    EXPECT_EQ(player->State(), Tarrow::Core::Player::MotionState::Walking) << "a limp does not run";
    Release("left shift");
    Release("w");
    Seconds(0.5f);
    EXPECT_FALSE(player->TremorTrauma());
    DamageHandler* arms = Part(BodyPart::Arm);
    ASSERT_NE(arms, nullptr);
    arms->Damage(arms->CurrentVitality() - arms->m_DamageThreshold);
    Step(kFrame);
    EXPECT_TRUE(player->TremorTrauma());
    Seconds(1);
    EXPECT_TRUE(player->LowerBodyDamaged()) << "the limp lasts";
    // The heal eases in over two seconds, so one Step later hardly any points are back. The limp
    // and the trembling must be gone by then all the same.
    health->Heal(50, true, 1);
    Step(kFrame);
    EXPECT_FALSE(player->LowerBodyDamaged()) << "an adrenaline shot lifts the limp";
    EXPECT_FALSE(player->TremorTrauma());
}

TEST_F(RangeHealth, FallingFromTheTowerHurtsTheLegsAndReddensTheScreen) {
    EnterWithHealth("Spot Tower");
    EXPECT_FLOAT_EQ(blood->BloodAmount(), 0);
    DamageHandler* legs = Part(BodyPart::Leg);
    DamageHandler* head = Part(BodyPart::Head);
    ASSERT_NE(legs, nullptr);
    // Off the tower's edge and down six metres.
    Hold("w");
    // The fall is awaited rather than timed, for six seconds at most. The first recorded landing
    // is then taken as the damage the legs should have lost, with zero as the floor if it exceeds
    // their vitality.
    ASSERT_TRUE(Until([&] { return !landings.empty(); }, 6.0f));
    Release("w");
    ASSERT_GT(landings[0], 0) << "a six-metre fall hurts";
    // Broken legs may start bleeding at once: a frame of it is within the tolerance.
    EXPECT_NEAR(legs->CurrentVitality(), std::max(legs->m_Vitality - landings[0], 0.0f), 0.05f);
    EXPECT_FLOAT_EQ(head->CurrentVitality(), head->m_Vitality) << "falls hurt the legs only";
    Step(kFrame);
    // The overlay measures the loss against the sum of all five parts, so legs alone can only
    // redden the screen by their share. It is set in a Step, hence the one just before.
    EXPECT_GT(blood->BloodAmount(), 0.1f);
    EXPECT_TRUE(player->LowerBodyDamaged()) << "the legs broke";
}

TEST_F(RangeHealth, WalkingIntoSomethingTaggedCrawlKillsAtOnce) {
    EnterWithHealth();
    engine::GameObject* crawler = world.CreateGameObject("Crawler");
    crawler->SetTag("Crawl");
    crawler->transform().SetPosition(Position() + player->transform().forward() * 2.5f);
    auto* volume = crawler->AddComponent<engine::BoxCollider>();
    volume->size = {2, 2, 1};
    volume->isTrigger = true;
    // Standing still first shows that the volume does not reach the player from where it was
    // placed, so the death below must come from walking into it.
    Seconds(0.2f);
    ASSERT_TRUE(player->gameObject().activeSelf()) << "not yet touched";
    Hold("w");
    EXPECT_TRUE(Until([&] { return !player->gameObject().activeSelf(); }, 2.0f)) << "at full health";
    // Nothing was taken from the parts, so the death came from the contact and not from damage.
    // The player was only deactivated, which is why its controller can still be asked.
    EXPECT_FLOAT_EQ(health->HealthPercent(), 1);
    ASSERT_NE(GameplayManager::Instance(), nullptr);
    EXPECT_TRUE(GameplayManager::Instance()->IsDead()) << "the death screen hears of it";
}

// The range's sounds play through the game mixer; a strong blast deafens through its snapshots and the mix comes back.
TEST_F(RangeHealth, AStrongBlastMufflesTheGameMixerAndTheMixComesBack) {
    EnterWithHealth();
    auto* manager = world.FindObjectOfType<Tarrow::Core::Managers::AudioManager>();
    ASSERT_NE(manager, nullptr);
    engine::AudioMixerGroup* sfx = manager->SFxMixer();
    ASSERT_NE(sfx, nullptr) << "the audio manager plays through the game mixer";
    ASSERT_NE(manager->MusicMixer(), nullptr);
    EXPECT_EQ(sfx->audioMixer()->name, "GameMixer");
    ASSERT_NE(health->m_StunnedSnapshot.get(), nullptr);
    EXPECT_EQ(health->m_StunnedSnapshot->name, "Stunned");
    EXPECT_FLOAT_EQ(sfx->effective().volume, 1.0f);

    Part(BodyPart::Chest)->DeafnessEffect(1.0f);
    // The half second gives the mixer time to arrive at the stunned snapshot before its values are
    // read.
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(sfx->effective().volume, 0.35f);
    EXPECT_FLOAT_EQ(sfx->effective().lowPass, 0.05f);
    EXPECT_FLOAT_EQ(manager->MusicMixer()->effective().volume, 0.5f);
    // That makes 5.5 s since the blast: five of deafness at full strength, and half a second for
    // the mix to return to the volume of 1 checked at the start.
    Seconds(5.0f);
    EXPECT_FLOAT_EQ(sfx->effective().volume, 1.0f) << "hearing comes back after the deafness";
}

}  // namespace
