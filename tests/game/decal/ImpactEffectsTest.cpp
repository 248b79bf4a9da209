#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Data.h"
#include "engine/particles/Particles.h"
#include "game/core/surface/SurfaceType.h"
#include "game/pooling/PoolManager.h"
#include "support/WorldFixture.h"

namespace {

using namespace engine;
using Tarrow::Core::Surface::SurfaceType;

using ImpactEffectsTest = testing_support::WorldTest;

// Every shipped surface names an impact effect that bursts once, away from the struck surface.
TEST_F(ImpactEffectsTest, EachSurfacesImpactBurstsAlongTheNormal) {
    auto* pools = Make("Pools")->AddComponent<PoolManager>();
    for (const char* key : {"concrete", "metal", "wood", "dirt", "flesh"}) {
        SCOPED_TRACE(key);
        auto* surface = Assets::Load<SurfaceType>(std::string("data/surfaces/") + key);
        ASSERT_TRUE(surface);
        GameObject* impact = surface->GetRandomImpactParticle();
        ASSERT_NE(impact, nullptr);
        EXPECT_EQ(Assets::Store().PathOf(impact).rfind("templates/effects/", 0), 0u);
        pools->CreatePool(impact, 2);
        // Struck on a wall facing +x: the effect's up axis lies on the normal.
        const Vector3 normal{1, 0, 0};
        pools->ReuseObject(impact, {0, 1, 0}, Quaternion::FromToRotation(Vector3::up(), normal));
        GameObject* copy = pools->poolDictionary.at(impact->GetInstanceID()).back().sceneObject.get();
        auto* burst = copy->GetComponentInChildren<ParticleSystem>();
        ASSERT_NE(burst, nullptr);
        EXPECT_FALSE(burst->loop);
        Frames(3);
        ASSERT_GT(burst->particleCount(), 0);
        for (const Particle& particle : burst->particles()) EXPECT_GT(Vector3::Dot(particle.velocity, normal), 0.0f);
        Frames(120);
        EXPECT_FALSE(burst->IsAlive());  // done within two seconds
    }
}

}  // namespace
