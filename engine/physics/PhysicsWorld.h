// The physics subsystem of a World: owns the physics scene, keeps it in step with the colliders and
// bodies of the world's objects, runs it each fixed step and delivers contact reports.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Subsystem.h"
#include "engine/physics/PhysicsScene.h"

namespace engine {

class Collider;
class Rigidbody;

class PhysicsWorld : public Subsystem {
public:
    static constexpr SubsystemOrder kFrameOrder = SubsystemOrder::Physics;
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The physics of the current world.
    static PhysicsWorld& Current();

    // Bodies are simulated only this close to the origin: farther out, float positions are too coarse for
    // contacts (the build check warns at the same distance).
    static constexpr float kMaxBodyDistance = 1e6f;
    // A scale axis smaller than this leaves a body's colliders without extent along it.
    static constexpr float kSmallestBodyScale = 1e-6f;
    // A finite position within kMaxBodyDistance of the origin.
    static bool WithinWorld(Vector3 position);
    // Why a body on `transform` cannot be simulated, or empty when it can: a position outside the world,
    // or a scale that is not finite or is (near) zero on an axis. Such a body, with its colliders, is left
    // out of the simulation (an error names its object) until its transform is usable again.
    static std::string WhyNotSimulated(const Transform& transform);

    physics::PhysicsScene& scene() { return m_Scene; }
    const physics::PhysicsScene& scene() const { return m_Scene; }

    // Queries hit triggers unless told otherwise.
    bool queriesHitTriggers = true;

    // Simulation, then contact and trigger reports to the enabled behaviours of both objects.
    void FixedStep(float fixedDeltaTime) override;
    // Brings moved transforms and changed collider and body fields into the physics scene.
    void SyncTransforms();
    // What queries do first so they see objects where they are now: moved transforms, and everything about
    // colliders enabled since the last step. Nothing when no transform moved since the last sync. Other field
    // changes (shapes, trigger flags, layers) are taken at each fixed step and by SyncTransforms.
    void SyncForQuery();

    // For the particle module: a particle of `particleSystem` struck `other`. Both sides hear of it
    // (OnParticleCollision) at once.
    void ReportParticleCollision(GameObject& particleSystem, GameObject& other);

    // The collider component behind a scene collider, or null once it is gone.
    Collider* ColliderOf(physics::ColliderId id) const;
    Rigidbody* BodyOf(physics::BodyId id) const;

    // Called by the components.
    void Enable(Collider& collider);
    void Disable(Collider& collider);
    void Remove(Collider& collider);
    void Enable(Rigidbody& body);
    void Remove(Rigidbody& body);

private:
    void SyncCollider(Collider& collider);
    void SyncPose(Collider& collider);
    void Sync(bool full);
    void SyncBody(Rigidbody& body);
    // The body a collider belongs to: the nearest enabled body on its object or above. Null when there is
    // none, or when that body is left out (then `heldOut`, when given, is set).
    Rigidbody* FindBody(const Collider& collider, bool* heldOut = nullptr) const;
    void Reattach(Collider& collider);
    bool IsLeftOut(const Rigidbody& body) const;
    // Takes a body that cannot be simulated out of the scene, with its colliders, and says why.
    void LeaveOut(Rigidbody& body, const std::string& why);
    // Bodies moved (by script or by the simulation) where they cannot be simulated leave; left-out bodies whose
    // transform became usable come back.
    void AdmitOrLeaveOut();
    void WriteBack();
    void Deliver();
    void CollectReceivers(GameObject& object, const Component* skipA, const Component* skipB);

    physics::PhysicsScene m_Scene;
    std::vector<Collider*> m_Colliders;
    std::vector<Collider*> m_Fresh;  // enabled since the last full sync: their fields may still change
    unsigned long long m_SyncedChange = 0;  // Transform::anyChangeVersion() at the last sync
    std::vector<Ref<Behaviour>> m_Receivers;  // scratch of Deliver, kept for its capacity
    std::unique_ptr<Collision> m_Collision;   // the same: the contact report handed to the receivers
    std::vector<std::pair<int, Rigidbody*>> m_WriteOrder;  // scratch of WriteBack: (depth, body)
    std::vector<Rigidbody*> m_Bodies;
    std::vector<Rigidbody*> m_LeftOut;  // enabled, but with no body in the scene (see WhyNotSimulated)
};

}  // namespace engine
