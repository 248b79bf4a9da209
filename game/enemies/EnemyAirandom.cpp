/*
 * Splits each decision into a due time and its execution: FixedUpdate queues a game time, and
 * Update runs Decide for those that have passed. Decide senses through the virtual radii and calls
 * one action, so a subclass can change its ranges and its attack without touching this flow.
 * isDone makes the scream, the first-sight animation and the speed change happen once per
 * enabling, and alreadyAttacked spaces the attacks until ResetAttack.
 */
#include "game/enemies/EnemyAirandom.h"

#include "engine/core/Reflection.h"
#include "game/enemies/EnemySenses.h"

namespace {
constexpr float k_DecisionDelay = 0.2f;
constexpr float k_WalkSpeed = 1.0f;
constexpr float k_RunnerSpeed = 5.0f;
constexpr float k_GrabSpeed = 9.0f;
constexpr float k_WalkPointReached = 2.0f;
}  // namespace

void EnemyAirandom::OnEnable() {
    isDone = false;
    // Decisions queued before a disabling must not run after the next enabling.
    m_DueDecisions.clear();
    if (myan && walking) myan->Play(walking->name);
    if (agent) agent->speed = k_WalkSpeed;
    player = engine::GameObject::FindWithTag(TargetTag);
}

void EnemyAirandom::FixedUpdate() { m_DueDecisions.push_back(engine::Time::time() + k_DecisionDelay); }

void EnemyAirandom::Update() {
    // The delay is constant, so the queue is in time order and the front is the earliest: an entry
    // made at 3.0 runs in the first frame at or after 3.2. A long frame can run several in a row.
    while (!m_DueDecisions.empty() && m_DueDecisions.front() <= engine::Time::time()) {
        m_DueDecisions.pop_front();
        Decide();
    }
}

void EnemyAirandom::Decide() {
    if (!player) return;
    const engine::Vector3 position = transform().position();
    playerInSightRange = EnemySenses::Senses(position, SightRadius(), whatIsPlayer);
    playerInAttackRange = EnemySenses::Senses(position, AttackRadius(), whatIsPlayer);
    switch (EnemySenses::Decide(playerInSightRange, playerInAttackRange)) {
        case EnemySenses::Decision::Patrol: Patroling(); break;
        case EnemySenses::Decision::Chase: ChasePlayer(); break;
        case EnemySenses::Decision::Attack: AttackPlayer(); break;
        case EnemySenses::Decision::Nothing: break;
    }
}

void EnemyAirandom::Patroling() {
    EnemySenses::Patrol(transform(), walkPointRange, whatIsGround, k_WalkPointReached, agent.get(), walkPoint,
                        walkPointSet);
}

void EnemyAirandom::ChasePlayer() {
    if (myan) myan->SetBool("run", true);
    if (agent) agent->SetDestination(player->transform().position());
    // The destination above is renewed at every chase decision; what follows belongs to the first
    // one alone.
    if (isDone) return;
    if (myan && !anim.empty()) {
        const auto& clip = anim[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(anim.size())))];
        if (clip) myan->Play(clip->name);
    }
    if (screamkAud) {
        screamkAud->pitch = engine::Random::Range(0.7f, 1.0f);
        screamkAud->Play();
    }
    if (agent && grab) agent->speed = k_GrabSpeed;
    // Written last, so an enemy marked both grab and runner chases at 5.
    if (agent && runner) agent->speed = k_RunnerSpeed;
    isDone = true;
}

void EnemyAirandom::AttackPlayer() {
    if (myan) myan->SetBool("run", false);
    if (agent) agent->SetDestination(transform().position());
    EnemySenses::FaceAtOwnHeight(transform(), player->transform().position());
    if (alreadyAttacked) return;
    if (fireMuzzle) fireMuzzle->Play();
    if (attackAud) attackAud->Play();
    // Until ResetAttack clears this, further attack decisions only stop and turn the enemy.
    alreadyAttacked = true;
    Invoke(&EnemyAirandom::ResetAttack, timeBetweenAttacks);
}

void EnemyAirandom::ResetAttack() { alreadyAttacked = false; }

TARROW_REFLECT(EnemyAirandom, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(grab);
    TARROW_FIELD(runner);
    TARROW_FIELD(myan);
    TARROW_FIELD(anim);
    TARROW_FIELD(walking);
    TARROW_FIELD(agent);
    TARROW_FIELD(player);
    TARROW_FIELD(whatIsGround);
    TARROW_FIELD(whatIsPlayer);
    TARROW_FIELD(TargetTag);
    TARROW_FIELD(walkPoint);
    TARROW_FIELD(walkPointSet);
    TARROW_FIELD(walkPointRange);
    TARROW_FIELD(timeBetweenAttacks);
    TARROW_FIELD(alreadyAttacked);
    TARROW_FIELD(fireMuzzle);
    TARROW_FIELD(attackAud);
    TARROW_FIELD(screamkAud);
    TARROW_FIELD(isDone);
    TARROW_FIELD(attackRange);
    TARROW_FIELD(playerInSightRange);
    TARROW_FIELD(playerInAttackRange);
    c.op("ResetAttack", &EnemyAirandom::ResetAttack);
});
