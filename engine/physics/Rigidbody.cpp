/*
 * Ties a body component's fields and transform to its counterpart in the physics scene. OnEnable
 * registers it with the PhysicsWorld, and Scene() yields null unless a scene body exists; without
 * one, poses are read from the transform, velocities read as zero, and forces are dropped.
 * Velocity, force and sleep calls run Sync first, so fields edited just before take effect.
 * Setters that write both the transform and the body then store the transform's change version,
 * which stops the next sync from pushing the same pose again.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
physics::ForceKind KindOf(ForceMode mode) {
    switch (mode) {
        case ForceMode::Force: return physics::ForceKind::Force;
        case ForceMode::Acceleration: return physics::ForceKind::Acceleration;
        case ForceMode::Impulse: return physics::ForceKind::Impulse;
        case ForceMode::VelocityChange: return physics::ForceKind::VelocityChange;
    }
    // Reached only by a value outside the four modes, which is treated as a plain force.
    return physics::ForceKind::Force;
}
// Finite but beyond the world bodies are simulated in. (A non-finite pose is refused by the scene, which says so.)
bool FarOutside(Vector3 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && !PhysicsWorld::WithinWorld(p);
}
// Must compare every field that Settings() fills in; one missing here could change without Sync
// ever passing it on.
bool SameSettings(const physics::BodySettings& a, const physics::BodySettings& b) {
    return a.mass == b.mass && a.drag == b.drag && a.angularDrag == b.angularDrag && a.useGravity == b.useGravity &&
           a.isKinematic == b.isKinematic && a.detectCollisions == b.detectCollisions &&
           a.constraints == b.constraints;
}
}  // namespace

bool Rigidbody::freezeRotation() const {
    // Requires all bits of the mask: if only part of FreezeRotation is set, the answer is false.
    return (constraints & RigidbodyConstraints::FreezeRotation) == RigidbodyConstraints::FreezeRotation;
}

void Rigidbody::SetFreezeRotation(bool freeze) {
    // Clears just the rotation bits, so other constraints survive. The scene learns of the change
    // at the next Sync.
    int bits = static_cast<int>(constraints) & ~static_cast<int>(RigidbodyConstraints::FreezeRotation);
    if (freeze) bits |= static_cast<int>(RigidbodyConstraints::FreezeRotation);
    constraints = static_cast<RigidbodyConstraints>(bits);
}

physics::BodySettings Rigidbody::Settings() const {
    physics::BodySettings s;
    s.mass = mass;
    s.drag = drag;
    s.angularDrag = angularDrag;
    s.useGravity = useGravity;
    s.isKinematic = isKinematic;
    s.detectCollisions = detectCollisions;
    s.constraints = static_cast<unsigned>(constraints);
    return s;
}

// Both tests are needed: a disabled or left-out body keeps its m_World but has no id.
physics::PhysicsScene* Rigidbody::Scene() const { return m_World && m_Id.valid() ? &m_World->scene() : nullptr; }

// Const because the getters call it too. Comparing with m_Applied keeps repeated calls from
// resending unchanged settings.
void Rigidbody::Sync() const {
    physics::PhysicsScene* scene = Scene();
    if (!scene) return;
    physics::BodySettings now = Settings();
    if (SameSettings(now, m_Applied)) return;
    m_Applied = now;
    scene->SetSettings(m_Id, now);
}

Vector3 Rigidbody::velocity() const {
    Sync();
    return Scene() ? Scene()->GetVelocity(m_Id) : Vector3{};
}

void Rigidbody::SetVelocity(Vector3 v) {
    Sync();
    if (auto* scene = Scene()) scene->SetVelocity(m_Id, v);
}

Vector3 Rigidbody::angularVelocity() const {
    Sync();
    return Scene() ? Scene()->GetAngularVelocity(m_Id) : Vector3{};
}

void Rigidbody::SetAngularVelocity(Vector3 v) {
    Sync();
    if (auto* scene = Scene()) scene->SetAngularVelocity(m_Id, v);
}

Vector3 Rigidbody::position() const {
    // The scene's pose wins while a body exists, so a transform moved directly shows up here only
    // after a sync.
    return Scene() ? Scene()->GetBodyPose(m_Id).position : transform().position();
}

void Rigidbody::SetPosition(Vector3 p) {
    transform().SetPosition(p);
    // Far out the body is not posed there: the next sync sees the moved transform and leaves the body out.
    if (FarOutside(p)) return;
    if (auto* scene = Scene()) {
        // The rotation comes from the scene body, not the transform, so that a move does not turn
        // the body.
        scene->SetBodyPose(m_Id, p, scene->GetBodyPose(m_Id).rotation);
        // The version is read after the transform was written; the next SyncBody then finds
        // nothing new.
        m_PoseVersion = transform().changeVersion();
    }
}

Quaternion Rigidbody::rotation() const {
    return Scene() ? Scene()->GetBodyPose(m_Id).rotation : transform().rotation();
}

void Rigidbody::SetRotation(Quaternion q) {
    transform().SetRotation(q);
    if (auto* scene = Scene()) {
        scene->SetBodyPose(m_Id, scene->GetBodyPose(m_Id).position, q);
        m_PoseVersion = transform().changeVersion();
    }
}

void Rigidbody::MovePosition(Vector3 p) {
    Sync();
    if (auto* scene = Scene(); scene && !FarOutside(p)) {
        // Here the transform is left alone and gets its new place from WriteBack. The flag matters
        // for a kinematic body, which WriteBack would otherwise skip.
        scene->MoveBody(m_Id, p, rotation());
        m_MovedByBody = true;
    } else {
        // Without a body, or for a target too far out, only the transform moves; in the far case
        // the next sync then leaves the body out.
        transform().SetPosition(p);
    }
}

void Rigidbody::MoveRotation(Quaternion q) {
    Sync();
    if (auto* scene = Scene()) {
        scene->MoveBody(m_Id, position(), q);
        m_MovedByBody = true;
    } else {
        transform().SetRotation(q);
    }
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    Sync();
    if (auto* scene = Scene()) scene->AddForce(m_Id, force, KindOf(mode));
}

// Turns the force from the body's own axes into world axes; AddForce does the sync and drops it
// when there is no body.
void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
    Sync();
    if (auto* scene = Scene()) scene->AddForceAtPosition(m_Id, force, position, KindOf(mode));
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    Sync();
    if (auto* scene = Scene()) scene->AddTorque(m_Id, torque, KindOf(mode));
}

void Rigidbody::AddExplosionForce(float explosionForce, Vector3 explosionPosition, float explosionRadius,
                                  float upwardsModifier, ForceMode mode) {
    Sync();
    if (auto* scene = Scene())
        scene->AddExplosionForce(m_Id, explosionForce, explosionPosition, explosionRadius, upwardsModifier,
                                 KindOf(mode));
}

void Rigidbody::Sleep() {
    Sync();
    physics::PhysicsScene* scene = Scene();
    if (!scene) return;
    // Falling asleep may move the body out of what it is buried in, measured against where things are now.
    if (!scene->IsSleeping(m_Id)) m_World->SyncForQuery();
    // Kept to see whether falling asleep shifted the body, so that an untouched transform is not
    // written and its version does not change.
    const Vector3 before = scene->GetBodyPose(m_Id).position;
    scene->Sleep(m_Id);
    // A sleeping body's pose is not written back after the steps: its transform follows at once.
    const Vector3 after = scene->GetBodyPose(m_Id).position;
    if (after.x != before.x || after.y != before.y || after.z != before.z) {
        transform().SetPosition(after);
        m_PoseVersion = transform().changeVersion();
    }
}

void Rigidbody::WakeUp() {
    Sync();
    if (auto* scene = Scene()) scene->WakeUp(m_Id);
}

bool Rigidbody::IsSleeping() const {
    Sync();
    return Scene() && Scene()->IsSleeping(m_Id);
}

void Rigidbody::OnEnable() {
    // Looked up on the first enabling and kept while disabled. The PhysicsWorld clears it on its
    // own destruction for the bodies it lists.
    if (!m_World) m_World = &gameObject().world().GetSubsystem<PhysicsWorld>();
    m_World->Enable(*this);
}

void Rigidbody::OnDisable() {
    // Unlike a disabled collider, the body is destroyed in the scene. Enabling again builds a new
    // one from the transform and the fields, without the old velocity.
    if (m_World) m_World->Remove(*this);
}

void Rigidbody::OnDestroy() {
    // After OnDisable has run, this second Remove finds neither an id nor a left-out entry and
    // returns.
    if (m_World) m_World->Remove(*this);
}

}  // namespace engine
