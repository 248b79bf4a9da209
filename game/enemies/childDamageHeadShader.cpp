/*
 * Takes ten times a head hit's damage from the owner's health; below zero the owner detonates and
 * returns to the pool. From 50, 5 damage leaves 0, which still counts as alive.
 */
#include "game/enemies/childDamageHeadShader.h"

#include "engine/core/Reflection.h"

namespace Tarrow::Interfaces {

namespace {
constexpr float k_HeadMultiplier = 10.0f;
}  // namespace

void childDamageHeadShader::Kill(float damage, engine::Vector3, engine::Vector3, float) {
    if (!damageRay3) return;
    damageRay3->health -= k_HeadMultiplier * damage;
    if (damageRay3->health >= 0) return;
    damageRay3->Detonate();
    damageRay3->returnToPool();
}

}  // namespace Tarrow::Interfaces

TARROW_REFLECT(Tarrow::Interfaces::childDamageHeadShader, engine::Behaviour,
               [](auto& c) { TARROW_FIELD(damageRay3); });
