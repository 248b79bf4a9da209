#include "game/core/items/_grenadeMottle.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"
#include "game/core/items/ExplosionEffect.h"

TARROW_REFLECT(_grenadeMottle, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(m_TimeToExplode);
    TARROW_FIELD(m_ExplosionParticle);
    c.op("Explosion", &_grenadeMottle::Explosion);
});

void _grenadeMottle::OnCollisionEnter(const engine::Collision&) {
    if (m_Exploded) return;
    // Every impact schedules another blast; the first one due (from the first impact) ends the grenade.
    Invoke(&_grenadeMottle::Explosion, std::max(m_TimeToExplode, 0.0f));
}

void _grenadeMottle::Explosion() {
    // Two delays falling due in one frame would otherwise place two effects before the grenade is gone.
    if (m_Exploded) return;
    m_Exploded = true;
    if (!m_ExplosionParticle)
        engine::Log::Warning("_grenadeMottle on \"{}\": m_ExplosionParticle was not assigned; it vanishes without a blast",
                             gameObject().name);
    Tarrow::Core::Items::PlaceExplosionEffect(m_ExplosionParticle.get(), transform().position(),
                                              engine::Quaternion::identity(), gameObject().name);
    engine::Object::Destroy(&gameObject());
}
