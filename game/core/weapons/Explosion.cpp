#include "game/core/weapons/Explosion.h"

#include <array>
#include <span>

#include "game/interfaces/Interfaces.h"
#include "game/core/SceneNames.h"

namespace Tarrow::Core::Weapons {

using engine::Collider;
using engine::Vector3;

void Explosion::CalculateExplosionDamage(float radius, float force, float damage, Vector3 position,
                                         bool ignoreCover) {
    std::array<Collider*, k_MaxColliders> colliders{};
    const int count = engine::Physics::OverlapSphereNonAlloc(position, radius, std::span<Collider*>(colliders));
    // Copied to safe references first: a receiver may destroy or disable what it or others own.
    std::array<engine::Ref<Collider>, k_MaxColliders> struck;
    for (int i = 0; i < count; ++i) struck[static_cast<size_t>(i)] = colliders[static_cast<size_t>(i)];

    engine::RaycastHit sight;  // the last sight line's record: where a target in sight was struck
    for (int i = 0; i < count; ++i) {
        Collider* collider = struck[static_cast<size_t>(i)].get();
        if (!collider) continue;
        engine::GameObject& object = collider->gameObject();
        if (object.isStatic) continue;

        const Vector3 offset = object.transform().position() - position;
        const float distance = offset.magnitude();
        const Vector3 direction = distance > 1e-5f ? offset / distance : Vector3::zero();
        // Negative for a collider that reaches into the sphere while its object's position lies outside.
        const float intensity = radius > 0 ? (radius - distance) / radius : 0.0f;

        if (auto* stunnable = object.GetComponent<Interfaces::IStunnable>()) stunnable->DeafnessEffect(intensity);
        if (!struck[static_cast<size_t>(i)]) continue;  // the deafened object went away

        if (!TargetInSight(position, collider, ignoreCover, sight)) continue;

        if (auto* damageable = object.GetComponent<Interfaces::IExplosionDamageable>()) {
            // With cover ignored there is no sight test; the object's position stands for the point struck.
            const Vector3 hitPosition = ignoreCover ? object.transform().position() : sight.point;
            damageable->ExplosionDamage(intensity * damage, position, hitPosition);
        }
        if (!struck[static_cast<size_t>(i)]) continue;

        engine::Rigidbody* body = collider->attachedRigidbody();
        // The player is never thrown, whether the struck collider is his capsule or one of his body parts.
        const bool player = object.CompareTag(Tags::k_Player) || (body && body->gameObject().CompareTag(Tags::k_Player));
        if (body && !body->isKinematic && !player)
            body->AddForce(direction * intensity * force, engine::ForceMode::Impulse);
    }
}

bool Explosion::TargetInSight(Vector3 position, Collider* target, bool ignoreCover) {
    engine::RaycastHit sight;
    return TargetInSight(position, target, ignoreCover, sight);
}

bool Explosion::TargetInSight(Vector3 position, Collider* target, bool ignoreCover, engine::RaycastHit& sight) {
    if (ignoreCover) return true;
    if (!target) return false;
    const engine::Bounds bounds = target->bounds();
    if (bounds.Contains(position)) {
        // A line cast never strikes the collider it starts inside; at the centre of the blast nothing shields.
        sight = engine::RaycastHit{};
        sight.collider = target;
        sight.rigidbody = target->attachedRigidbody();
        sight.point = position;
        return true;
    }
    const Vector3 c = bounds.center;
    const Vector3 e = bounds.extents;
    const std::array<Vector3, 5> points{c, c + Vector3::up() * e.y, c + Vector3::down() * e.y,
                                        c + Vector3::right() * e.x, c + Vector3::left() * e.x};
    // Another collider of the target's own body does not hide it: the player's body parts overlap one another.
    // (His capsule is on a layer the default sight lines skip, so they reach the parts inside it.)
    engine::Rigidbody* body = target->attachedRigidbody();
    for (const Vector3& point : points) {
        if (!engine::Physics::Linecast(position, point, sight)) continue;
        Collider* struck = sight.collider.get();
        if (struck == target || (body && struck && struck->attachedRigidbody() == body)) return true;
    }
    return false;
}

}  // namespace Tarrow::Core::Weapons
