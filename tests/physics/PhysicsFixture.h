// A world with helpers that place colliders and bodies, and a behaviour that records contact reports.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/geometry/PrimitiveMeshes.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/WorldFixture.h"

namespace physics_test {

using namespace engine;

// Records every contact report as "Kind:OtherObjectName".
class ContactLog : public Behaviour {
public:
    // Holds collision and trigger reports in the order they arrive. Triggers add nothing to
    // `collisions`, so the two lists share indices only while no trigger has been reported.
    std::vector<std::string> entries;
    std::vector<Collision> collisions;
    void OnCollisionEnter(const Collision& c) override { Add("CollisionEnter", c); }
    void OnCollisionStay(const Collision& c) override { Add("CollisionStay", c); }
    void OnCollisionExit(const Collision& c) override { Add("CollisionExit", c); }
    // Trigger callbacks receive the other collider and no contact data, so they bypass Add and
    // leave only a text entry.
    void OnTriggerEnter(Collider& other) override { entries.push_back("TriggerEnter:" + other.gameObject().name); }
    void OnTriggerStay(Collider& other) override { entries.push_back("TriggerStay:" + other.gameObject().name); }
    void OnTriggerExit(Collider& other) override { entries.push_back("TriggerExit:" + other.gameObject().name); }
    // Counts exact matches of the whole "Kind:Name" text, so two objects of the same name are
    // counted together.
    int Count(const std::string& entry) const {
        int n = 0;
        for (const auto& e : entries) n += e == entry;
        return n;
    }

private:
    void Add(const char* kind, const Collision& c) {
        // A collision may come without an object; it is then logged as "CollisionExit:?", for
        // example, instead of reading a name through null.
        entries.push_back(std::string(kind) + ":" + (c.gameObject ? c.gameObject->name : "?"));
        // Stores a copy, because the reference is only promised for the length of the callback.
        collisions.push_back(c);
    }
};

class PhysicsTest : public testing_support::WorldTest {
protected:
    PhysicsWorld& physicsWorld() { return world.GetSubsystem<PhysicsWorld>(); }

    // The size goes to the collider and not to the transform's scale, so a test can still set a
    // scale of its own on top. The object has no Rigidbody, and its collider is static until
    // Body() is called on it or on a parent.
    GameObject* Box(const std::string& name, Vector3 position, Vector3 size = {1, 1, 1}) {
        GameObject* o = Make(name);
        o->transform().SetPosition(position);
        o->AddComponent<BoxCollider>()->size = size;
        return o;
    }
    GameObject* Sphere(const std::string& name, Vector3 position, float radius = 0.5f) {
        GameObject* o = Make(name);
        o->transform().SetPosition(position);
        o->AddComponent<SphereCollider>()->radius = radius;
        return o;
    }
    // Works for an object with or without a collider of its own; colliders on its children also
    // attach to the new body.
    Rigidbody* Body(GameObject* o, float mass = 1.0f) {
        auto* rb = o->AddComponent<Rigidbody>();
        rb->mass = mass;
        return rb;
    }
    // A mesh asset kept alive by the world.
    std::shared_ptr<Mesh> NewMesh(const std::string& name) {
        auto mesh = std::make_shared<Mesh>(name);
        world.AddAsset(mesh);
        return mesh;
    }
    // Passes on only the plain pointer, so something else has to keep the mesh alive after the
    // caller's shared pointer is gone. NewMesh does so by handing the mesh to the world.
    GameObject* MeshObject(const std::string& name, const std::shared_ptr<Mesh>& mesh, Vector3 position = {}) {
        GameObject* o = Make(name);
        o->transform().SetPosition(position);
        o->AddComponent<MeshCollider>()->sharedMesh = mesh.get();
        return o;
    }
    // Runs physics steps directly, without the rest of the frame.
    void PhysicsSteps(int count, float dt = 0.02f) {
        // With the default step, 50 calls make one simulated second. A count of zero or less runs
        // nothing.
        for (int i = 0; i < count; ++i) physicsWorld().FixedStep(dt);
    }
};

}  // namespace physics_test
