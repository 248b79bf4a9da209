// The ranged chasing enemy: EnemyAirandom that also turns its weapon toward the player and fires only with a clear
// line to him; both its ranges are class-wide.
#pragma once

#include "game/enemies/EnemyAirandom.h"

class EnemyAirandomRaycast : public EnemyAirandom {
public:
    static inline Tarrow::Core::ClassWide<float> sightRange{40.0f};
    static inline Tarrow::Core::ClassWide<float> attackRange{40.0f};
    engine::Ref<engine::Transform> ak;  // the weapon, turned toward the player

    void ResetAttack() override;

protected:
    void AttackPlayer() override;
    float AttackRadius() const override { return attackRange; }
    float SightRadius() const override { return sightRange; }
};
