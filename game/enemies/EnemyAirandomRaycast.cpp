/*
 * Replaces the attack step of EnemyAirandom: body and weapon turn at every attack decision, but a
 * shot also needs an unblocked ray to the player. A blocked shot leaves alreadyAttacked false, so
 * the next attack decision tries again without waiting.
 */
#include "game/enemies/EnemyAirandomRaycast.h"

#include "engine/core/Reflection.h"
#include "game/enemies/EnemySenses.h"

void EnemyAirandomRaycast::AttackPlayer() {
    if (myan) myan->SetBool("run", false);
    if (agent) agent->SetDestination(transform().position());
    const engine::Vector3 target = player->transform().position();
    EnemySenses::FaceAtOwnHeight(transform(), target);
    if (ak) ak->LookAt(target);
    if (alreadyAttacked) return;
    const engine::Vector3 toPlayer = target - transform().position();
    // Also the divisor that turns the offset into a unit direction, hence the test for 0 before
    // the ray.
    const float distance = toPlayer.magnitude();
    // A wall of the ground's layers between them keeps the shot back.
    if (distance > 0 && engine::Physics::Raycast(transform().position(), toPlayer / distance, distance, whatIsGround))
        return;
    if (fireMuzzle) fireMuzzle->Play();
    if (attackAud) attackAud->Play();
    alreadyAttacked = true;
    Invoke(&EnemyAirandomRaycast::ResetAttack, timeBetweenAttacks);
}

void EnemyAirandomRaycast::ResetAttack() {
    alreadyAttacked = false;
    if (fireMuzzle) fireMuzzle->Stop();
}

TARROW_REFLECT(EnemyAirandomRaycast, EnemyAirandom, [](auto& c) {
    TARROW_FIELD(ak);
    c.op("ResetAttack", &EnemyAirandomRaycast::ResetAttack);
});
