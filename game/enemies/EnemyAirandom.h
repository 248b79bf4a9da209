// The chasing enemy on an animation controller: the crowd enemy's patrol, chase and attack without health of its
// own, deciding 0.2 s after every physics step.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/anim/Anim.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/nav/Nav.h"
#include "engine/particles/Particles.h"
#include "engine/physics/Physics.h"
#include "game/core/ClassWide.h"

class EnemyAirandom : public engine::Behaviour {
public:
    bool grab = false;    // grabber: chases at 9
    bool runner = false;  // runner: chases at 5
    engine::Ref<engine::Animator> myan;
    std::vector<engine::Ref<engine::AnimationClip>> anim;  // one is played at first sight
    engine::Ref<engine::AnimationClip> walking;            // played when enabled
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::GameObject> player;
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
    bool isDone = false;
    static inline Tarrow::Core::ClassWide<float> sightRange{40.0f};
    float attackRange = 0;
    bool playerInSightRange = false;
    bool playerInAttackRange = false;

    virtual void ResetAttack();
    // One sensing and decision.
    void Decide();

    void OnEnable() override;
    void FixedUpdate() override;
    void Update() override;

protected:
    void Patroling();
    void ChasePlayer();
    virtual void AttackPlayer();
    virtual float AttackRadius() const { return attackRange; }
    virtual float SightRadius() const { return sightRange; }
    // Game times at which a decision is due: one is queued per physics step, 0.2 s ahead.
    std::deque<float> m_DueDecisions;
};
