#include "game/core/weapons/Explosion.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "engine/core/World.h"
#include "game/interfaces/Interfaces.h"
#include "game/core/SceneNames.h"

namespace Tarrow::Core::Weapons {

using engine::Collider;
using engine::Vector3;

namespace {

// The world's blasts: the last number given, and the one going off now (0 outside a blast).
struct BlastCount {
    int m_Last = 0;
    int m_Current = 0;
};

BlastCount& Blasts() { return engine::World::Current().services().State<BlastCount>(); }

// Numbers a blast for as long as it goes off; a blast set off by another's receivers has its own number.
class BlastScope {
public:
    BlastScope() : m_Count(Blasts()), m_Outer(m_Count.m_Current) { m_Count.m_Current = ++m_Count.m_Last; }
    ~BlastScope() { m_Count.m_Current = m_Outer; }
    BlastScope(const BlastScope&) = delete;
    BlastScope& operator=(const BlastScope&) = delete;

private:
    BlastCount& m_Count;
    int m_Outer;
};

// A collider the blast reaches, with what reaches it.
struct Reached {
    engine::Ref<Collider> m_Collider;
    float m_Intensity = 0;
    Vector3 m_Direction;
};

}  // namespace

int Explosion::CurrentBlast() {
    engine::World* world = engine::World::CurrentOrNull();
    return world ? world->services().State<BlastCount>().m_Current : 0;
}

void Explosion::CalculateExplosionDamage(float radius, float force, float damage, Vector3 position,
                                         bool ignoreCover) {
    std::array<Collider*, k_MaxColliders> colliders{};
    const int count = engine::Physics::OverlapSphereNonAlloc(position, radius, std::span<Collider*>(colliders));
    const BlastScope blast;
    // Copied to safe references first: a receiver may destroy or disable what it or others own.
    std::vector<Reached> reached;
    reached.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Collider* collider = colliders[static_cast<size_t>(i)];
        if (!collider || collider->gameObject().isStatic) continue;
        const Vector3 offset = collider->gameObject().transform().position() - position;
        const float distance = offset.magnitude();
        // A collider reaching into the sphere from an object outside it would get less than nothing: a blast
        // that heals, or pulls toward its centre. Nothing is left for it.
        const float intensity = radius > 0 ? std::max((radius - distance) / radius, 0.0f) : 0.0f;
        if (intensity <= 0) continue;
        reached.push_back({collider, intensity, distance > 1e-5f ? offset / distance : Vector3::zero()});
    }

    // Deafness first, in cover or not, strongest first: a receiver reached through several colliders (the
    // player's body parts) takes the first report of a blast and lets the weaker ones go.
    std::vector<const Reached*> loudest;
    for (const Reached& r : reached) loudest.push_back(&r);
    std::stable_sort(loudest.begin(), loudest.end(),
                     [](const Reached* a, const Reached* b) { return a->m_Intensity > b->m_Intensity; });
    for (const Reached* r : loudest)
        if (Collider* collider = r->m_Collider.get())
            if (auto* stunnable = collider->gameObject().GetComponent<Interfaces::IStunnable>())
                stunnable->DeafnessEffect(r->m_Intensity);

    engine::RaycastHit sight;  // the last sight line's record: where a target in sight was struck
    for (const Reached& r : reached) {
        Collider* collider = r.m_Collider.get();
        if (!collider) continue;  // gone while deafened or hurt
        engine::GameObject& object = collider->gameObject();
        if (!TargetInSight(position, collider, ignoreCover, sight)) continue;

        if (auto* damageable = object.GetComponent<Interfaces::IExplosionDamageable>()) {
            // With cover ignored there is no sight test; the object's position stands for the point struck.
            const Vector3 hitPosition = ignoreCover ? object.transform().position() : sight.point;
            damageable->ExplosionDamage(r.m_Intensity * damage, position, hitPosition);
        }
        if (!r.m_Collider) continue;

        engine::Rigidbody* body = collider->attachedRigidbody();
        // The player is never thrown, whether the struck collider is his capsule or one of his body parts.
        const bool player = object.CompareTag(Tags::k_Player) || (body && body->gameObject().CompareTag(Tags::k_Player));
        if (body && !body->isKinematic && !player)
            body->AddForce(r.m_Direction * r.m_Intensity * force, engine::ForceMode::Impulse);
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
