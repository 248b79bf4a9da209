// The crowd enemy's head: a hit costs its owner ten times the damage, and a destroyed head kills it.
#pragma once

#include "engine/core/Core.h"
#include "game/enemies/EnemyShader.h"
#include "game/interfaces/Interfaces.h"

namespace Tarrow::Interfaces {

class childDamageHeadShader : public engine::Behaviour, public IKillable {
public:
    engine::Ref<EnemyShader> damageRay3;  // the owner

    void Kill(float damage, engine::Vector3 targetPosition, engine::Vector3 hitPosition,
              float penetrationPower) override;
};

}  // namespace Tarrow::Interfaces
