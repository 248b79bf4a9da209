// The ranged enemy that throws: it chases the object tagged "e" and, in range, throws a new copy of its projectile
// along its forward direction, deciding every physics step.
#pragma once

#include "engine/anim/Anim.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/nav/Nav.h"
#include "engine/physics/Physics.h"

class EnemyAiTutorial : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> myan;  // only its bool "run" is used
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::GameObject> player;
    engine::LayerMask whatIsGround;
    engine::LayerMask whatIsPlayer;
    engine::Vector3 walkPoint;
    bool walkPointSet = false;
    float walkPointRange = 0;
    float timeBetweenAttacks = 0;
    bool alreadyAttacked = false;
    engine::Ref<engine::Transform> shotSpawn;  // not read
    engine::Ref<engine::GameObject> projectile;
    engine::Ref<engine::AudioSource> shootAudio;
    float sightRange = 0;
    float attackRange = 0;
    bool playerInSightRange = false;
    bool playerInAttackRange = false;

    void ResetAttack();
    // One sensing and decision.
    void Decide();

    void OnEnable() override;
    void FixedUpdate() override;

private:
    void Patroling();
    void ChasePlayer();
    void AttackPlayer();
};
