// A world with flat ground, box obstacles and helpers that make agents and step the world.
#pragma once

#include <string>

#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "engine/nav/Nav.h"
#include "engine/nav/NavigationWorld.h"
#include "engine/physics/Physics.h"
#include "support/WorldFixture.h"

namespace nav_test {

using namespace engine;

class NavTest : public testing_support::WorldTest {
protected:
    NavigationWorld& navigation() { return world.GetSubsystem<NavigationWorld>(); }

    // Flat ground of `size` × `size` centred on the origin, its top at y = 0.
    GameObject* Ground(float size = 40.0f) { return Box("Ground", {0, -0.5f, 0}, {size, 1, size}); }
    GameObject* Box(const std::string& name, Vector3 center, Vector3 size) {
        GameObject* o = Make(name);
        o->isStatic = true;
        o->transform().SetPosition(center);
        o->AddComponent<BoxCollider>()->size = size;
        return o;
    }
    NavMeshAgent* Agent(const std::string& name, Vector3 position) {
        GameObject* o = Make(name);
        o->transform().SetPosition(position);
        return o->AddComponent<NavMeshAgent>();
    }
    // Steps until `done` holds or `seconds` of game time pass; true when it held.
    template <class Done>
    bool StepUntil(Done done, float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    static float Flat(Vector3 a, Vector3 b) { return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z}); }
};

}  // namespace nav_test
