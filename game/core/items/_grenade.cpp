#include "game/core/items/_grenade.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "game/core/weapons/Explosion.h"

namespace Tarrow::Core::Items {

TARROW_REFLECT(Tarrow::Core::Items::_grenade, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(m_ExplosionRadius);
    TARROW_FIELD(m_ExplosionForce);
    TARROW_FIELD(m_Damage);
    TARROW_FIELD(m_TimeToExplode);
    c.op("Explosion", &_grenade::Explosion);
});

void _grenade::OnEnable() {
    // A copy placed again before its blast went off starts over: one blast per placement.
    CancelInvoke("Explosion");
    Invoke("Explosion", std::max(m_TimeToExplode, 0.0f));
}

void _grenade::Explosion() {
    Weapons::Explosion::CalculateExplosionDamage(std::max(m_ExplosionRadius, 0.0f), std::max(m_ExplosionForce, 0.0f),
                                                 std::max(m_Damage, 0.0f), transform().position(), false);
    gameObject().SetActive(false);
}

}  // namespace Tarrow::Core::Items
