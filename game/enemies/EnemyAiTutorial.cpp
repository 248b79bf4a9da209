/*
 * Runs one sense-and-act pass per physics step: Decide tests both ranges around the enemy, lets
 * EnemySenses::Decide choose, and calls the matching action. Patrol state lives in walkPoint and
 * walkPointSet, which the shared patrol step updates. Throws are spaced by alreadyAttacked, set by
 * AttackPlayer and cleared by ResetAttack after timeBetweenAttacks, while stopping and turning go
 * on at every attack decision.
 */
#include "game/enemies/EnemyAiTutorial.h"

#include "engine/core/Reflection.h"
#include "game/core/SceneNames.h"
#include "game/enemies/EnemySenses.h"

namespace {
// Divided by the body's mass it gives the change of speed: 32 for a mass of 1, 16 for a mass of 2.
constexpr float k_ThrowImpulse = 32.0f;
constexpr float k_WalkPointReached = 1.0f;
}  // namespace

void EnemyAiTutorial::OnEnable() {
    player = engine::GameObject::FindWithTag(Tarrow::Core::Tags::k_ChaseTarget);
    // One draw per enabling serves both the agent on this object and the one in the field, so they
    // agree even when they are different components.
    const float speed = engine::Random::Range(4.0f, 6.0f);
    if (auto* own = GetComponent<engine::NavMeshAgent>()) own->speed = speed;
    if (agent) agent->speed = speed;
}

void EnemyAiTutorial::FixedUpdate() { Decide(); }

void EnemyAiTutorial::Decide() {
    // ChasePlayer and AttackPlayer use player without a test of their own and rely on this one.
    if (!player) return;
    const engine::Vector3 position = transform().position();
    playerInSightRange = EnemySenses::Senses(position, sightRange, whatIsPlayer);
    playerInAttackRange = EnemySenses::Senses(position, attackRange, whatIsPlayer);
    switch (EnemySenses::Decide(playerInSightRange, playerInAttackRange)) {
        case EnemySenses::Decision::Patrol: Patroling(); break;
        case EnemySenses::Decision::Chase: ChasePlayer(); break;
        case EnemySenses::Decision::Attack: AttackPlayer(); break;
        case EnemySenses::Decision::Nothing: break;
    }
}

void EnemyAiTutorial::Patroling() {
    EnemySenses::Patrol(transform(), walkPointRange, whatIsGround, k_WalkPointReached, agent.get(), walkPoint,
                        walkPointSet);
}

void EnemyAiTutorial::ChasePlayer() {
    if (myan) myan->SetBool("run", true);
    if (agent) agent->SetDestination(player->transform().position());
}

void EnemyAiTutorial::AttackPlayer() {
    if (myan) myan->SetBool("run", false);
    // Its own position as destination stops the enemy where it stands.
    if (agent) agent->SetDestination(transform().position());
    // Aims at the player's full position, height included, since the throw below follows the
    // forward direction.
    transform().LookAt(player->transform().position());
    if (alreadyAttacked) return;
    if (projectile) {
        engine::GameObject* thrown =
            engine::Object::Instantiate(*projectile, transform().position(), engine::Quaternion::identity());
        if (auto* body = thrown ? thrown->GetComponent<engine::Rigidbody>() : nullptr)
            body->AddForce(transform().forward() * k_ThrowImpulse, engine::ForceMode::Impulse);
    }
    alreadyAttacked = true;
    Invoke(&EnemyAiTutorial::ResetAttack, timeBetweenAttacks);
    if (shootAudio) shootAudio->Play();
}

void EnemyAiTutorial::ResetAttack() { alreadyAttacked = false; }

TARROW_REFLECT(EnemyAiTutorial, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(myan);
    TARROW_FIELD(agent);
    TARROW_FIELD(player);
    TARROW_FIELD(whatIsGround);
    TARROW_FIELD(whatIsPlayer);
    TARROW_FIELD(walkPoint);
    TARROW_FIELD(walkPointSet);
    TARROW_FIELD(walkPointRange);
    TARROW_FIELD(timeBetweenAttacks);
    TARROW_FIELD(alreadyAttacked);
    TARROW_FIELD(shotSpawn);
    TARROW_FIELD(projectile);
    TARROW_FIELD(shootAudio);
    TARROW_FIELD(sightRange);
    TARROW_FIELD(attackRange);
    TARROW_FIELD(playerInSightRange);
    TARROW_FIELD(playerInAttackRange);
    c.op("ResetAttack", &EnemyAiTutorial::ResetAttack);
});
