// The crowd enemy the wave spawners take from the object pool: drawn by the baked mesh animator, it patrols until
// it senses the player, chases and strikes him, keeps its own health and hands itself back to the pool when dead.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/Anim.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/nav/Nav.h"
#include "engine/particles/Particles.h"
#include "engine/physics/Physics.h"
#include "game/core/ClassWide.h"
#include "game/interfaces/Interfaces.h"

namespace Tarrow::Interfaces {

class EnemyShader : public engine::Behaviour, public IKillable {
public:
    float health = 200;  // set to 50 each time the enemy is enabled
    bool grab = false;   // grabber: chases at 10
    bool runner = false; // runner: chases at 6
    bool alive = true;
    engine::Ref<engine::BakedMeshAnimator> myan;
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::GameObject> spawnParts;  // gore placed through the simple pool at death
    engine::Ref<engine::GameObject> player;      // found by tag when enabled
    engine::LayerMask whatIsGround;
    engine::LayerMask whatIsPlayer;
    std::string TargetTag = "e";
    engine::Vector3 walkPoint;
    bool walkPointSet = false;
    float walkPointRange = 0;
    float timeBetweenAttacks = 0;
    bool alreadyAttacked = false;
    engine::Ref<engine::ParticleSystem> fireMuzzle;
    engine::Ref<engine::AudioSource> attackAud;
    engine::Ref<engine::AudioSource> screamkAud;
    engine::Ref<engine::AudioSource> dethaud;
    engine::Ref<engine::AudioSource> idle;
    bool isDone = false;  // the first-sight reaction has been played in this life
    static inline Tarrow::Core::ClassWide<float> sightRange{40.0f};
    float attackRange = 0;
    bool playerInSightRange = false;
    bool playerInAttackRange = false;
    std::vector<engine::Ref<engine::Collider>> colliders;  // on 0.1 s after enable, off at death
    float lifetime = 0;  // seconds from death until the pool takes the enemy back

    void Kill(float damage, engine::Vector3 targetPosition, engine::Vector3 hitPosition,
              float penetrationPower) override;
    void Detonate();
    void returnToPool();
    void ResetAttack();
    void attackAudio();
    void coliderOn();
    void coliderOff();
    void ranReact();
    // One sensing and decision; FOVRoutine runs it every half second.
    void FieldOfViewCheck();
    engine::Routine FOVRoutine();
    engine::Routine turnOntime();

    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void Patroling();
    void ChasePlayer();
    void AttackPlayer();
    engine::Coroutine m_FieldOfView;
};

}  // namespace Tarrow::Interfaces
