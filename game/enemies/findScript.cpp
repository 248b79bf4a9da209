/*
 * Copies a level's range fields into ranges that belong to the enemy classes, so one call changes
 * the value for the whole class rather than for one enemy. Start applies them once, and the same
 * setters are reflected as operations so that events can apply them again later.
 */
#include "game/enemies/findScript.h"

#include "engine/core/Reflection.h"
#include "game/enemies/EnemyAirandom.h"
#include "game/enemies/EnemyAirandomRaycast.h"
#include "game/enemies/EnemyShader.h"

namespace Tarrow::Interfaces {

void findScript::Start() {
    // When onStart is false, EnemyAirandom keeps the range it already had; the other two classes
    // are overwritten regardless.
    if (onStart) changeRange();
    changeCroudRange();
    changeShootingRange();
}

void findScript::changeRange() { EnemyAirandom::sightRange = aiRange; }

void findScript::changeCroudRange() { EnemyShader::sightRange = cRange; }

void findScript::changeShootingRange() {
    EnemyAirandomRaycast::sightRange = shootSightRange;
    EnemyAirandomRaycast::attackRange = shootRange;
}

void findScript::changeAllRange() {
    changeRange();
    changeCroudRange();
    changeShootingRange();
}

}  // namespace Tarrow::Interfaces

TARROW_REFLECT(Tarrow::Interfaces::findScript, engine::Behaviour, [](auto& c) {
    using Tarrow::Interfaces::findScript;
    TARROW_FIELD(onStart);
    TARROW_FIELD(aiRange);
    TARROW_FIELD(cRange);
    TARROW_FIELD(shootRange);
    TARROW_FIELD(shootSightRange);
    c.op("changeRange", &findScript::changeRange);
    c.op("changeCroudRange", &findScript::changeCroudRange);
    c.op("changeShootingRange", &findScript::changeShootingRange);
    c.op("changeAllRange", &findScript::changeAllRange);
});
