/*
 * Tests an explosive in its two modes, on a timer and on collision, by watching the pool of its
 * effect. The fixture sets up a pool manager and an inactive effect, and MakeExplosive builds a
 * barrel that uses them. The tests then step frames and count the active copies, so the pool
 * manager must exist before the first count.
 */
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "game/core/items/Explosive.h"
#include "game/pooling/PoolManager.h"
#include "physics/PhysicsFixture.h"

namespace {

using namespace engine;
using Tarrow::Core::Items::Explosive;

class ExplosiveTest : public physics_test::PhysicsTest {
protected:
    static constexpr float kFrame = 1.0f / 100.0f;
    GameObject* effect = nullptr;

    void SetUp() override {
        Make("Pools")->AddComponent<PoolManager>();
        effect = Make("Effect");
        effect->SetActive(false);
    }
    Explosive* MakeExplosive(Vector3 at, bool onCollision) {
        GameObject* object = Make("Barrel");
        // Inactive until its fields are set, so the explosive does not come to life with other
        // values.
        object->SetActive(false);
        object->transform().SetPosition(at);
        // The 45 degree turn makes an unturned effect distinguishable from one turned like the
        // barrel.
        object->transform().SetRotation(Quaternion::Euler(0, 45, 0));
        object->AddComponent<BoxCollider>();
        auto* explosive = object->AddComponent<Explosive>();
        explosive->m_ExplosionParticle = effect;
        explosive->m_ExplodeWhenCollide = onCollision;
        explosive->m_TimeToExplode = 1;
        object->SetActive(true);
        return explosive;
    }
    std::deque<PoolManager::ObjectInstance>* Copies() {
        auto& pools = PoolManager::instance()->poolDictionary;
        auto found = pools.find(effect->GetInstanceID());
        // Null until the effect has a pool, which Placed counts as 0.
        return found == pools.end() ? nullptr : &found->second;
    }
    int Placed() {
        int active = 0;
        if (auto* copies = Copies())
            for (auto& copy : *copies) active += copy.sceneObject->activeSelf();
        return active;
    }
};

// On a timer: after its delay the effect is placed where it stood, unturned, and the explosive is gone.
TEST_F(ExplosiveTest, OnATimerItPlacesItsEffectAndIsGone) {
    // A Ref tests false once its object is destroyed, which is what the checks below rely on.
    Ref<Explosive> explosive = MakeExplosive({3, 0.5f, 0}, false);
    // 0.95 s, just short of the 1 s delay; ten more frames reach 1.05 s.
    Frames(95, kFrame);
    EXPECT_EQ(Placed(), 0);
    EXPECT_TRUE(explosive);
    Frames(10, kFrame);
    ASSERT_EQ(Placed(), 1);
    EXPECT_FALSE(explosive);
    GameObject* copy = Copies()->back().sceneObject.get();
    EXPECT_EQ(copy->transform().position(), (Vector3{3, 0.5f, 0}));
    EXPECT_EQ(copy->transform().rotation(), Quaternion::identity());
}

// Set to explode on collision: each collision places an effect turned as the explosive, which stays.
TEST_F(ExplosiveTest, OnCollisionEveryImpactPlacesAnEffectAndTheExplosiveStays) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20})->isStatic = true;
    Ref<Explosive> explosive = MakeExplosive({0, 2, 0}, true);
    Body(&explosive->gameObject());
    ASSERT_TRUE([&] {
        // Waits at most 200 frames, or 2 s, for the first impact.
        for (int i = 0; i < 200; ++i) {
            if (Placed() > 0) return true;
            Step(kFrame);
        }
        return false;
    }());
    EXPECT_TRUE(explosive);
    EXPECT_EQ(Copies()->back().sceneObject->transform().rotation(), explosive->transform().rotation());
    // Another 2 s, twice the timer's delay, so a running timer would have shown.
    Frames(200, kFrame);
    EXPECT_TRUE(explosive);  // never destroyed on its own when set to explode on collision
}

}  // namespace
