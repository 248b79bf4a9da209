/*
 * Runs one life of a pooled enemy, from OnEnable to its release. Enabling resets the state and
 * starts two routines: turnOntime switches on the agent and colliders after 0.1 s, and FOVRoutine
 * senses and acts every 0.5 s. Kill, once health is used up, and an explosion's trigger both lead
 * to Detonate, which clears alive, plays the death effects and hands the object to the pool.
 * Decisions can still come until the object is disabled, so the chase, attack and reset steps test
 * alive themselves.
 */
#include "game/enemies/EnemyShader.h"

#include "engine/core/Reflection.h"
#include "game/core/SceneNames.h"
#include "game/enemies/EnemySenses.h"
#include "game/pooling/ObjectPoolManager.h"
#include "game/pooling/PoolManager.h"

namespace Tarrow::Interfaces {

namespace {
constexpr float k_SenseInterval = 0.5f;
constexpr float k_TurnOnDelay = 0.1f;
constexpr float k_SpawnSpeed = 0.6f;
constexpr float k_RunSpeed = 6.0f;
constexpr float k_GrabSpeed = 10.0f;
constexpr float k_WalkPointReached = 2.0f;
}  // namespace

void EnemyShader::OnEnable() {
    if (agent) agent->SetEnabled(false);
    // A reused object brings along the values of its last life, so they are set anew here.
    health = 50;
    isDone = false;
    alive = true;
    // Kept so that OnDisable can stop this endless loop.
    m_FieldOfView = StartCoroutine(FOVRoutine());
    if (myan) myan->Play("walk_b");
    if (agent) agent->speed = k_SpawnSpeed;
    player = engine::GameObject::FindWithTag(TargetTag);
    StartCoroutine(turnOntime());
}

void EnemyShader::OnDisable() { StopCoroutine(m_FieldOfView); }

engine::Routine EnemyShader::FOVRoutine() {
    while (true) {
        // Waiting first puts the first check 0.5 s after enabling, when turnOntime has already
        // switched the agent on.
        co_await engine::WaitForSeconds(k_SenseInterval);
        FieldOfViewCheck();
    }
}

engine::Routine EnemyShader::turnOntime() {
    co_await engine::WaitForSeconds(k_TurnOnDelay);
    if (agent) agent->SetEnabled(true);
    coliderOn();
}

void EnemyShader::FieldOfViewCheck() {
    // ChasePlayer and AttackPlayer dereference player on the strength of this test.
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

void EnemyShader::Patroling() {
    EnemySenses::Patrol(transform(), walkPointRange, whatIsGround, k_WalkPointReached, agent.get(), walkPoint,
                        walkPointSet);
}

void EnemyShader::ChasePlayer() {
    if (!alive) return;
    if (agent) agent->SetDestination(player->transform().position());
    // The first chase decision of a life starts the run, the scream and the speed; later ones only
    // renew the destination.
    if (isDone) return;
    if (myan) myan->Play("run_c");
    if (screamkAud) {
        screamkAud->pitch = engine::Random::Range(0.7f, 1.0f);
        screamkAud->Play();
    }
    if (agent && grab) agent->speed = k_GrabSpeed;
    // Comes after the grab speed, so with both flags set 6 wins over 10.
    if (agent && runner) agent->speed = k_RunSpeed;
    isDone = true;
}

void EnemyShader::AttackPlayer() {
    if (!alive) return;
    if (agent) agent->SetDestination(transform().position());
    EnemySenses::FaceAtOwnHeight(transform(), player->transform().position());
    if (alreadyAttacked) return;
    if (myan) myan->Play("HyperAttack_");
    if (fireMuzzle) fireMuzzle->Play();
    if (attackAud) attackAud->Play();
    alreadyAttacked = true;
    Invoke(&EnemyShader::ResetAttack, timeBetweenAttacks);
}

void EnemyShader::ResetAttack() {
    // A reset that comes due after death would otherwise bring back the run animation and speed.
    if (!alive) return;
    alreadyAttacked = false;
    if (agent) agent->speed = k_RunSpeed;
    // ChasePlayer no longer plays the run once isDone is set, so it is resumed here after the
    // attack animation.
    if (myan) myan->Play("run_c");
}

void EnemyShader::attackAudio() {
    if (attackAud) attackAud->Play();
}

void EnemyShader::coliderOn() {
    for (auto& collider : colliders)
        if (collider) collider->SetEnabled(true);
    if (idle) idle->Play();
}

void EnemyShader::coliderOff() {
    for (auto& collider : colliders)
        if (collider) collider->SetEnabled(false);
    if (idle) idle->Stop();
}

void EnemyShader::ranReact() {
    if (myan) myan->Play("getHit");
}

void EnemyShader::Kill(float damage, engine::Vector3, engine::Vector3, float) {
    health -= damage;
    // From 50, two hits of 20 leave 10 and a third leaves -10; exactly 0 is death too.
    if (health > 0) return;
    Detonate();
    returnToPool();
}

void EnemyShader::OnTriggerEnter(engine::Collider& other) {
    // An explosion kills outright, whatever health is left.
    if (other.CompareTag(Tarrow::Core::Tags::k_Explosion)) Detonate();
}

void EnemyShader::Detonate() {
    alive = false;
    coliderOff();
    if (spawnParts) {
        if (PoolManager* gore = PoolManager::instance())
            gore->ReuseObject(spawnParts.get(), transform().position(), engine::Quaternion::identity());
    }
    if (dethaud) dethaud->Play();
    // The agent is still enabled and may have a destination, so speed 0 is what holds the body in
    // place.
    if (agent) agent->speed = 0;
    if (myan) myan->PlayRandom({"d1", "d3", "d4"});
    // ResetAttack returns early for a dead enemy and OnEnable leaves this flag alone, so without
    // this line a reused enemy could come back unable to attack.
    alreadyAttacked = false;
    returnToPool();
}

void EnemyShader::returnToPool() { ObjectPoolManager::Instance().Release(&gameObject(), lifetime); }

}  // namespace Tarrow::Interfaces

TARROW_REFLECT(Tarrow::Interfaces::EnemyShader, engine::Behaviour, [](auto& c) {
    using Tarrow::Interfaces::EnemyShader;
    TARROW_FIELD(health);
    TARROW_FIELD(grab);
    TARROW_FIELD(runner);
    TARROW_FIELD(alive);
    TARROW_FIELD(myan);
    TARROW_FIELD(agent);
    TARROW_FIELD(spawnParts);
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
    TARROW_FIELD(dethaud);
    TARROW_FIELD(idle);
    TARROW_FIELD(isDone);
    TARROW_FIELD(attackRange);
    TARROW_FIELD(playerInSightRange);
    TARROW_FIELD(playerInAttackRange);
    TARROW_FIELD(colliders);
    TARROW_FIELD(lifetime);
    c.op("Detonate", &EnemyShader::Detonate);
    c.op("returnToPool", &EnemyShader::returnToPool);
    c.op("ResetAttack", &EnemyShader::ResetAttack);
    c.op("attackAudio", &EnemyShader::attackAudio);
    c.op("coliderOn", &EnemyShader::coliderOn);
    c.op("coliderOff", &EnemyShader::coliderOff);
    c.op("ranReact", &EnemyShader::ranReact);
    c.routine("FOVRoutine", &EnemyShader::FOVRoutine);
    c.routine("turnOntime", &EnemyShader::turnOntime);
});
