/*
 * Holds no state of its own: callers pass in their walk point and its flag, and Patrol updates
 * both across calls. Patrol draws its points through SearchWalkPoint, while callers feed two
 * results of Senses, one per range, to Decide.
 */
#include "game/enemies/EnemySenses.h"

namespace EnemySenses {

Decision Decide(bool inSightRange, bool inAttackRange) {
    if (!inSightRange && !inAttackRange) return Decision::Patrol;
    if (inSightRange && !inAttackRange) return Decision::Chase;
    if (inSightRange && inAttackRange) return Decision::Attack;
    return Decision::Nothing;
}

bool Senses(engine::Vector3 position, float radius, engine::LayerMask layers) {
    return engine::Physics::CheckSphere(position, radius, layers);
}

bool SearchWalkPoint(const engine::Transform& enemy, float range, engine::LayerMask ground,
                     engine::Vector3& walkPoint) {
    // Each axis is drawn on its own, so with a range of 10 a corner point lies about 14.1 away.
    const float randomZ = engine::Random::Range(-range, range);
    const float randomX = engine::Random::Range(-range, range);
    const engine::Vector3 origin = enemy.position();
    const engine::Vector3 candidate{origin.x + randomX, origin.y, origin.z + randomZ};
    if (!engine::Physics::Raycast(candidate, -enemy.up(), 2.0f, ground)) return false;
    walkPoint = candidate;
    return true;
}

void Patrol(const engine::Transform& enemy, float range, engine::LayerMask ground, float reached,
            engine::NavMeshAgent* agent, engine::Vector3& walkPoint, bool& walkPointSet) {
    // One try per call: after a miss the flag stays false and the next call draws again.
    if (!walkPointSet) walkPointSet = SearchWalkPoint(enemy, range, ground, walkPoint);
    if (walkPointSet && agent) agent->SetDestination(walkPoint);
    // Without a set point this can only write false over false.
    if (engine::Vector3::Distance(enemy.position(), walkPoint) < reached) walkPointSet = false;
}

void FaceAtOwnHeight(engine::Transform& enemy, engine::Vector3 target) {
    const engine::Vector3 own = enemy.position();
    enemy.LookAt({target.x, own.y, target.z});
}

}  // namespace EnemySenses
