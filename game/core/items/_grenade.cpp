#include "game/core/items/_grenade.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Reflection.h"
#include "engine/particles/Particles.h"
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
    CancelInvoke(&_grenade::Explosion);
    m_Exploded = false;
    Invoke(&_grenade::Explosion, std::max(m_TimeToExplode, 0.0f));
}

void _grenade::Explosion() {
    Weapons::Explosion::CalculateExplosionDamage(std::max(m_ExplosionRadius, 0.0f), std::max(m_ExplosionForce, 0.0f),
                                                 std::max(m_Damage, 0.0f), transform().position(), false);
    m_Exploded = true;
    Update();
}

void _grenade::OnDisable() {
    // Put away (or made as a pool's inactive copy) before its blast: no blast from wherever it is stored.
    CancelInvoke(&_grenade::Explosion);
}

void _grenade::Update() {
    // The fire, smoke and sound of the blast play out before the effect is put away.
    if (!m_Exploded) return;
    for (auto* system : GetComponentsInChildren<engine::ParticleSystem>())
        if (system->IsAlive(true)) return;
    for (auto* source : GetComponentsInChildren<engine::AudioSource>())
        if (source->isPlaying()) return;
    m_Exploded = false;
    gameObject().SetActive(false);
}

}  // namespace Tarrow::Core::Items
