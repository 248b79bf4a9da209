// What the chasing enemies share: the sensing test (is any collider of the player's layers within a radius), the
// patrol point search over the ground, and the decision that picks patrol, chase or attack from the two ranges.
#pragma once

#include "engine/core/Core.h"
#include "engine/nav/Nav.h"
#include "engine/physics/Physics.h"

namespace EnemySenses {

enum class Decision { Patrol, Chase, Attack, Nothing };

// Neither range: patrol; sight alone: chase; both: attack; attack range alone (only when it exceeds the sight
// range): nothing changes.
Decision Decide(bool inSightRange, bool inAttackRange);

// Some collider of `layers` lies within `radius` of `position`.
bool Senses(engine::Vector3 position, float radius, engine::LayerMask layers);

// A candidate within the square of half-width `range` around the enemy, accepted only when a 2-unit ray down from
// it meets `ground`. True (and `walkPoint` set) when accepted.
bool SearchWalkPoint(const engine::Transform& enemy, float range, engine::LayerMask ground,
                     engine::Vector3& walkPoint);

// One patrol step: a walk point searched when none is set, made the agent's destination, and cleared once the
// enemy is closer than `reached` to it.
void Patrol(const engine::Transform& enemy, float range, engine::LayerMask ground, float reached,
            engine::NavMeshAgent* agent, engine::Vector3& walkPoint, bool& walkPointSet);

// Turns the enemy about its vertical axis toward `target`, taken at the enemy's own height.
void FaceAtOwnHeight(engine::Transform& enemy, engine::Vector3 target);

}  // namespace EnemySenses
