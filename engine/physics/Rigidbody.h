// A rigid body: moves its object under forces, gravity and contacts, or (kinematic) follows the object's
// transform and pushes what it meets. The colliders on its object and below it make its shape.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/physics/PhysicsScene.h"

namespace engine {

class PhysicsWorld;

enum class ForceMode {
    Force,           // mass × distance / time², applied over the step
    Acceleration,    // distance / time², over the step, whatever the mass
    Impulse,         // mass × distance / time, at once
    VelocityChange,  // distance / time, at once, whatever the mass
};

enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}

class Rigidbody : public Behaviour {
public:
    float mass = 1.0f;
    float drag = 0.0f;          // fraction of the speed lost per second
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool detectCollisions = true;  // false: no contacts or trigger reports (queries still hit it)
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    bool freezeRotation() const;
    void SetFreezeRotation(bool freeze);

    Vector3 velocity() const;
    void SetVelocity(Vector3 velocity);
    Vector3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(Vector3 velocity);
    // The body's pose in the physics world (the transform's after each step).
    Vector3 position() const;
    void SetPosition(Vector3 position);  // teleports
    Quaternion rotation() const;
    void SetRotation(Quaternion rotation);
    // Kinematic: moves there during the next step, pushing dynamic bodies; dynamic: teleports then.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);
    Vector3 worldCenterOfMass() const { return position(); }

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    // Applied at a world point, so it turns the body too.
    void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
    // Pushes away from `explosionPosition` with `explosionForce` falling off linearly to 0 at `explosionRadius`
    // (0: no falloff); a body farther away gets nothing. The centre is taken `upwardsModifier` lower for the
    // direction, which lifts what it pushes.
    void AddExplosionForce(float explosionForce, Vector3 explosionPosition, float explosionRadius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    physics::BodyId bodyId() const { return m_Id; }

private:
    friend class PhysicsWorld;
    // Hands changed fields to the physics world before anything reads or moves the body.
    void Sync() const;
    physics::BodySettings Settings() const;
    physics::PhysicsScene* Scene() const;

    PhysicsWorld* m_World = nullptr;
    physics::BodyId m_Id;
    mutable physics::BodySettings m_Applied;
    unsigned long long m_PoseVersion = 0;  // transform change version the body last matched
    bool m_MovedByBody = false;            // MovePosition / MoveRotation since the last step
};

}  // namespace engine

TARROW_ENUM(engine::RigidbodyConstraints, {{"None", engine::RigidbodyConstraints::None},
                                           {"FreezePositionX", engine::RigidbodyConstraints::FreezePositionX},
                                           {"FreezePositionY", engine::RigidbodyConstraints::FreezePositionY},
                                           {"FreezePositionZ", engine::RigidbodyConstraints::FreezePositionZ},
                                           {"FreezeRotationX", engine::RigidbodyConstraints::FreezeRotationX},
                                           {"FreezeRotationY", engine::RigidbodyConstraints::FreezeRotationY},
                                           {"FreezeRotationZ", engine::RigidbodyConstraints::FreezeRotationZ},
                                           {"FreezePosition", engine::RigidbodyConstraints::FreezePosition},
                                           {"FreezeRotation", engine::RigidbodyConstraints::FreezeRotation},
                                           {"FreezeAll", engine::RigidbodyConstraints::FreezeAll}});
TARROW_ENUM(engine::ForceMode, {{"Force", engine::ForceMode::Force},
                                {"Acceleration", engine::ForceMode::Acceleration},
                                {"Impulse", engine::ForceMode::Impulse},
                                {"VelocityChange", engine::ForceMode::VelocityChange}});
